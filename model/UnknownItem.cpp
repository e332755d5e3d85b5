/*
 * Stands for an element no item class reads; both workers add nothing and report success.
 */
#include "UnknownItem.h"

UnknownItem::UnknownItem(const QString &tag, QObject *parent)
    : KSItem(parent)
    , m_tag(tag)
{
}

bool UnknownItem::toElementWorker(XmlElementSink &, int)
{
    return true;
}

TSModel::TSOpenStatus UnknownItem::fromDomElementWorker(TSModel *, int, bool)
{
    return TSModel::OpenSuccess;
}

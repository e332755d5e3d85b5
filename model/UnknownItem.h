#pragma once

#include "KSItem.h"

// An element of the map file that no item class reads. Its tag, attributes and text are kept and
// written back; elements below it are not kept, but their text is part of its text.
class UnknownItem : public KSItem
{
    Q_OBJECT

public:
    explicit UnknownItem(const QString &tag, QObject *parent = nullptr);

    QString tag() const { return m_tag; }

protected:
    bool toElementWorker(XmlElementSink &sink, int version) override;
    TSModel::TSOpenStatus fromDomElementWorker(TSModel *document, int version, bool flag) override;

private:
    QString m_tag;
};

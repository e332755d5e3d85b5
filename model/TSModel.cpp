#include "TSModel.h"

namespace {
quint32 itemIdCounter = 1;
}

TSModel::TSModel(QObject *parent)
    : QObject(parent)
{
}

TSModel *TSModel::instance()
{
    static TSModel *document = new TSModel;
    return document;
}

quint32 TSModel::nextItemId()
{
    return itemIdCounter++;
}

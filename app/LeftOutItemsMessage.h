#pragma once

#include "model/TSModel.h"

#include <QCoreApplication>
#include <QString>

// The text of the box that names what reading a map file left out. The next save writes only
// what was read, so the user must hear of each kind before that makes it for good.
class LeftOutItemsMessage
{
    Q_DECLARE_TR_FUNCTIONS(LeftOutItemsMessage)

public:
    // Empty when there is nothing to tell. A merge takes the open map's items over the file's
    // repeated ones, as it always does, without a word; a path cut short is told there too.
    static QString text(const TSModel::LeftOut &leftOut, const QString &file, bool merge);

    LeftOutItemsMessage() = delete;
};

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
    // Empty when there is nothing to tell. Each kind of item left out gets a line of its own,
    // with how many. A merge takes the open map's nodes over the file's of the same EUID, as it
    // always does, without a word; every other kind is told there too.
    static QString text(const TSModel::LeftOut &leftOut, const QString &file, bool merge);

    LeftOutItemsMessage() = delete;
};

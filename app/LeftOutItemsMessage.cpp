#include "LeftOutItemsMessage.h"

#include <QStringList>

QString LeftOutItemsMessage::text(const TSModel::LeftOut &leftOut, const QString &file,
                                  bool merge)
{
    QStringList lines;
    // Outside a merge also the line for a reading that counted nothing, which only a reader's
    // own refusal can cause: the box must still say something.
    if (!merge && (leftOut.items > 0 || (leftOut.repeatedGroupIds == 0 && !leftOut.pathCut))) {
        lines << tr("Some items in \"%1\" repeated another item's EUID or serial number and were "
                    "left out.").arg(file);
    }
    if (leftOut.repeatedGroupIds == 1) {
        lines << tr("A group in \"%1\" repeated the id of a group before it and was left out; "
                    "the nodes with that id stay in the first group.").arg(file);
    } else if (leftOut.repeatedGroupIds > 1) {
        lines << tr("%1 groups in \"%2\" repeated the id of a group before them and were left "
                    "out; the nodes with those ids stay in the first group of each id.")
                     .arg(QString::number(leftOut.repeatedGroupIds), file);
    }
    if (leftOut.pathCut) {
        lines << tr("The path in \"%1\" has more than %2 points; the points after the first %2 "
                    "were left out.").arg(file, QString::number(TSModel::maxPathPoints));
    }
    return lines.join(QLatin1Char('\n'));
}

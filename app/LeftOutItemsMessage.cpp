#include "LeftOutItemsMessage.h"

#include <QStringList>

QString LeftOutItemsMessage::text(const TSModel::LeftOut &leftOut, const QString &file,
                                  bool merge)
{
    QStringList lines;
    // One line for each kind left out, worded for one item or for several.
    const auto count = [&lines, &file](qsizetype number, const QString &one,
                                       const QString &several) {
        if (number == 1)
            lines << one.arg(file);
        else if (number > 1)
            lines << several.arg(QString::number(number), file);
    };
    // In a merge the open map's nodes win over the file's of the same EUID, as they always do.
    if (!merge) {
        count(leftOut.repeatedEuids,
              tr("A node in \"%1\" repeated the EUID of a node before it and was left out."),
              tr("%1 nodes in \"%2\" repeated the EUID of a node before them and were left "
                 "out."));
    }
    count(leftOut.gatewayNames,
          tr("A gateway in \"%1\" was left out: no unique name could be made from its name."),
          tr("%1 gateways in \"%2\" were left out: no unique names could be made from their "
             "names."));
    count(leftOut.repeatedImageIds,
          tr("A background image in \"%1\" repeated the id of an image before it and was left "
             "out."),
          tr("%1 background images in \"%2\" repeated the id of an image before them and were "
             "left out."));
    count(leftOut.repeatedRootGroups,
          tr("A second root group in \"%1\" was left out; the first one was kept."),
          tr("%1 more root groups in \"%2\" were left out; the first one was kept."));
    count(leftOut.repeatedGroupIds,
          tr("A group in \"%1\" repeated the id of a group before it and was left out; the "
             "nodes with that id stay in the first group."),
          tr("%1 groups in \"%2\" repeated the id of a group before them and were left out; "
             "the nodes with those ids stay in the first group of each id."));
    if (leftOut.pathCut) {
        lines << tr("The path in \"%1\" has more than %2 points; the points after the first %2 "
                    "were left out.").arg(file, QString::number(TSModel::maxPathPoints));
    }
    // Status 5 with nothing counted comes only from an item reader's own refusal; outside a
    // merge the box must still say something.
    if (lines.isEmpty() && !merge)
        lines << tr("Some items in \"%1\" were left out.").arg(file);
    return lines.join(QLatin1Char('\n'));
}

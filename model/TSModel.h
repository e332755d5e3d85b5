#pragma once

#include <QList>
#include <QObject>

// The one map document of the process. It owns every item of the open map and announces each
// addition and removal.
//
// Stand-in: this holds only what the map items need of the document. The lists, operations, signals, table models and the map file reader and writer
// arrive with the document itself.
class TSModel : public QObject
{
    Q_OBJECT

public:
    // The result of opening a map file, and of each item reader.
    enum TSOpenStatus {
        OpenSuccess = 0,
        OpenCannotRead = 1,
        OpenNotMapFile = 2,
        OpenFutureVersion = 3,
        OpenErrors = 4,
        OpenItemsSkipped = 5,
        OpenGroupExists = 7,
        OpenUnknownContent = 8,
        OpenMissingReferences = 9,
    };
    Q_ENUM(TSOpenStatus)

    // The result of saving or exporting.
    enum TSSaveStatus {
        SaveSuccess = 0,
        SaveCannotOpen = 1,
        SaveItemFailed = 2,
    };
    Q_ENUM(TSSaveStatus)

    static TSModel *instance();

    // One process-wide counter numbers every marker, line, path point and new background image;
    // ids are never reset or reused.
    static quint32 nextItemId();

private:
    explicit TSModel(QObject *parent = nullptr);
};

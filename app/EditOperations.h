#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

class DataView;
class MainWindow;
class MapGraphicsScene;
class MapGraphicsView;
class QGraphicsItem;
class QUndoStack;
class TSModel;

// The edit commands of the main window that work on the selection: delete, gather into a row or
// column, rename in row or column order, move one item to typed coordinates, move the crosshair
// to where the context menu opened and centre the view on the selection. Gathering and exact
// positions are undoable moves; deleting and renaming change the document directly.
//
// Every change ends in the window's map-modified step, so that it reaches the autosave file.
class EditOperations
{
    Q_DECLARE_TR_FUNCTIONS(EditOperations)

public:
    EditOperations(MainWindow *window, MapGraphicsScene *scene, TSModel *document,
                   QUndoStack *undoStack, DataView *dataView, MapGraphicsView *view);

    // Deletes the selected nodes and gateways of the map and the selected groups of the group
    // table, after asking. Cannot be undone; the root group is never deleted.
    void deleteSelection();

    // The layout order: by x, then y (horizontal), or by y, then x (vertical); ascending, or
    // descending when reversed. Items with equal keys keep their order.
    static void sortItemsForLayout(QList<QGraphicsItem *> &items, bool horizontal, bool reversed);
    // Moves the map items of the list, in list order, into a row (or a column when vertical) of
    // 32-pixel steps from the crosshair: one undo step "Gather". A row that would leave an item
    // where no drag could put it moves nothing and says why in a box.
    void gather(const QList<QGraphicsItem *> &items, bool vertical);

    // Asks for a base name and renames the selected nodes in layout order.
    void askAndRenameFixtures(bool horizontal);
    // Names the selected nodes base plus their number in layout order (the base alone when the
    // selection is one item). A base that makes a name longer than the map file keeps is refused
    // with a message; false then, with nothing renamed.
    bool renameFixtures(const QString &base, bool horizontal, bool reversed);

    // Asks for the coordinates of the one selected item and moves it there: one undo step.
    // Only the typed coordinates change; coordinates that are no numbers, or a place no drag
    // could put the item, are refused with a box; the place as filled in changes nothing.
    void specifyXY();
    // The crosshair goes where the last context menu of the map was opened.
    void moveTargetHere();
    // Zooms to 300 % and centres the view on the nodes and gateways selected in the tables.
    void centerOnSelection();

    // Selects (or deselects) the nodes of a typed list of EUIDs on the map, then gathers them
    // in the list's order when asked to. The tables follow the map once, however long the list.
    void selectMany();

private:
    MainWindow *m_window;
    MapGraphicsScene *m_scene;
    TSModel *m_document;
    QUndoStack *m_undoStack;
    DataView *m_dataView;
    MapGraphicsView *m_view;
};

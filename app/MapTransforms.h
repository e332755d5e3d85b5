#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPointF>
#include <QString>

class MainWindow;
class MapGraphicsScene;
class QUndoStack;
class TSModel;

// The commands of the Map menu that move every item of the map at once: a quarter turn of all
// nodes and gateways (which cannot be undone, and ends the undo history: the steps before it no
// longer fit the map), and scaling the whole map about the scene origin (one undo step
// "Scale Map").
//
// Both leave each moved item's committed position where the item now is, since the next drag,
// alignment, gather or scaling starts from it; and both end in the window's map-modified step,
// so that the change reaches the autosave file.
class MapTransforms
{
    Q_DECLARE_TR_FUNCTIONS(MapTransforms)

public:
    MapTransforms(MainWindow *window, MapGraphicsScene *scene, TSModel *document,
                  QUndoStack *undoStack);

    // Asks, then turns the map clockwise.
    void askAndRotate();
    // Turns every node and gateway a quarter turn (clockwise as the map is seen, or the other
    // way), keeping the top-left corner of their extent where it was. A turn that would put an
    // item where no drag could is refused with a box, and nothing changes.
    void rotateMapItems(bool counterClockwise);

    // Asks for a factor and scales the map by it.
    void askAndScale();
    // Multiplies every node, gateway and path-point position and the floor plan's scale by the
    // factor.
    void scaleEntireMap(double factor);

private:
    // Why the items cannot stand at the turned positions, or empty when they can.
    QString refusalOfTurn(const QList<QPointF> &turned) const;

    MainWindow *m_window;
    MapGraphicsScene *m_scene;
    TSModel *m_document;
    QUndoStack *m_undoStack;
};

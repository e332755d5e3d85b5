#pragma once

#include <QRectF>
#include <QUndoCommand>

class MapGraphicsScene;

// The one undo step of scaling the whole map: its children move every item and scale the floor
// plan. The scene rectangle follows both ways. Redone, it is fitted to the scaled map; undone, it
// is the rectangle from before again (grown to hold any item placed since outside it). Left
// fitted to the scaled map, it would leave the items brought back by Undo where no drag could
// put them, and every later drag of a selection holding one would be put back.
class ScaleMapCommand : public QUndoCommand
{
public:
    ScaleMapCommand(MapGraphicsScene *scene, const QString &text);
    ~ScaleMapCommand() override;

    void undo() override;
    void redo() override;

private:
    MapGraphicsScene *m_scene;
    QRectF m_rectBefore;
};

#pragma once

class MainWindow;
class MapGraphicsScene;
class QUndoStack;
class TSModel;

// The Map menu's two commands that adjust the floor-plan image with a slider: its scale and its
// opacity. Both run the same way: the slider previews on the map while the dialog is open, OK
// makes the change one undo step, Cancel puts the value back; a floor plan that went away or was
// replaced meanwhile is left alone.
class BackgroundAdjustments
{
public:
    BackgroundAdjustments(MainWindow *window, MapGraphicsScene *scene, TSModel *document,
                          QUndoStack *undoStack);

    // False when the map has no floor plan, so there was nothing to adjust.
    bool adjustScale();
    bool adjustOpacity();

private:
    struct Adjustment;
    template<typename Dialog>
    bool adjust(const Adjustment &adjustment);

    MainWindow *m_window;
    MapGraphicsScene *m_scene;
    TSModel *m_document;
    QUndoStack *m_undoStack;
};

#include "BackgroundAdjustments.h"

#include "MainWindow.h"

#include "canvas/AdjustBackgroundScaleDialog.h"
#include "canvas/AdjustBackgroundTransparencyDialog.h"
#include "canvas/MapGraphicsScene.h"
#include "canvas/SetBackgroundOpacityCommand.h"
#include "canvas/SetBackgroundScaleCommand.h"
#include "model/LogRecord.h"

#include <QGraphicsPixmapItem>
#include <QSettings>
#include <QUndoCommand>
#include <QUndoStack>

// What sets one adjustment apart from the other.
struct BackgroundAdjustments::Adjustment
{
    // The command's name, for the log.
    const char *name;
    // The settings key of the dialog's window geometry.
    const char *geometryKey;
    double (QGraphicsItem::*read)() const;
    void (QGraphicsItem::*write)(qreal);
    // The scene's slot that previews a slider value.
    void (MapGraphicsScene::*preview)(int percent);
    QUndoCommand *(*command)(TSModel *document, quint32 imageId, double oldValue, double newValue);
    // A bigger or smaller floor plan needs a scene rectangle that fits it.
    bool fitsScene;
};

BackgroundAdjustments::BackgroundAdjustments(MainWindow *window, MapGraphicsScene *scene,
                                             TSModel *document, QUndoStack *undoStack)
    : m_window(window)
    , m_scene(scene)
    , m_document(document)
    , m_undoStack(undoStack)
{
}

bool BackgroundAdjustments::adjustScale()
{
    static const Adjustment scale{
        "Set Background Scale", "scaleDialogWindowGeometry", &QGraphicsItem::scale,
        &QGraphicsItem::setScale, &MapGraphicsScene::slotBackgroundScaleChanged,
        [](TSModel *document, quint32 imageId, double oldValue, double newValue) -> QUndoCommand * {
            return new SetBackgroundScaleCommand(document, imageId, oldValue, newValue);
        },
        true};
    return adjust<AdjustBackgroundScaleDialog>(scale);
}

bool BackgroundAdjustments::adjustOpacity()
{
    static const Adjustment opacity{
        "Set Background Transparency", "transparencyDialogWindowGeometry",
        &QGraphicsItem::opacity, &QGraphicsItem::setOpacity,
        &MapGraphicsScene::slotBackgroundTransparencyChanged,
        [](TSModel *document, quint32 imageId, double oldValue, double newValue) -> QUndoCommand * {
            return new SetBackgroundOpacityCommand(document, imageId, oldValue, newValue);
        },
        false};
    return adjust<AdjustBackgroundTransparencyDialog>(opacity);
}

template<typename Dialog>
bool BackgroundAdjustments::adjust(const Adjustment &adjustment)
{
    QGraphicsPixmapItem *picture = m_scene->getBackgroundItem();
    if (!picture) {
        // Without a floor plan the command has nothing to adjust; its action belongs disabled.
        LOG(1) << QStringLiteral("BUG! %1 without a background image").arg(QLatin1String(adjustment.name));
        return false;
    }
    const double oldValue = (picture->*adjustment.read)();
    const quint32 imageId = m_scene->getBackgroundImageId();

    Dialog dialog(m_window);
    QObject::connect(&dialog, &Dialog::signalSliderValueChanged, m_scene, adjustment.preview);
    dialog.setStartValue(int(oldValue * 100));
    dialog.restoreGeometry(QSettings().value(QLatin1String(adjustment.geometryKey)).toByteArray());
    const int result = m_window->runModal(dialog);

    picture = m_scene->getBackgroundItem();
    if (!picture || m_scene->getBackgroundImageId() != imageId)
        return true;
    if (result == QDialog::Accepted) {
        m_undoStack->push(adjustment.command(m_document, imageId, oldValue, (picture->*adjustment.read)()));
        if (adjustment.fitsScene)
            m_scene->adjustSceneRectToFixturesAndBackgroundSize();
    } else {
        // The slider's preview works in whole percent; the old value may have had more digits.
        (picture->*adjustment.write)(oldValue);
        picture->update();
    }
    return true;
}

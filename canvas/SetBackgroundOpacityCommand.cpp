/*
 * Sets or restores the floor-plan opacity as an undo step, finding the background record again by
 * its id each time it runs. apply() does nothing once that record is gone. Otherwise it changes
 * the scene's picture only when the picture shows that same record, and stores the value in the
 * document whether or not a picture was changed.
 */
#include "SetBackgroundOpacityCommand.h"

#include "MapGraphicsScene.h"

#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/TSModel.h"

#include <QCoreApplication>
#include <QGraphicsPixmapItem>

SetBackgroundOpacityCommand::SetBackgroundOpacityCommand(TSModel *document,
                                                         quint32 backgroundImageId,
                                                         double oldOpacity, double newOpacity,
                                                         QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
    , m_backgroundImageId(backgroundImageId)
    , m_oldOpacity(oldOpacity)
    , m_newOpacity(newOpacity)
{
}

SetBackgroundOpacityCommand::~SetBackgroundOpacityCommand() = default;

// Undo and redo share apply() and differ only in the opacity they hand it.
void SetBackgroundOpacityCommand::undo()
{
    apply(m_oldOpacity);
}

void SetBackgroundOpacityCommand::redo()
{
    setText(QCoreApplication::translate("SetBackgroundOpacityCommand", "Set Background Transparency"));
    apply(m_newOpacity);
}

void SetBackgroundOpacityCommand::apply(double opacity)
{
    if (!m_document || !m_document->getBackgroundImageByID(m_backgroundImageId)) {
        // Clearing or replacing the floor plan cannot be undone, so the image of an older change
        // may be gone; the image shown now must not take its value.
        LOG(100) << "SetBackgroundOpacityCommand: the background image is gone, nothing changed."
                 << "Image id:" << m_backgroundImageId;
        return;
    }
    MapGraphicsScene *scene = MapGraphicsScene::getInstance();
    // The scene may show no picture, or one of another record; neither is touched, and the
    // document below still takes the value.
    if (QGraphicsPixmapItem *picture = scene->getBackgroundItem();
        picture && scene->getBackgroundImageId() == m_backgroundImageId) {
        picture->setOpacity(opacity);
        picture->update();
    }
    m_document->setBackgroundOpacity(opacity);
}

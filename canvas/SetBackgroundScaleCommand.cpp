/*
 * Sets or restores the floor-plan image scale as an undo step, keeping the background record's id
 * rather than the image. apply() does nothing once that record is gone. Otherwise it scales the
 * scene's picture when that picture shows the same record, and stores the scale in the document.
 */
#include "SetBackgroundScaleCommand.h"

#include "MapGraphicsScene.h"

#include "model/LogRecord.h"
#include "model/MapBackgroundImage.h"
#include "model/TSModel.h"

#include <QCoreApplication>
#include <QGraphicsPixmapItem>

SetBackgroundScaleCommand::SetBackgroundScaleCommand(TSModel *document,
                                                     quint32 backgroundImageId, double oldScale,
                                                     double newScale, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_document(document)
    , m_backgroundImageId(backgroundImageId)
    , m_oldScale(oldScale)
    , m_newScale(newScale)
{
}

SetBackgroundScaleCommand::~SetBackgroundScaleCommand() = default;

void SetBackgroundScaleCommand::undo()
{
    apply(m_oldScale);
}

void SetBackgroundScaleCommand::redo()
{
    setText(QCoreApplication::translate("SetBackgroundScaleCommand", "Scale Background"));
    apply(m_newScale);
}

void SetBackgroundScaleCommand::apply(double scale)
{
    if (!m_document || !m_document->getBackgroundImageByID(m_backgroundImageId)) {
        // Clearing or replacing the floor plan cannot be undone, so the image of an older change
        // may be gone; the image shown now must not take its value.
        LOG(100) << "SetBackgroundScaleCommand: the background image is gone, nothing changed."
                 << "Image id:" << m_backgroundImageId;
        return;
    }
    MapGraphicsScene *scene = MapGraphicsScene::getInstance();
    // QGraphicsItem::setScale scales about the item's transform origin. Only the picture of this
    // record takes it, and a missing picture leaves just the document changed.
    if (QGraphicsPixmapItem *picture = scene->getBackgroundItem();
        picture && scene->getBackgroundImageId() == m_backgroundImageId) {
        picture->setScale(scale);
        picture->update();
    }
    m_document->setBackgroundScale(scale);
}

/*
 * Brackets the child commands with scene-rectangle bookkeeping: saved before redo, restored after
 * undo.
 */
#include "ScaleMapCommand.h"

#include "MapGraphicsScene.h"

ScaleMapCommand::ScaleMapCommand(MapGraphicsScene *scene, const QString &text)
    : m_scene(scene)
{
    setText(text);
}

ScaleMapCommand::~ScaleMapCommand() = default;

void ScaleMapCommand::undo()
{
    QUndoCommand::undo();
    m_scene->restoreSceneRect(m_rectBefore);
}

void ScaleMapCommand::redo()
{
    // This is read before the children run, so it holds the rectangle from before the scaling.
    m_rectBefore = m_scene->sceneRect();
    QUndoCommand::redo();
    m_scene->adjustSceneRectToFixturesAndBackgroundSize();
}

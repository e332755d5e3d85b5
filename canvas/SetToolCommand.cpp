/*
 * Switches the shared map scene's tool; undo restores the tool that was current when the command
 * was built.
 */
#include "SetToolCommand.h"

#include "MapGraphicsScene.h"

#include <QCoreApplication>

SetToolCommand::SetToolCommand(int newTool, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_newTool(newTool)
    , m_oldTool(MapGraphicsScene::getInstance()->getTool())
{
}

SetToolCommand::~SetToolCommand() = default;

void SetToolCommand::undo()
{
    MapGraphicsScene::getInstance()->setTool(m_oldTool);
}

void SetToolCommand::redo()
{
    setText(QCoreApplication::translate("SetToolCommand", "Change Tool"));
    MapGraphicsScene::getInstance()->setTool(m_newTool);
}

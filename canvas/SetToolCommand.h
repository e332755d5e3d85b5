#pragma once

#include <QUndoCommand>

// Chooses a tool of the map scene. The tool that was current when the command was made is the
// one undo goes back to.
class SetToolCommand : public QUndoCommand
{
public:
    explicit SetToolCommand(int newTool, QUndoCommand *parent = nullptr);
    ~SetToolCommand() override;

    void undo() override;
    void redo() override;

    int newTool() const { return m_newTool; }
    int oldTool() const { return m_oldTool; }

private:
    int m_newTool;
    int m_oldTool;
};

#pragma once

#include <QUndoCommand>

class TSModel;

// Changes the opacity of the floor-plan image: the picture the scene shows and every background
// record of the document. The command keeps the id of the background record it was made for;
// once that record is cleared or replaced by another image the command does nothing.
class SetBackgroundOpacityCommand : public QUndoCommand
{
public:
    SetBackgroundOpacityCommand(TSModel *document, quint32 backgroundImageId, double oldOpacity,
                                double newOpacity, QUndoCommand *parent = nullptr);
    ~SetBackgroundOpacityCommand() override;

    void undo() override;
    void redo() override;

    quint32 backgroundImageId() const { return m_backgroundImageId; }
    double oldOpacity() const { return m_oldOpacity; }
    double newOpacity() const { return m_newOpacity; }

private:
    void apply(double opacity);

    TSModel *m_document;
    quint32 m_backgroundImageId;
    double m_oldOpacity;
    double m_newOpacity;
};

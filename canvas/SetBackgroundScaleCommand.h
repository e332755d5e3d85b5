#pragma once

#include <QUndoCommand>

class TSModel;

// Changes the scale of the floor-plan image: the picture the scene shows and every background
// record of the document. The command keeps the id of the background record it was made for;
// once that record is cleared or replaced by another image the command does nothing.
class SetBackgroundScaleCommand : public QUndoCommand
{
public:
    SetBackgroundScaleCommand(TSModel *document, quint32 backgroundImageId, double oldScale,
                              double newScale, QUndoCommand *parent = nullptr);
    ~SetBackgroundScaleCommand() override;

    void undo() override;
    void redo() override;

    quint32 backgroundImageId() const { return m_backgroundImageId; }
    double oldScale() const { return m_oldScale; }
    double newScale() const { return m_newScale; }

private:
    void apply(double scale);

    TSModel *m_document;
    quint32 m_backgroundImageId;
    double m_oldScale;
    double m_newScale;
};

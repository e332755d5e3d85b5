#pragma once

#include <QByteArray>

class QSplitter;

// The splitter between the map and the tables in the four view modes: map only, data only, top
// and bottom, side by side. The two split modes bring back the layout the user last dragged in
// their orientation; where there is none yet (or it cannot be restored, or it would leave a pane
// closed) both panes share the space evenly, so that a split mode always shows both.
class ViewModeLayouts
{
public:
    enum Mode { MapOnly = 0, DataOnly = 1, TopAndBottom = 2, SideBySide = 3 };

    explicit ViewModeLayouts(QSplitter *splitter);

    // Lays the splitter out for the mode; other values change nothing.
    void apply(int mode);

    // After the user dragged the splitter: the mode it shows now. A split layout is remembered
    // for its orientation.
    int takeDraggedLayout();

    // Kept in the settings ("splitterState1" side by side, "splitterState2" top and bottom).
    QByteArray sideBySideState() const { return m_sideBySide; }
    void setSideBySideState(const QByteArray &state) { m_sideBySide = state; }
    QByteArray topAndBottomState() const { return m_topAndBottom; }
    void setTopAndBottomState(const QByteArray &state) { m_topAndBottom = state; }

private:
    void restoreSplit(const QByteArray &state, bool vertical);

    QSplitter *m_splitter;
    QByteArray m_sideBySide;
    QByteArray m_topAndBottom;
};

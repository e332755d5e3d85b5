#include "ViewModeLayouts.h"

#include <QList>
#include <QSplitter>

namespace {
// Larger than any screen: the splitter scales equal shares down to the space it has.
constexpr int evenShare = 100000;
} // namespace

ViewModeLayouts::ViewModeLayouts(QSplitter *splitter)
    : m_splitter(splitter)
{
}

void ViewModeLayouts::apply(int mode)
{
    switch (mode) {
    case MapOnly:
        m_splitter->setOrientation(Qt::Vertical);
        m_splitter->setSizes({20, 0});
        break;
    case DataOnly:
        m_splitter->setOrientation(Qt::Vertical);
        m_splitter->setSizes({0, 20});
        break;
    case TopAndBottom:
        restoreSplit(m_topAndBottom, true);
        break;
    case SideBySide:
        restoreSplit(m_sideBySide, false);
        break;
    default:
        break;
    }
}

void ViewModeLayouts::restoreSplit(const QByteArray &state, bool vertical)
{
    const bool restored = !state.isEmpty() && m_splitter->restoreState(state);
    m_splitter->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    const QList<int> sizes = m_splitter->sizes();
    // A layout saved when the window was smaller may restore with a pane shut; so may none.
    if (!restored || sizes.size() != 2 || sizes.at(0) <= 0 || sizes.at(1) <= 0)
        m_splitter->setSizes({evenShare, evenShare});
}

int ViewModeLayouts::takeDraggedLayout()
{
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() != 2)
        return TopAndBottom;
    if (sizes.at(0) == 0)
        return DataOnly;
    if (sizes.at(1) == 0)
        return MapOnly;
    if (m_splitter->orientation() == Qt::Vertical) {
        m_topAndBottom = m_splitter->saveState();
        return TopAndBottom;
    }
    m_sideBySide = m_splitter->saveState();
    return SideBySide;
}

/*
 * Hands out premade node markers from a stack of stocks kept for each thread. The constructor
 * makes its stock the current one and remembers the outer stock. The destructor deletes the
 * markers not taken and restores the outer stock.
 */
#include "FixtureMarkerStock.h"

#include "MapItemFixture.h"

#include <algorithm>

namespace {
thread_local FixtureMarkerStock *currentStock = nullptr;
} // namespace

// A longest run below 1 is raised to 1, so that every refill makes at least one marker.
FixtureMarkerStock::FixtureMarkerStock(qsizetype longestRun)
    : m_longestRun(std::max<qsizetype>(1, longestRun))
    , m_outer(currentStock)
{
    currentStock = this;
}

FixtureMarkerStock::~FixtureMarkerStock()
{
    for (qsizetype i = m_taken; i < m_ready.size(); ++i)
        delete m_ready.at(i);
    currentStock = m_outer;
}

MapItemFixture *FixtureMarkerStock::take(quint32 id)
{
    return currentStock ? currentStock->next(id) : nullptr;
}

MapItemFixture *FixtureMarkerStock::next(quint32 id)
{
    if (m_taken == m_ready.size()) {
        m_ready.clear();
        m_taken = 0;
        const qsizetype length = std::min(m_runLength, m_longestRun);
        m_ready.reserve(length);
        for (qsizetype i = 0; i < length; ++i)
            m_ready.append(new MapItemFixture(0));
        // Runs go 16, 32, 64, 128, then 256 for every later refill when the default cap is used.
        m_runLength = 2 * length;
    }
    MapItemFixture *marker = m_ready.at(m_taken++);
    marker->m_itemId = id;
    // The display flags may have changed since the run was made.
    marker->updateRect();
    return marker;
}

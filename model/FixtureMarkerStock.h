#pragma once

#include <QList>

class MapItemFixture;

// Node markers made ahead, a run at a time, for work that makes many nodes at once (reading a
// map, importing a list). A marker and the state Qt keeps for it are two allocations; made one
// after the other with nothing in between, a run of them lies packed in memory instead of spread
// between each node's other data. Walking a big map's markers (selecting, painting, dragging,
// undoing) then goes through memory in order, which the processor fetches ahead far better.
//
// While a stock lives it is the one that new nodes on its thread take their markers from; a
// stock made inside another one stands in for it until it ends. Runs start short and double up
// to the longest, so that work making a handful of nodes makes few spare markers; those not taken
// are deleted with the stock.
class FixtureMarkerStock
{
public:
    explicit FixtureMarkerStock(qsizetype longestRun = 256);
    ~FixtureMarkerStock();

    FixtureMarkerStock(const FixtureMarkerStock &) = delete;
    FixtureMarkerStock &operator=(const FixtureMarkerStock &) = delete;

    // A made marker with the given id from the stock in use on this thread, or nullptr when
    // there is none.
    static MapItemFixture *take(quint32 id);

private:
    MapItemFixture *next(quint32 id);

    qsizetype m_longestRun;
    qsizetype m_runLength = 16;
    QList<MapItemFixture *> m_ready;
    qsizetype m_taken = 0;
    FixtureMarkerStock *m_outer;
};

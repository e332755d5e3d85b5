#pragma once

#include <QString>

// A key under which texts with numbers inside them sort in numeric order: the text simplified,
// each run of decimal digits that fits 32 bits written with ten digits, zero-filled. "Node 7"
// and "Node 10" give "Node 0000000007" and "Node 0000000010".
QString naturalSortKey(const QString &text);

#pragma once

#include "engine/watershed/BinaryHeap.h"

namespace classification {

/// The order of the flood queues' entries: higher priority first, then fewer plateau steps, then
/// fewer path steps.
template<class Entry> struct EntryOrder
{
    bool operator()(const Entry &a, const Entry &b) const
    {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (a.plateau != b.plateau)
            return a.plateau < b.plateau;
        return a.path < b.path;
    }
};

/// The priority queue of the cell flood: a binary max-heap over a flat vector.
///
/// `Entry` has the fields priority, plateau and path. The entry that leaves first has the highest
/// priority; at equal priority the fewest plateau steps, then the fewest path steps. Entries equal
/// in all three leave in the heap's own order, which depends only on the sequence of pushes and
/// pops, so a flood's result is reproducible. Used by one thread at a time.
template<class Entry> class EntryHeap : public BinaryHeap<Entry, EntryOrder<Entry>>
{
public:
    /// True when a leaves before b.
    static bool before(const Entry &a, const Entry &b) { return EntryOrder<Entry>()(a, b); }
};

} // namespace classification

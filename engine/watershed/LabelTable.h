#pragma once

#include <climits>

namespace classification {

/// A source of region labels {cap, next}, shared by the cell flood (one table per histogram level)
/// and the bucket flood.
///
/// newLabel() hands out next and advances it while next <= cap; once next has passed the cap every
/// further request receives the cap, so all later basins share that one label. After a flood,
/// next is the number of labels handed out (every label is below it). A table is used by one
/// thread at a time.
struct LabelTable
{
    /// The cap that every owner uses: labels never reach INT_MAX.
    static constexpr int defaultCap = 2147483646;

    int cap = defaultCap;
    int next = 0;

    int newLabel()
    {
        if (next > cap)
            return cap;
        const int label = next;
        // A cap of INT_MAX would otherwise overflow next; the table then stays at INT_MAX and
        // keeps handing out the cap.
        if (next < INT_MAX)
            ++next;
        return label;
    }
};

} // namespace classification

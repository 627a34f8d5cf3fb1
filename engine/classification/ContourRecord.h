#pragma once

#include <vector>

namespace classification {

/// A pixel corner: corner (r, c) is the top-left corner of pixel (r, c), in the region map's
/// (row, column) indices.
struct Corner
{
    int row;
    int col;

    friend bool operator==(const Corner &a, const Corner &b)
    {
        return a.row == b.row && a.col == b.col;
    }
    friend bool operator!=(const Corner &a, const Corner &b) { return !(a == b); }
};

/// One traced region boundary: the region whose pixel started the trace (label1), the region
/// across (label2), and the corners along the boundary in walking order. Label -1 stands for
/// everything outside the analysed domain.
struct ContourRecord
{
    int label1 = 0;
    int label2 = 0;
    std::vector<Corner> corners;
};

} // namespace classification

#pragma once

#include "engine/watershed/LevelMap.h"

#include <vector>

namespace classification {

/// The 12-neighbourhood of every occupied cell of one colour-histogram level, looked up once
/// before the cell flood so that the flood itself does no hashing.
///
/// For each key component c = 0..5 in order, a cell's neighbours are the occupied cell whose key
/// has component c lowered by one, then the one with component c raised by one; kNone where that
/// cell does not exist or the component is at 0 or 255. Built for a map whose cells do not change
/// afterwards (the flood changes labels only).
///
/// Threads: lookUp() calls for disjoint ranges of cells may run at once (the map is only read);
/// everything else belongs to one thread.
class CellNeighbours
{
public:
    static constexpr int kPerCell = 12;
    static constexpr int kNone = -1;

    CellNeighbours() = default;
    /// Room for every cell of `map`, each neighbour kNone until lookUp(). Throws std::bad_alloc.
    explicit CellNeighbours(const LevelMap &map);

    /// Number of cells the table was made for.
    int cellCount() const { return cellCount_; }
    /// Looks up the neighbours of cells first .. end - 1 of `map`, the map the table was made
    /// for. Throws std::out_of_range for a range outside 0 .. cellCount().
    void lookUp(const LevelMap &map, int first, int end);
    /// The kPerCell neighbours of `cell`, in neighbourhood order.
    const int *of(int cell) const { return &neighbours_[std::size_t(cell) * kPerCell]; }

private:
    int cellCount_ = 0;
    std::vector<int> neighbours_;
};

} // namespace classification

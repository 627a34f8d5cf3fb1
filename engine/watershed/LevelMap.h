#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace classification {

/// The key of a colour-histogram cell: six feature bytes, each shifted right by the level.
using CellKey = std::array<unsigned char, 6>;

/// One occupied cell of a colour histogram.
struct CellEntry
{
    CellKey key {};
    /// -1 until a flood labels the cell; any other value is kept by later floods.
    int label = -1;
    /// Number of pixels whose key at this level is the cell's key.
    unsigned count = 0;
};

/// The sparse histogram of one level: the occupied cells, found by key.
///
/// Cells are numbered 0, 1, 2, ... in the order of their insertion and never move, so the map's
/// order (iteration, and the flood's seed order among equal counts) depends only on the sequence
/// of inserted keys, never on hashing or addresses. Cell indices stay valid until clear().
///
/// Lookup is an open-addressing hash table over the 48 key bits. A map is used by one thread at a
/// time; different maps are independent.
class LevelMap
{
public:
    using const_iterator = std::vector<CellEntry>::const_iterator;
    using iterator = std::vector<CellEntry>::iterator;

    int size() const { return static_cast<int>(cells_.size()); }
    bool empty() const { return cells_.empty(); }
    /// Removes every cell (keeps the allocated room).
    void clear();
    /// Makes room for `cellCount` cells without rehashing.
    void reserve(int cellCount);

    /// Index of the cell with `key`, or -1 when the cell is not occupied.
    int find(const CellKey &key) const;
    /// Index of the cell with `key`; when absent, appends {key, label -1, count 0} first.
    /// Throws std::length_error beyond INT_MAX - 1 cells, std::bad_alloc when memory runs out
    /// (the map is unchanged then).
    int insert(const CellKey &key);

    CellEntry &operator[](int index) { return cells_[static_cast<std::size_t>(index)]; }
    const CellEntry &operator[](int index) const { return cells_[static_cast<std::size_t>(index)]; }

    iterator begin() { return cells_.begin(); }
    iterator end() { return cells_.end(); }
    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }

private:
    struct Slot
    {
        std::uint64_t key; ///< the six key bytes, k0 in the lowest byte
        int cell; ///< -1 for a free slot
    };

    static std::uint64_t packed(const CellKey &key);
    std::size_t homeSlot(std::uint64_t key) const;
    // The slot that holds `key`, or the free slot where it would go.
    std::size_t probe(std::uint64_t key) const;
    void rehash(std::size_t slotCount);

    std::vector<CellEntry> cells_;
    std::vector<Slot> slots_;
    unsigned slotBits_ = 0;
};

} // namespace classification

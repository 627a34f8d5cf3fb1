/*
 * Fills each cell's slice of the neighbour table for a range of cells of one level map, by
 * changing one key component at a time by one and looking the changed key up.
 */
#include "engine/watershed/CellNeighbours.h"

#include <stdexcept>

namespace classification {

CellNeighbours::CellNeighbours(const LevelMap &map)
    : cellCount_(map.size()), neighbours_(std::size_t(map.size()) * kPerCell, kNone)
{
}

void CellNeighbours::lookUp(const LevelMap &map, int first, int end)
{
    if (first < 0 || end > cellCount_ || first > end || map.size() != cellCount_)
        throw std::out_of_range("cell neighbours: cells outside the table");
    for (int cell = first; cell < end; ++cell) {
        // Each component c writes two slots: 2c for the lowered key, 2c + 1 for the raised one; a
        // component at 0 or 255 leaves its slot as set by the constructor.
        int *out = &neighbours_[std::size_t(cell) * kPerCell];
        CellKey key = map[cell].key;
        for (std::size_t c = 0; c < key.size(); ++c, out += 2) {
            const unsigned char own = key[c];
            if (own > 0) {
                key[c] = static_cast<unsigned char>(own - 1);
                out[0] = map.find(key);
            }
            if (own < 255) {
                key[c] = static_cast<unsigned char>(own + 1);
                out[1] = map.find(key);
            }
            // Restores the component so the next one changes from the cell's own key.
            key[c] = own;
        }
    }
}

} // namespace classification

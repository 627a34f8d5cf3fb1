#include "engine/watershed/LevelMap.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace classification {

namespace {

// Slots are kept at most half full, so probe runs stay short.
constexpr std::size_t minimumSlots = 16;

// A 64-bit finaliser: every key bit flips about half of the slot bits. Feature keys are highly
// structured (neighbouring colours, few values per channel), and weaker mixes of them cluster.
std::uint64_t mixed(std::uint64_t x)
{
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::size_t slotsFor(std::size_t cellCount)
{
    std::size_t slots = minimumSlots;
    while (slots < 2 * cellCount)
        slots *= 2;
    return slots;
}

} // namespace

std::uint64_t LevelMap::packed(const CellKey &key)
{
    std::uint64_t bits = 0;
    for (std::size_t k = key.size(); k-- > 0;)
        bits = bits << 8 | key[k];
    return bits;
}

void LevelMap::clear()
{
    cells_.clear();
    for (Slot &slot : slots_)
        slot.cell = -1;
}

void LevelMap::reserve(int cellCount)
{
    if (cellCount <= 0)
        return;
    cells_.reserve(static_cast<std::size_t>(cellCount));
    const std::size_t slots = slotsFor(static_cast<std::size_t>(cellCount));
    if (slots > slots_.size())
        rehash(slots);
}

int LevelMap::find(const CellKey &key) const
{
    if (slots_.empty())
        return -1;
    return slots_[probe(packed(key))].cell;
}

int LevelMap::insert(const CellKey &key)
{
    const std::uint64_t bits = packed(key);
    if (!slots_.empty()) {
        const int found = slots_[probe(bits)].cell;
        if (found >= 0)
            return found;
    }
    if (cells_.size() >= static_cast<std::size_t>(INT_MAX - 1))
        throw std::length_error("LevelMap: too many cells");

    // Grow first (strong guarantee: a failed allocation leaves the map as it was).
    if (2 * (cells_.size() + 1) > slots_.size())
        rehash(slotsFor(cells_.size() + 1));
    if (cells_.size() == cells_.capacity())
        cells_.reserve(std::max(minimumSlots, 2 * cells_.size()));

    const int cell = size();
    CellEntry entry;
    entry.key = key;
    cells_.push_back(entry);
    slots_[probe(bits)] = Slot {bits, cell};
    return cell;
}

std::size_t LevelMap::homeSlot(std::uint64_t key) const
{
    return static_cast<std::size_t>(mixed(key) >> (64 - slotBits_));
}

std::size_t LevelMap::probe(std::uint64_t key) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = homeSlot(key);
    while (slots_[s].cell >= 0 && slots_[s].key != key)
        s = (s + 1) & mask;
    return s;
}

void LevelMap::rehash(std::size_t slotCount)
{
    std::vector<Slot> slots(slotCount, Slot {0, -1});
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < slotCount)
        ++bits;

    slots_.swap(slots);
    slotBits_ = bits;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
        const std::uint64_t key = packed(cells_[cell].key);
        std::size_t s = homeSlot(key);
        while (slots_[s].cell >= 0)
            s = (s + 1) & mask;
        slots_[s] = Slot {key, static_cast<int>(cell)};
    }
}

} // namespace classification

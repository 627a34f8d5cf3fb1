#pragma once

#include "engine/watershed/BinaryHeap.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace classification {

/// The cell flood's priority queue when its entries' order fits one 64-bit key: EntryHeap's
/// order on the same binary heap, comparing a single number instead of three fields.
///
/// `Entry` has the fields from, to, priority (unsigned), plateau and path (int). The key orders
/// higher priority first, then fewer plateau steps, then fewer path steps, exactly as
/// EntryHeap::before does, and the heap makes the same moves, so entries leave in exactly the
/// order an EntryHeap fed the same pushes and pops gives them, ties included. The key holds
/// priorities up to maxPriority and plateau and path steps up to maxSteps; fits() tells whether
/// those bounds leave room. Used by one thread at a time.
template<class Entry> class PackedEntryHeap
{
public:
    /// True when priorities up to maxPriority and steps up to maxSteps fit one key.
    static bool fits(std::uint64_t maxPriority, std::uint64_t maxSteps)
    {
        return bitsFor(maxPriority) + 2 * bitsFor(maxSteps) <= 64;
    }

    /// Throws std::invalid_argument unless the bounds fit (see fits()).
    PackedEntryHeap(std::uint64_t maxPriority, std::uint64_t maxSteps)
        : stepBits_(bitsFor(maxSteps)), maxPriority_(maxPriority), maxSteps_(maxSteps)
    {
        if (!fits(maxPriority, maxSteps))
            throw std::invalid_argument("packed entry heap: the bounds do not fit a 64-bit key");
    }

    bool empty() const { return heap_.empty(); }
    std::size_t size() const { return heap_.size(); }
    /// The entry that pop() would remove; the heap must not be empty.
    Entry top() const { return decode(heap_.top()); }

    /// Adds an entry; may throw std::bad_alloc, leaving the heap as it was. Throws
    /// std::out_of_range when the entry lies outside the bounds given at construction.
    void push(const Entry &entry) { heap_.push(encode(entry)); }

    /// Removes and returns the top entry; the heap must not be empty.
    Entry pop() { return decode(heap_.pop()); }

private:
    struct Item
    {
        std::uint64_t key; ///< smaller leaves first
        int from;
        int to;
    };
    struct KeyOrder
    {
        bool operator()(const Item &a, const Item &b) const { return a.key < b.key; }
    };

    static int bitsFor(std::uint64_t value)
    {
        int bits = 0;
        while (value != 0) {
            ++bits;
            value >>= 1;
        }
        return bits;
    }

    // Shifts by the key's full width give 0 (a plain shift by 64 is undefined).
    static std::uint64_t shiftedUp(std::uint64_t value, int bits)
    {
        return bits >= 64 ? 0 : value << bits;
    }
    static std::uint64_t shiftedDown(std::uint64_t value, int bits)
    {
        return bits >= 64 ? 0 : value >> bits;
    }

    Item encode(const Entry &entry) const
    {
        if (entry.priority > maxPriority_ || entry.plateau < 0 || entry.path < 0
            || std::uint64_t(entry.plateau) > maxSteps_ || std::uint64_t(entry.path) > maxSteps_)
            throw std::out_of_range("packed entry heap: an entry lies outside the heap's bounds");
        const std::uint64_t key = shiftedUp(maxPriority_ - entry.priority, 2 * stepBits_)
            | shiftedUp(std::uint64_t(entry.plateau), stepBits_) | std::uint64_t(entry.path);
        return Item {key, entry.from, entry.to};
    }

    Entry decode(const Item &item) const
    {
        const std::uint64_t stepMask = shiftedUp(1, stepBits_) - 1;
        Entry entry {};
        entry.from = item.from;
        entry.to = item.to;
        entry.priority
            = decltype(entry.priority)(maxPriority_ - shiftedDown(item.key, 2 * stepBits_));
        entry.plateau = int(shiftedDown(item.key, stepBits_) & stepMask);
        entry.path = int(item.key & stepMask);
        return entry;
    }

    int stepBits_;
    std::uint64_t maxPriority_;
    std::uint64_t maxSteps_;
    BinaryHeap<Item, KeyOrder> heap_;
};

} // namespace classification

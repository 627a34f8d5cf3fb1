#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace classification {

/// The priority queue of the image and cell floods: a binary max-heap over a flat vector.
///
/// `Entry` has the fields priority, plateau and path. The entry that leaves first has the highest
/// priority; at equal priority the fewest plateau steps, then the fewest path steps. Entries equal
/// in all three leave in the heap's own order, which depends only on the sequence of pushes and
/// pops, so a flood's result is reproducible. Used by one thread at a time.
template<class Entry> class EntryHeap
{
public:
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    /// The entry that pop() would remove; the heap must not be empty.
    const Entry &top() const { return items_.front(); }
    void clear() { items_.clear(); }

    /// Adds an entry; may throw std::bad_alloc, leaving the heap as it was.
    void push(const Entry &entry)
    {
        items_.push_back(entry);
        siftUp(items_.size() - 1);
    }

    /// Removes and returns the top entry; the heap must not be empty.
    Entry pop()
    {
        Entry result = items_.front();
        Entry last = items_.back();
        items_.pop_back();
        if (!items_.empty())
            siftDown(std::move(last));
        return result;
    }

    /// True when a leaves before b.
    static bool before(const Entry &a, const Entry &b)
    {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (a.plateau != b.plateau)
            return a.plateau < b.plateau;
        return a.path < b.path;
    }

private:
    // Moves the entry at `hole` up while it leaves before its parent.
    void siftUp(std::size_t hole)
    {
        Entry moving = items_[hole];
        while (hole > 0) {
            const std::size_t parent = (hole - 1) / 2;
            if (!before(moving, items_[parent]))
                break;
            items_[hole] = items_[parent];
            hole = parent;
        }
        items_[hole] = moving;
    }

    // Places `moving` from the root down, each time lifting the child that leaves first.
    void siftDown(Entry moving)
    {
        const std::size_t count = items_.size();
        std::size_t hole = 0;
        for (;;) {
            std::size_t child = 2 * hole + 1;
            if (child >= count)
                break;
            if (child + 1 < count && before(items_[child + 1], items_[child]))
                ++child;
            if (!before(items_[child], moving))
                break;
            items_[hole] = items_[child];
            hole = child;
        }
        items_[hole] = moving;
    }

    std::vector<Entry> items_;
};

} // namespace classification

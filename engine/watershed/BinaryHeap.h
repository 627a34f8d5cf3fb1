#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace classification {

/// A binary heap over a flat vector: the item that `Before` ranks first leaves first.
///
/// `Before` is a strict weak order, called as before(a, b): true when a leaves before b. Items
/// that neither ranks first leave in the heap's own order, which depends only on the sequence of
/// pushes and pops, so a flood's result is reproducible; two heaps fed the same pushes and pops
/// under orders that agree make the very same moves. Used by one thread at a time.
template<class Item, class Before> class BinaryHeap
{
public:
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    /// The item that pop() would remove; the heap must not be empty.
    const Item &top() const { return items_.front(); }
    void clear() { items_.clear(); }

    /// Adds an item; may throw std::bad_alloc, leaving the heap as it was.
    void push(const Item &item)
    {
        items_.push_back(item);
        siftUp(items_.size() - 1);
    }

    /// Removes and returns the top item; the heap must not be empty.
    Item pop()
    {
        Item result = items_.front();
        Item last = items_.back();
        items_.pop_back();
        if (!items_.empty())
            siftDown(std::move(last));
        return result;
    }

private:
    // Moves the item at `hole` up while it leaves before its parent.
    void siftUp(std::size_t hole)
    {
        Item moving = items_[hole];
        while (hole > 0) {
            const std::size_t parent = (hole - 1) / 2;
            if (!before_(moving, items_[parent]))
                break;
            items_[hole] = items_[parent];
            hole = parent;
        }
        items_[hole] = moving;
    }

    // Places `moving` from the root down, each time lifting the child that leaves first.
    void siftDown(Item moving)
    {
        const std::size_t count = items_.size();
        std::size_t hole = 0;
        for (;;) {
            std::size_t child = 2 * hole + 1;
            if (child >= count)
                break;
            if (child + 1 < count && before_(items_[child + 1], items_[child]))
                ++child;
            if (!before_(items_[child], moving))
                break;
            items_[hole] = items_[child];
            hole = child;
        }
        items_[hole] = moving;
    }

    std::vector<Item> items_;
    Before before_;
};

} // namespace classification

#include "engine/classification/RegionRenumbering.h"

#include <stdexcept>
#include <vector>

namespace classification {

using tessel::utility::IntArray;
using tessel::utility::Rect;

namespace {

bool covers(const IntArray &array, const Rect &domain)
{
    for (int d = 0; d < 2; ++d) {
        if (domain.lbound(d) < array.lbound(d) || domain.ubound(d) > array.ubound(d))
            return false;
    }
    return true;
}

/// Union-find over provisional labels: every entry points at a smaller or equal label, so the
/// root of a set is its smallest label.
class LabelForest
{
public:
    int add()
    {
        parent_.push_back(int(parent_.size()));
        return parent_.back();
    }
    void dropLast() { parent_.pop_back(); }

    /// The root of x's set; every entry on the way then points at the root directly.
    int find(int x)
    {
        int root = x;
        while (parent_[std::size_t(root)] != root)
            root = parent_[std::size_t(root)];
        while (parent_[std::size_t(x)] != root) {
            const int next = parent_[std::size_t(x)];
            parent_[std::size_t(x)] = root;
            x = next;
        }
        return root;
    }

    /// Joins the sets of `root` (already a root) and `other`, linking the larger root to the
    /// smaller, and returns the joined set's root.
    int unite(int root, int other)
    {
        const int otherRoot = find(other);
        if (otherRoot == root)
            return root;
        if (otherRoot < root) {
            parent_[std::size_t(root)] = otherRoot;
            return otherRoot;
        }
        parent_[std::size_t(otherRoot)] = root;
        return root;
    }

    /// Replaces every entry by its component number: roots in label order take counter,
    /// counter + 1, ...; any other entry takes the number of its parent, which is smaller and so
    /// already numbered.
    void numberComponents(int &counter)
    {
        for (std::size_t i = 0; i < parent_.size(); ++i) {
            if (parent_[i] == int(i))
                parent_[i] = counter++;
            else
                parent_[i] = parent_[std::size_t(parent_[i])];
        }
    }
    int number(int label) const { return parent_[std::size_t(label)]; }

private:
    std::vector<int> parent_;
};

} // namespace

void fillOutsideDomain(IntArray array, const Rect &domain, int value)
{
    tessel::utility::fillOutsideByValue(array, domain, value);
}

void labelComponents(IntArray labels, const IntArray &values, const Rect &domain, int &counter)
{
    if (tessel::utility::isEmpty(domain))
        return;
    if (!covers(labels, domain) || !covers(values, domain))
        throw std::out_of_range("Component labelling outside the arrays");

    LabelForest forest;
    for (int row = domain.lbound(0); row <= domain.ubound(0); ++row) {
        for (int col = domain.lbound(1); col <= domain.ubound(1); ++col) {
            const int value = values(row, col);
            const int provisional = forest.add();
            int label = provisional;
            if (row > domain.lbound(0) && values(row - 1, col) == value)
                label = forest.unite(label, labels(row - 1, col));
            if (col > domain.lbound(1) && values(row, col - 1) == value)
                label = forest.unite(label, labels(row, col - 1));
            labels(row, col) = label;
            // The newest label is the largest, so any union made the pixel take an older one.
            if (label != provisional)
                forest.dropLast();
        }
    }

    forest.numberComponents(counter);
    for (int row = domain.lbound(0); row <= domain.ubound(0); ++row) {
        for (int col = domain.lbound(1); col <= domain.ubound(1); ++col)
            labels(row, col) = forest.number(labels(row, col));
    }
}

} // namespace classification

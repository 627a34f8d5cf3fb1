#include "engine/classification/RegionRenumbering.h"

#include "engine/classification/Bands.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

namespace classification {

using tessel::utility::IntArray;
using tessel::utility::Rect;

namespace {

/// Rows per band of the component labelling.
constexpr int kComponentBandRows = 128;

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
    /// Adds `count` entries, each a set of its own.
    void addRange(int count)
    {
        const int first = int(parent_.size());
        parent_.resize(parent_.size() + std::size_t(count));
        for (int i = first; i < first + count; ++i)
            parent_[std::size_t(i)] = i;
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

    /// Joins the sets of any two entries.
    void join(int a, int b) { unite(find(a), b); }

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
    /// The number of components once numbered from 0.
    int componentCount() const { return componentCount_; }
    void setComponentCount(int count) { componentCount_ = count; }

private:
    std::vector<int> parent_;
    int componentCount_ = 0;
};

/// Labels the components of rows first .. end - 1 alone, as if the band were the whole domain:
/// provisional labels go into `labels`, and the returned forest maps them to the band's
/// component numbers 0, 1, ...
LabelForest labelBand(IntArray &labels, const IntArray &values, const Rect &domain, int first,
                      int end)
{
    LabelForest forest;
    for (int row = first; row < end; ++row) {
        for (int col = domain.lbound(1); col <= domain.ubound(1); ++col) {
            const int value = values(row, col);
            const int provisional = forest.add();
            int label = provisional;
            if (row > first && values(row - 1, col) == value)
                label = forest.unite(label, labels(row - 1, col));
            if (col > domain.lbound(1) && values(row, col - 1) == value)
                label = forest.unite(label, labels(row, col - 1));
            labels(row, col) = label;
            // The newest label is the largest, so any union made the pixel take an older one.
            if (label != provisional)
                forest.dropLast();
        }
    }
    int count = 0;
    forest.numberComponents(count);
    forest.setComponentCount(count);
    return forest;
}

/// Calls work(band) for bands 0 .. count - 1, on the worker pool when there is more than one.
/// Out of memory in a band stays std::bad_alloc on the calling thread.
template<class Work> void forBands(int count, Work work)
{
    if (count == 1) {
        work(0);
        return;
    }
    std::atomic<bool> outOfMemory {false};
    runInBands(
        0, count - 1, 1, [](int, int) {},
        [&](int begin, int) {
            try {
                work(begin);
            } catch (const std::bad_alloc &) {
                outOfMemory = true;
            }
        });
    if (outOfMemory)
        throw std::bad_alloc();
}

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

    // 1. Every band of rows labels its own components, numbered 0, 1, ... in the raster order of
    //    their first pixel within the band.
    const int firstRow = domain.lbound(0);
    const int rows = domain.ubound(0) - firstRow + 1;
    const int bandCount = (rows - 1) / kComponentBandRows + 1;
    const auto bandBegin = [&](int band) { return firstRow + band * kComponentBandRows; };
    const auto bandEnd = [&](int band) {
        return std::min(domain.ubound(0) + 1, bandBegin(band) + kComponentBandRows);
    };
    std::vector<LabelForest> bands(static_cast<std::size_t>(bandCount));
    forBands(bandCount, [&](int band) {
        bands[std::size_t(band)]
            = labelBand(labels, values, domain, bandBegin(band), bandEnd(band));
    });

    // 2. Components that meet across a band border are joined. Global numbers run band by band,
    //    so the smallest number of a joined set belongs to its first pixel in raster order.
    std::vector<int> bandOffsets(std::size_t(bandCount) + 1, 0);
    for (int band = 0; band < bandCount; ++band)
        bandOffsets[std::size_t(band) + 1]
            = bandOffsets[std::size_t(band)] + bands[std::size_t(band)].componentCount();
    LabelForest joined;
    joined.addRange(bandOffsets.back());
    for (int band = 1; band < bandCount; ++band) {
        const int below = bandBegin(band);
        const int above = below - 1;
        for (int col = domain.lbound(1); col <= domain.ubound(1); ++col) {
            if (values(above, col) != values(below, col))
                continue;
            joined.join(bandOffsets[std::size_t(band) - 1]
                            + bands[std::size_t(band) - 1].number(labels(above, col)),
                        bandOffsets[std::size_t(band)]
                            + bands[std::size_t(band)].number(labels(below, col)));
        }
    }
    joined.numberComponents(counter);

    // 3. Every pixel takes its joined component's number.
    forBands(bandCount, [&](int band) {
        const LabelForest &own = bands[std::size_t(band)];
        const int offset = bandOffsets[std::size_t(band)];
        for (int row = bandBegin(band); row < bandEnd(band); ++row)
            for (int col = domain.lbound(1); col <= domain.ubound(1); ++col)
                labels(row, col) = joined.number(offset + own.number(labels(row, col)));
    });
}

} // namespace classification

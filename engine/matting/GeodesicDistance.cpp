#include "engine/matting/GeodesicDistance.h"

#include "engine/interface/NyEngine.h"
#include "engine/matting/DistanceLevel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

namespace classification {

namespace {

using tessel::utility::ByteArray;
using tessel::utility::Index2;

struct Offset
{
    int rows;
    int columns;
};

// Neighbour orders fix which pixel a level's list receives first, and so the list order of the
// levels after it.
constexpr std::array<Offset, 4> axialNeighbours {{{-1, 0}, {0, -1}, {1, 0}, {0, 1}}};
constexpr std::array<Offset, 4> diagonalNeighbours {{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};

// A pending expansion: the pixels of `level` step to the neighbours that `step` selects.
struct Expansion
{
    float level;
    float step;

    float reaches() const { return level + step; }
};

// Orders the heap so that the expansion reaching the smallest level leaves first.
struct ReachesLater
{
    bool operator()(const Expansion &a, const Expansion &b) const
    {
        return a.reaches() > b.reaches();
    }
};

// One component of the distance pairs: an ordered propagation from the pixels of one class,
// bucketed by distance level. Every pixel is assigned once, when first reached; expansions leave
// the heap in increasing order of the level they produce, so that first value is the smallest.
class Propagation
{
public:
    Propagation(DistancePair *pairs, int component, const std::vector<unsigned char> &classes,
                int rows, int columns, unsigned char classBit)
        : pairs_(pairs), component_(component), classes_(classes), rows_(rows), columns_(columns),
          classBit_(classBit)
    {
    }

    void run()
    {
        openLevel(axialStep);
        openLevel(diagonalStep);
        seed();
        expand();
    }

private:
    std::size_t indexOf(int row, int column) const
    {
        return std::size_t(row) * std::size_t(columns_) + std::size_t(column);
    }

    float &distanceAt(int row, int column) const
    {
        return pairs_[indexOf(row, column)](component_);
    }

    bool inside(int row, int column) const
    {
        return row >= 0 && row < rows_ && column >= 0 && column < columns_;
    }

    // Creates the entry of a new level and schedules both of its expansions.
    DistanceLevel &openLevel(float level)
    {
        DistanceLevel &entry = levels_[level];
        pushExpansion({level, axialStep});
        pushExpansion({level, diagonalStep});
        return entry;
    }

    void pushExpansion(const Expansion &expansion)
    {
        heap_.push_back(expansion);
        std::push_heap(heap_.begin(), heap_.end(), ReachesLater());
    }

    Expansion popExpansion()
    {
        std::pop_heap(heap_.begin(), heap_.end(), ReachesLater());
        const Expansion expansion = heap_.back();
        heap_.pop_back();
        return expansion;
    }

    template<std::size_t N>
    bool touchesClass(int row, int column, const std::array<Offset, N> &offsets) const
    {
        for (const Offset &o : offsets) {
            const int r = row + o.rows;
            const int c = column + o.columns;
            if (inside(r, c) && (classes_[indexOf(r, c)] & classBit_) != 0)
                return true;
        }
        return false;
    }

    // The pixels next to the class start the two first levels: one axial or one diagonal step.
    void seed()
    {
        DistanceLevel &axial = levels_[axialStep];
        DistanceLevel &diagonal = levels_[diagonalStep];
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                float &d = distanceAt(row, column);
                if (d != unreachedDistance)
                    continue;
                if (touchesClass(row, column, axialNeighbours)) {
                    d = axialStep;
                    axial.pixels.push_back({row, column});
                } else if (touchesClass(row, column, diagonalNeighbours)) {
                    d = diagonalStep;
                    diagonal.pixels.push_back({row, column});
                }
            }
        }
    }

    void expand()
    {
        while (!heap_.empty()) {
            const Expansion expansion = popExpansion();
            const auto found = levels_.find(expansion.level);
            if (found != levels_.end() && !found->second.pixels.empty())
                stepFrom(found->second, expansion);
            // The axial expansion of a level always leaves before its diagonal one.
            if (expansion.step == diagonalStep)
                levels_.erase(expansion.level);
        }
    }

    void stepFrom(const DistanceLevel &from, const Expansion &expansion)
    {
        float next = expansion.reaches();
        // Far beyond any working image a step could vanish in the rounding; the front must still
        // advance.
        if (!(next > expansion.level))
            next = std::nextafter(expansion.level, unreachedDistance);

        const auto existing = levels_.find(next);
        std::vector<DistancePosition> &reached
            = existing != levels_.end() ? existing->second.pixels : openLevel(next).pixels;

        if (expansion.step == axialStep)
            reach(from, axialNeighbours, next, reached);
        else
            reach(from, diagonalNeighbours, next, reached);
    }

    void reach(const DistanceLevel &from, const std::array<Offset, 4> &offsets, float level,
               std::vector<DistancePosition> &reached)
    {
        for (const DistancePosition &p : from.pixels) {
            for (const Offset &o : offsets) {
                const int r = p.row + o.rows;
                const int c = p.column + o.columns;
                if (!inside(r, c))
                    continue;
                float &d = distanceAt(r, c);
                if (d == unreachedDistance) {
                    d = level;
                    reached.push_back({r, c});
                }
            }
        }
    }

    DistancePair *pairs_; // the output, rows packed
    int component_;
    const std::vector<unsigned char> &classes_;
    int rows_;
    int columns_;
    unsigned char classBit_;
    std::map<float, DistanceLevel> levels_;
    std::vector<Expansion> heap_;
};

} // namespace

DistancePairArray geodesicDistance(const ByteArray &status, tessel::utility::ProgressScope)
{
    const int rows = status.extent(0);
    const int columns = status.extent(1);
    const int top = status.lbound(0);
    const int left = status.lbound(1);

    // A new array: its pairs are packed row by row, so the propagation can address them directly.
    DistancePairArray result(rows, columns);
    result.reindexSelf(Index2(top, left));
    if (rows == 0 || columns == 0)
        return result;
    DistancePair *pairs = &result(top, left);

    std::vector<unsigned char> classes(std::size_t(rows) * std::size_t(columns));
    std::size_t i = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column, ++i) {
            classes[i] = status(top + row, left + column) & (NyStatusKeep | NyStatusDelete);
            const float start = classes[i] != 0 ? 0.0f : unreachedDistance;
            pairs[i] = DistancePair(start, start);
        }
    }

    Propagation(pairs, 0, classes, rows, columns, NyStatusKeep).run();
    Propagation(pairs, 1, classes, rows, columns, NyStatusDelete).run();
    return result;
}

} // namespace classification

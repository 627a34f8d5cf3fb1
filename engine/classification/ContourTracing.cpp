#include "engine/classification/ContourTracing.h"

#include "engine/classification/DirectionTable.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace classification {

using tessel::utility::IntArray;
using tessel::utility::Rect;

namespace {

constexpr int outsideLabel = -1;

// Travelled pixels lie at most one pixel beyond the domain (one of the two pixels across a
// travelled side is always inside it), and the walk reads labels one pixel beyond those.
constexpr int gridFrame = 2;

constexpr int directionCount = 4;

enum class WalkEnd {
    Open, ///< reached a junction, the domain's edge or sides travelled from the other side
    Closed ///< came back to a side it had travelled itself
};

/// A pixel of the tracing grid: its (row, column) in the region map's indices and its position
/// in the grid's storage.
struct GridPixel
{
    int row;
    int col;
    std::ptrdiff_t index;
};

unsigned char sideBit(int side)
{
    return static_cast<unsigned char>(1u << side);
}

/// Labels and side flags over the domain grown by gridFrame pixels, both stored column by column
/// (the order in which sides are searched) with the same indexing, and the walk that follows
/// boundaries through them.
class CrackTracer
{
public:
    CrackTracer(const Rect &domain, const IntArray &regionMap);

    void traceAll(std::vector<ContourRecord> &records);

private:
    struct Move
    {
        int entry; // CrackNeighbour entry that becomes P, or crackStop / crackUndefined
        int turn;
    };

    GridPixel pixelAt(int row, int col) const;
    GridPixel neighbour(const GridPixel &p, int direction, int entry) const;
    int label(const GridPixel &p) const { return labels_[std::size_t(p.index)]; }
    bool flagged(const GridPixel &p, int side) const
    {
        return (flags_[std::size_t(p.index)] & sideBit(side)) != 0;
    }
    void flag(const GridPixel &p, int side) { flags_[std::size_t(p.index)] |= sideBit(side); }

    void startTraceIfUntravelled(const GridPixel &p, int direction,
                                 std::vector<ContourRecord> &records);
    WalkEnd traceFromCrack(const GridPixel &start, int direction, std::vector<Corner> &corners);
    WalkEnd walkContour(GridPixel p, int direction, std::vector<Corner> &corners);
    Move contourStep(const GridPixel &p, int direction) const;

    Rect domain_;
    int gridLoRow_;
    int gridLoCol_;
    std::ptrdiff_t gridRows_;
    std::vector<int> labels_;
    std::vector<unsigned char> flags_;
    std::ptrdiff_t offsets_[directionCount][4]; // crackNeighbourTable as storage offsets
};

void checkGridSize(const Rect &domain)
{
    // Corners reach one past the outermost travelled pixel, which lies one past the domain.
    const std::int64_t lowest = std::int64_t(std::min(domain.lbound(0), domain.lbound(1)));
    const std::int64_t highest = std::int64_t(std::max(domain.ubound(0), domain.ubound(1)));
    if (lowest - gridFrame < INT_MIN || highest + gridFrame + 1 > INT_MAX)
        throw std::length_error("Contour tracing domain out of range");
    const std::int64_t rows = std::int64_t(domain.ubound(0)) - domain.lbound(0) + 1 + 2 * gridFrame;
    const std::int64_t cols = std::int64_t(domain.ubound(1)) - domain.lbound(1) + 1 + 2 * gridFrame;
    if (rows > PTRDIFF_MAX / cols)
        throw std::length_error("Contour tracing domain too large");
}

CrackTracer::CrackTracer(const Rect &domain, const IntArray &regionMap)
    : domain_(domain), gridLoRow_(domain.lbound(0) - gridFrame),
      gridLoCol_(domain.lbound(1) - gridFrame),
      gridRows_(std::ptrdiff_t(domain.ubound(0)) - domain.lbound(0) + 1 + 2 * gridFrame)
{
    const std::ptrdiff_t gridCols
        = std::ptrdiff_t(domain.ubound(1)) - domain.lbound(1) + 1 + 2 * gridFrame;
    labels_.assign(std::size_t(gridRows_ * gridCols), outsideLabel);
    flags_.assign(labels_.size(), 0);

    // Copy the labels that lie in both the domain and the map; everything else stays outside.
    Rect covered = domain;
    if (regionMap.numElements() > 0
        && tessel::utility::intersectWith(covered, tessel::utility::domainOf(regionMap))) {
        for (int col = covered.lbound(1); col <= covered.ubound(1); ++col) {
            std::ptrdiff_t index = pixelAt(covered.lbound(0), col).index;
            for (int row = covered.lbound(0); row <= covered.ubound(0); ++row)
                labels_[std::size_t(index++)] = regionMap(row, col);
        }
    }

    for (int d = 0; d < directionCount; ++d) {
        for (int k = 0; k < 4; ++k) {
            const DirectionTable::Pair offset = crackNeighbourTable.at(d, k);
            offsets_[d][k] = offset.first + std::ptrdiff_t(offset.second) * gridRows_;
        }
    }
}

GridPixel CrackTracer::pixelAt(int row, int col) const
{
    return GridPixel {row, col,
                      (std::ptrdiff_t(col) - gridLoCol_) * gridRows_ + (row - gridLoRow_)};
}

GridPixel CrackTracer::neighbour(const GridPixel &p, int direction, int entry) const
{
    const DirectionTable::Pair offset = crackNeighbourTable.at(direction, entry);
    return GridPixel {p.row + offset.first, p.col + offset.second,
                      p.index + offsets_[direction][entry]};
}

void CrackTracer::traceAll(std::vector<ContourRecord> &records)
{
    constexpr int leftSide = 2;
    constexpr int topSide = 1;
    for (int col = domain_.lbound(1); col <= domain_.ubound(1) + 1; ++col) {
        for (int row = domain_.lbound(0); row <= domain_.ubound(0) + 1; ++row) {
            const GridPixel p = pixelAt(row, col);
            startTraceIfUntravelled(p, leftSide, records);
            startTraceIfUntravelled(p, topSide, records);
        }
    }
}

// Starts a trace along side `direction` of P when it separates two labels and has been travelled
// from neither side.
void CrackTracer::startTraceIfUntravelled(const GridPixel &p, int direction,
                                          std::vector<ContourRecord> &records)
{
    const GridPixel across = neighbour(p, direction, CrackAcross);
    const int own = label(p);
    const int other = label(across);
    if (own == other || flagged(p, direction) || flagged(across, (direction + 2) % directionCount))
        return;
    records.push_back(ContourRecord {own, other, {}});
    ContourRecord &record = records.back();
    if (traceFromCrack(p, direction, record.corners) == WalkEnd::Closed)
        std::swap(record.label1, record.label2);
}

// Walks forward from the start side, then backward from the pixel across it, so that an open
// boundary's list runs from one end to the other.
WalkEnd CrackTracer::traceFromCrack(const GridPixel &start, int direction,
                                    std::vector<Corner> &corners)
{
    if (walkContour(start, direction, corners) == WalkEnd::Closed)
        corners.push_back(corners.front());
    std::reverse(corners.begin(), corners.end());
    return walkContour(neighbour(start, direction, CrackAcross), (direction + 2) % directionCount,
                       corners);
}

WalkEnd CrackTracer::walkContour(GridPixel p, int direction, std::vector<Corner> &corners)
{
    for (;;) {
        // The corner at the forward end of the side.
        const DirectionTable::Pair diagonal = crackNeighbourTable.at(direction, CrackDiagonal);
        corners.push_back(
            Corner {p.row + (diagonal.first + 1) / 2, p.col + (diagonal.second + 1) / 2});
        flag(p, direction);

        const Move move = contourStep(p, direction);
        if (move.entry < 0)
            return WalkEnd::Open;
        p = neighbour(p, direction, move.entry);
        direction = (direction + move.turn) % directionCount;

        const GridPixel across = neighbour(p, direction, CrackAcross);
        if (flagged(across, (direction + 2) % directionCount))
            return WalkEnd::Open;
        if (flagged(p, direction))
            return WalkEnd::Closed;
    }
}

CrackTracer::Move CrackTracer::contourStep(const GridPixel &p, int direction) const
{
    const int own = label(p);
    const GridPixel straight = neighbour(p, direction, CrackStraight);
    const int straightLabel = label(straight);
    const int acrossLabel = label(neighbour(p, direction, CrackAcross));
    const int diagonalLabel = label(neighbour(p, direction, CrackDiagonal));

    int e = 0;
    if (diagonalLabel == own)
        e = 1;
    else if (diagonalLabel != acrossLabel)
        e = 2;

    int l = 0;
    if (straightLabel == own)
        l = 1;
    else if (straightLabel != acrossLabel)
        l = 2;
    else if (flagged(straight, (direction + 1) % directionCount))
        l = 3;

    // crackUndefined ends the walk like crackStop: moving on would only run into the side that
    // the straight-on pixel has already travelled.
    const DirectionTable::Pair move = crackTurnTable.at(e, l);
    return Move {move.first, move.second};
}

} // namespace

void traceContours(const Rect &domain, const IntArray &regionMap,
                   std::vector<ContourRecord> &records)
{
    records.clear();
    if (tessel::utility::isEmpty(domain))
        return;
    checkGridSize(domain);
    CrackTracer tracer(domain, regionMap);
    tracer.traceAll(records);
}

} // namespace classification

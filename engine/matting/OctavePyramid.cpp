/*
 * Gathers border colours into level 0 while listing each cell as it first fills, then builds each
 * coarser level from the listed cells alone, so the work follows the border rather than the
 * rectangle's area. A level and its cell list must stay paired, since halveOctave reads only
 * listed cells; sampleOctaves then reads the levels finest first.
 */
#include "engine/matting/OctavePyramid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace classification {

namespace {

using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Rect;

// Only the low nibble of classBit is kept, so only the class bits of a status byte are ever
// tested.
constexpr unsigned char classNibble = 0x0F;

// Progress of the build: the border scan, then the halving up to the middle of the range.
constexpr float borderScanDone = 0.25f;
constexpr float halvingDone = 0.5f;

// Sampling descends until s^3 times the gathered weight exceeds this.
constexpr float enoughWeight = 2.0f;

bool contains(const Rect &outer, const Rect &inner)
{
    return outer.lbound(0) <= inner.lbound(0) && outer.lbound(1) <= inner.lbound(1)
        && outer.ubound(0) >= inner.ubound(0) && outer.ubound(1) >= inner.ubound(1);
}

// Integer division truncates toward zero, matching the row / 2 and column / 2 used for cells: rows
// 3..9 give cells 1..4, which hold pixels 3 and 9.
Rect halved(const Rect &domain)
{
    return Rect(Index2(domain.lbound(0) / 2, domain.lbound(1) / 2),
                Index2(domain.ubound(0) / 2, domain.ubound(1) / 2));
}

OctaveLevel zeroLevel(const Rect &domain)
{
    OctaveLevel level(tessel::utility::plusOneExpr(domain));
    // Indexing starts at the domain's lower bound, so cells are addressed in halved pixel
    // coordinates rather than from zero.
    level.reindexSelf(domain.lbound());
    // A new array is one packed block.
    std::fill_n(level.dataFirst(), level.numElements(), OctaveCell(0.0f));
    return level;
}

void addToCell(OctaveLevel &level, OctaveCellList &cells, const Index2 &cell,
               const OctaveCell &contribution)
{
    OctaveCell &target = level(cell);
    // A zero count marks an untouched cell, so each cell enters the list once; every contribution
    // carries a positive count, 1 at level 0 and the counts of listed cells when halving.
    if (target(3) == 0.0f)
        cells.push_back(cell);
    for (int k = 0; k < 4; ++k)
        target(k) += contribution(k);
}

// fmod(value, s) for a power of two s: for value >= 0 the quotient's floor is exact, so the
// remainder is too; other values take the library's fmod.
float remainderOf(float value, float s)
{
    if (value >= 0.0f)
        return value - std::floor(value / s) * s;
    return std::fmod(value, s);
}

// A truncated cell coordinate, clipped to [lo, hi]; the clamp happens before the conversion.
int cellIndex(float position, int lo, int hi)
{
    const double t = std::trunc(double(position));
    // Written negated so that NaN also goes to lo.
    if (!(t >= double(lo)))
        return lo;
    if (t > double(hi))
        return hi;
    return static_cast<int>(t);
}

} // namespace

template<class T>
void buildOctavePyramid(const ByteArray &status, const Rect &modelRect, unsigned char classBit,
                        OctavePyramid &pyramid, const tessel::utility::ColourArray<T> &colours,
                        tessel::utility::ProgressScope progress)
{
    pyramid.clear();
    if (tessel::utility::isEmpty(modelRect))
        return;
    if (!contains(tessel::utility::domainOf(status), modelRect)
        || !contains(tessel::utility::domainOf(colours), modelRect))
        throw std::invalid_argument("model rectangle outside the status or colour image");

    // Step 1: the border scan into level 0.
    OctaveLevel level = zeroLevel(halved(modelRect));
    OctaveCellList cells;
    const unsigned char bit = classBit & classNibble;
    const auto ofClass = [&](int row, int column) { return (status(row, column) & bit) != 0; };
    const int top = modelRect.lbound(0), bottom = modelRect.ubound(0);
    const int left = modelRect.lbound(1), right = modelRect.ubound(1);
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            if (!ofClass(row, column))
                continue;
            // Neighbours outside the model rectangle are not tested, so the rectangle's edge alone
            // never makes a pixel a border pixel.
            const bool border = (row > top && !ofClass(row - 1, column))
                || (column > left && !ofClass(row, column - 1))
                || (row < bottom && !ofClass(row + 1, column))
                || (column < right && !ofClass(row, column + 1));
            if (!border)
                continue;
            const tessel::utility::Colour<T> &colour = colours(row, column);
            // Pixel (5, 7) adds its colour and a count of 1 to cell (2, 3).
            addToCell(level, cells, Index2(row / 2, column / 2),
                      OctaveCell(float(colour(tessel::utility::redChannel)),
                                 float(colour(tessel::utility::greenChannel)),
                                 float(colour(tessel::utility::blueChannel)), 1.0f));
        }
    }
    progress.report(borderScanDone);
    // With no border pixel the pyramid stays empty and progress stops at 0.25.
    if (cells.empty())
        return;

    // Step 2: halving until a single cell remains.
    pyramid.push_back(level);
    tessel::utility::ProgressScope halving = progress.subScope(halvingDone);
    float remaining = 1.0f;
    // Each pass halves both extents until neither exceeds one cell; a level 0 that is already a
    // single cell is kept without halving.
    while (std::max(level.extent(0), level.extent(1)) >= 2) {
        OctaveLevel next;
        OctaveCellList nextCells;
        halveOctave(level, cells, next, nextCells);
        pyramid.push_back(next);
        level.reference(next);
        cells.swap(nextCells);
        // Reports 0.5, 0.75, 0.875 and so on of the halving scope, which only the final report of
        // the whole scope completes.
        remaining /= 2.0f;
        halving.report(1.0f - remaining);
    }
    progress.report(1.0f);
}

template void buildOctavePyramid<unsigned char>(const ByteArray &, const Rect &, unsigned char,
                                                OctavePyramid &,
                                                const tessel::utility::ColourArray<unsigned char> &,
                                                tessel::utility::ProgressScope);
template void
buildOctavePyramid<unsigned short>(const ByteArray &, const Rect &, unsigned char, OctavePyramid &,
                                   const tessel::utility::ColourArray<unsigned short> &,
                                   tessel::utility::ProgressScope);

void halveOctave(const OctaveLevel &level, const OctaveCellList &cells, OctaveLevel &next,
                 OctaveCellList &nextCells)
{
    // The new domain is the halved old one, so every listed cell's halved coordinates fall inside
    // it.
    next.reference(zeroLevel(halved(tessel::utility::domainOf(level))));
    nextCells.clear();
    for (const Index2 &cell : cells)
        addToCell(next, nextCells, Index2(cell(0) / 2, cell(1) / 2), level(cell));
}

OctaveCell sampleOctaves(float row, float column, const OctavePyramid &pyramid)
{
    OctaveCell sum(0.0f);
    // s is the pixel span of the level's cells: 2 at level 0, doubling per level.
    float s = 2.0f;
    for (const OctaveLevel &level : pyramid) {
        // s is a power of two: multiplying by its reciprocal divides exactly.
        const float inverse = 1.0f / s;
        // Row 3 at s = 2: fy = remainderOf(4, 2) / 2 = 0, y0 = trunc(1.0) = 1 and y1 = trunc(2.0)
        // = 2, so cell 1 takes all the weight.
        const float fy = remainderOf(row + s / 2.0f, s) * inverse;
        const float fx = remainderOf(column + s / 2.0f, s) * inverse;
        const int y0 = cellIndex(row * inverse - 0.5f, level.lbound(0), level.ubound(0));
        const int y1 = cellIndex(row * inverse + 0.5f, level.lbound(0), level.ubound(0));
        const int x0 = cellIndex(column * inverse - 0.5f, level.lbound(1), level.ubound(1));
        const int x1 = cellIndex(column * inverse + 0.5f, level.lbound(1), level.ubound(1));
        const float w00 = (1.0f - fy) * (1.0f - fx);
        const float w01 = (1.0f - fy) * fx;
        const float w10 = fy * (1.0f - fx);
        const float w11 = fy * fx;
        const float inverse4 = inverse * inverse * inverse * inverse;
        const OctaveCell &c00 = level(y0, x0);
        const OctaveCell &c01 = level(y0, x1);
        const OctaveCell &c10 = level(y1, x0);
        const OctaveCell &c11 = level(y1, x1);
        for (int k = 0; k < 4; ++k)
            sum(k) += (w00 * c00(k) + w01 * c01(k) + w10 * c10(k) + w11 * c11(k)) * inverse4;
        // At s = 2 each cell sum is scaled by 1/16, so a bilinear count above 4 border pixels
        // makes 8 x sum(3) exceed 2 and stops at level 0.
        if (s * s * s * sum(3) > enoughWeight)
            break;
        s *= 2.0f;
    }
    // When no level meets the test, the sum holds every level's share.
    return sum;
}

} // namespace classification

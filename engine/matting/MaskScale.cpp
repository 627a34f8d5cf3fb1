/*
 * Turns each axis' size ratio into a factor through a fixed table of bands, then merges the two
 * axes' factors into one; nothing is kept between calls.
 */
#include "engine/matting/MaskScale.h"

#include <array>

namespace classification {

namespace {

/// One band of ratios (exclusive bounds) and the factor it stands for.
struct Band
{
    double above;
    double below;
    int factor;
};

constexpr std::array<Band, 3> bands {{{0.9, 1.1, 1}, {1.8, 2.2, 2}, {3.6, 4.4, 4}}};
constexpr int outsideEveryBand = 8;
constexpr int noBand = 0;

/// The factor of one axis' ratio, or noBand.
int factorOnAxis(int target, int status)
{
    // Counting from the end pixels, target 7 over status 4 gives 6 / 3 = 2.0, factor 2; a
    // one-pixel status axis takes the plain quotient instead, which avoids dividing by zero.
    const double ratio
        = status > 1 ? double(target - 1) / double(status - 1) : double(target) / double(status);
    // Both bounds are exclusive, so a ratio of exactly 1.1 or 2.2 lies in no band.
    for (const Band &band : bands)
        if (ratio > band.above && ratio < band.below)
            return band.factor;
    return noBand;
}

} // namespace

int maskScaleFactor(const tessel::utility::Index2 &targetSize,
                    const tessel::utility::Index2 &statusSize)
{
    if (targetSize(0) == statusSize(0) && targetSize(1) == statusSize(1))
        return 1;
    const int rows = factorOnAxis(targetSize(0), statusSize(0));
    const int columns = factorOnAxis(targetSize(1), statusSize(1));
    if (rows == noBand && columns == noBand)
        return outsideEveryBand;
    if (rows == noBand)
        return columns;
    if (columns == noBand || rows == columns)
        return rows;
    return statusSize(1) > statusSize(0) ? columns : rows;
}

} // namespace classification

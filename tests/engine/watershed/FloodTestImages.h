#pragma once

// Small builders shared by the watershed tests: level and label images, reliefs, progress sinks.

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace floodtest {

using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;

/// A level image of rows x columns pixels, first pixel at `origin`, every byte `fill`.
inline Pixel3Array levelImage(int rows, int columns, unsigned char fill = 0,
                              Index2 origin = Index2(0, 0))
{
    Pixel3Array levels(rows, columns);
    levels.reindexSelf(origin);
    levels = Pixel3(fill, fill, fill);
    return levels;
}

/// A label image over the same domain as `levels`, every label `fill`.
inline IntArray labelImage(const Pixel3Array &levels, int fill = -1)
{
    IntArray labels(levels.extent(0), levels.extent(1));
    labels.reindexSelf(levels.lbound());
    labels = fill;
    return labels;
}

/// Sets the outermost ring of `labels` to `value`.
inline void frame(IntArray &labels, int value)
{
    for (int r = labels.lbound(0); r <= labels.ubound(0); ++r) {
        for (int c = labels.lbound(1); c <= labels.ubound(1); ++c) {
            if (r == labels.lbound(0) || r == labels.ubound(0) || c == labels.lbound(1)
                || c == labels.ubound(1))
                labels(r, c) = value;
        }
    }
}

/// A hilly random relief: a few smooth bumps plus noise, quantised to `steps` distinct values
/// spread over 0..255 (few steps make many ties and plateaus). Bytes 0, 1 and 2 are drawn
/// independently around the same relief, so seed and flooding levels differ a little.
inline Pixel3Array randomRelief(int rows, int columns, unsigned seed, int steps,
                                Index2 origin = Index2(0, 0))
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Bump
    {
        double r, c, radius, height;
    };
    std::vector<Bump> bumps(static_cast<std::size_t>(3 + std::min(rows * columns / 400, 40)));
    for (Bump &b : bumps)
        b = Bump {unit(random) * rows, unit(random) * columns, 2.0 + unit(random) * 10.0,
                  40.0 + unit(random) * 200.0};

    Pixel3Array levels = levelImage(rows, columns, 0, origin);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            double height = 0.0;
            for (const Bump &b : bumps) {
                const double d2 = (r - b.r) * (r - b.r) + (c - b.c) * (c - b.c);
                height = std::max(height, b.height * std::exp(-d2 / (2.0 * b.radius * b.radius)));
            }
            Pixel3 &p = levels(origin(0) + r, origin(1) + c);
            for (int byte = 0; byte < 3; ++byte) {
                const double v = std::clamp(height + (unit(random) - 0.5) * 30.0, 0.0, 255.0);
                const int step = std::min(steps - 1, static_cast<int>(v * steps / 256.0));
                p(byte) = static_cast<unsigned char>(steps == 1 ? 0 : step * 255 / (steps - 1));
            }
        }
    }
    return levels;
}

/// Records every fraction it is given.
struct RecordingSink : tessel::utility::XuUI
{
    std::vector<float> fractions;
    void report(float fraction, const std::string &) override { fractions.push_back(fraction); }
};

/// Asks to cancel at its first report.
struct CancellingSink : tessel::utility::XuUI
{
    int reports = 0;
    void report(float, const std::string &) override
    {
        ++reports;
        throw NyExCancel();
    }
};

} // namespace floodtest

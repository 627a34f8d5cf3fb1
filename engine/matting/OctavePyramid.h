#pragma once

// Sparse colour pyramids of the border pixels of one class (keep or delete).
//
// A border pixel is a pixel of the class with a 4-neighbour inside the model rectangle that is not
// of the class. Level 0 gathers the border pixels' colours into cells of 2 x 2 pixels; each further
// level halves the resolution again, until one cell remains. Sampling at a working position adds
// bilinearly weighted cell sums from the finest level down until enough border pixels are near.
//
// All positions are working (status image) coordinates, rows first. Everything runs on the calling
// thread.

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"
#include "engine/matting/Colour.h"

#include <vector>

namespace classification {

/// One cell: (red sum, green sum, blue sum, count of border pixels), in the samples' own scale.
using OctaveCell = tessel::utility::Vec<float, 4>;
/// One level: cells over the previous level's domain halved (level 0: the model rectangle halved),
/// each bound divided by 2 in integer division.
using OctaveLevel = blitz::Array<OctaveCell, 2>;
/// Levels, finest first; empty when the class has no border pixel in the model rectangle.
using OctavePyramid = std::vector<OctaveLevel>;
/// The non-empty cells of a level, each once, in the order in which they first got a contribution.
using OctaveCellList = std::vector<tessel::utility::Index2>;

/// Builds `pyramid` (replacing what it held) from the border pixels of `classBit` (2 keep or
/// 4 delete; only the class nibble of a status byte is read) inside `modelRect`.
/// `status`: the working status bytes, session indices; `colours`: the working colour image whose
/// red, green and blue are summed (8-bit, or 16-bit samples for the 16-bit targets), session
/// indices. Both must contain `modelRect` (std::invalid_argument otherwise, before any work).
/// Progress: 0.25 of the scope after the border scan, then towards 0.5 while halving, then 1.0 (no
/// further report for an empty pyramid). A report may throw NyExCancel; std::bad_alloc passes.
template<class T>
void buildOctavePyramid(const tessel::utility::ByteArray &status,
                        const tessel::utility::Rect &modelRect, unsigned char classBit,
                        OctavePyramid &pyramid, const tessel::utility::ColourArray<T> &colours,
                        tessel::utility::ProgressScope progress);

/// The next coarser level of `level`: every cell of `cells` adds its four components to the cell
/// at its coordinates halved. `next` and `nextCells` are replaced.
void halveOctave(const OctaveLevel &level, const OctaveCellList &cells, OctaveLevel &next,
                 OctaveCellList &nextCells);

/// The weighted sum (red, green, blue, weight) at working position (row, column); the colour is
/// the sum divided by the weight. All zero for an empty pyramid.
OctaveCell sampleOctaves(float row, float column, const OctavePyramid &pyramid);

} // namespace classification

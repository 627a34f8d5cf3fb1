#include "engine/morphology/HoleFill.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/ProgressScope.h"

#include <algorithm>

namespace classification {

using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

// Progress positions within find()'s share, as fractions of the caller's range.
constexpr float selectionMarked = 0.1f;
constexpr float dilationDone = 0.4f;
constexpr float seedsCollected = 0.45f;

constexpr int rowsPerSeedReport = 256;
constexpr std::size_t pixelsPerFloodReport = 1 << 16;

/// The working box: the dilation reaches half pixels beyond the box, and the separating lines lie
/// one pixel beyond it, so a margin of half + 1 keeps every line the search touches inside.
Rect workingBoxOf(const Rect &box, int half)
{
    const int margin = half + 1;
    return Rect(box.lbound() - margin, box.ubound() + margin);
}

} // namespace

HoleFill::HoleFill(int size) : dilation_(size) { }

void HoleFill::find(const ByteArray &selection, const Rect &box, const SelectedBytes &selected,
                    ProgressScope &progress)
{
    markSelection(selection, box, selected);
    progress.report(selectionMarked);

    ProgressScope dilating = progress.subScope(dilationDone);
    dilation_.dilate(indicator_, dilating);

    separateBox(box);

    ProgressScope seeding = progress.subScope(seedsCollected);
    collectSeeds(selection, box, selected, seeding);

    ProgressScope flooding = progress.subScope(progressShare);
    floodFromSeeds(selection, selected, flooding);
    progress.report(progressShare);
}

void HoleFill::markSelection(const ByteArray &selection, const Rect &box,
                             const SelectedBytes &selected)
{
    const Rect working = workingBoxOf(box, dilation_.half());
    nymask::FaultInjection::noteAllocation();
    tessel::utility::resizeTo(indicator_, working);

    // Zeros everywhere but the box, where the marks go; each row is written once.
    const int workingWidth = working.ubound(1) - working.lbound(1) + 1;
    const int width = box.ubound(1) - box.lbound(1) + 1;
    const int before = box.lbound(1) - working.lbound(1);
    const int after = working.ubound(1) - box.ubound(1);
    for (int r = working.lbound(0); r <= working.ubound(0); ++r) {
        int *const row = &indicator_(r, working.lbound(1));
        if (r < box.lbound(0) || r > box.ubound(0)) {
            std::fill(row, row + workingWidth, 0);
            continue;
        }
        const unsigned char *const bytes = &selection(r, box.lbound(1));
        int *const marks = row + before;
        std::fill(row, marks, 0);
        for (int i = 0; i < width; ++i)
            marks[i] = selected[bytes[i]];
        std::fill(marks + width, marks + width + after, 0);
    }
}

void HoleFill::separateBox(const Rect &box)
{
    const Index2 lo = indicator_.lbound();
    const Index2 hi = indicator_.ubound();
    for (int c = lo(1); c <= hi(1); ++c) {
        indicator_(box.lbound(0) - 1, c) = 0;
        indicator_(box.ubound(0) + 1, c) = 0;
    }
    for (int r = lo(0); r <= hi(0); ++r) {
        indicator_(r, box.lbound(1) - 1) = 0;
        indicator_(r, box.ubound(1) + 1) = 0;
    }
}

// A seed is a covered, unselected pixel of the box next to an uncovered one: the start of what is
// open to the outside. Seeds are cleared only once all are found, so that the test of each pixel
// sees the indicator as the dilation left it.
void HoleFill::collectSeeds(const ByteArray &selection, const Rect &box,
                            const SelectedBytes &selected, ProgressScope &progress)
{
    stack_.clear();
    const int rows = box.ubound(0) - box.lbound(0) + 1;
    const std::ptrdiff_t rowStep = indicator_.stride(0);
    const int width = box.ubound(1) - box.lbound(1) + 1;
    for (int r = box.lbound(0); r <= box.ubound(0); ++r) {
        const int *const marks = &indicator_(r, box.lbound(1));
        const unsigned char *const bytes = &selection(r, box.lbound(1));
        for (int i = 0; i < width; ++i) {
            if (marks[i] == 0 || selected[bytes[i]])
                continue;
            if (marks[i - rowStep] == 0 || marks[i + rowStep] == 0 || marks[i - 1] == 0
                || marks[i + 1] == 0)
                stack_.push_back({r, box.lbound(1) + i});
        }
        const int done = r - box.lbound(0) + 1;
        if (done % rowsPerSeedReport == 0)
            progress.report(float(done) / float(rows));
    }
    for (const Position &seed : stack_)
        indicator_(seed.row, seed.column) = 0;
}

// Clears every covered, unselected pixel that a seed reaches through such pixels. A pixel is
// cleared when it is pushed, so each enters the stack at most once. The box's separating lines
// are 0, so the flood never leaves the box.
void HoleFill::floodFromSeeds(const ByteArray &selection, const SelectedBytes &selected,
                              ProgressScope &progress)
{
    static constexpr int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    std::size_t largest = stack_.size();
    float reached = 0.0f;
    std::size_t untilReport = pixelsPerFloodReport;

    while (!stack_.empty()) {
        const Position here = stack_.back();
        stack_.pop_back();
        for (const auto &offset : offsets) {
            const int r = here.row + offset[0];
            const int c = here.column + offset[1];
            if (indicator_(r, c) != 0 && !selected[selection(r, c)]) {
                indicator_(r, c) = 0;
                stack_.push_back({r, c});
            }
        }
        if (--untilReport == 0) {
            untilReport = pixelsPerFloodReport;
            largest = std::max(largest, stack_.size());
            reached = std::max(reached, 1.0f - float(stack_.size()) / float(largest));
            progress.report(reached);
        }
    }
}

} // namespace classification

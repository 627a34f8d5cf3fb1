#include "engine/morphology/LineDilation.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/ProgressScope.h"

#include <algorithm>
#include <stdexcept>

namespace tessel::utility {

namespace {

/// The share of the progress range that the row pass takes; the column pass takes the rest.
constexpr float rowPassShare = 0.5f;

template<class T> void growTo(std::vector<T> &scratch, std::size_t count)
{
    if (scratch.size() >= count)
        return;
    nymask::FaultInjection::noteAllocation();
    scratch.resize(count);
}

} // namespace

LineDilation::LineDilation(int size) : size_(size), half_(size / 2)
{
    if (size < 1)
        throw std::invalid_argument("dilation window below one element");
}

// One line is copied into a zero-padded scratch line (half zeros before it, size - 1 - half
// after), so that result j is the OR of padded elements j .. j + size - 1 and every pass runs
// without bounds tests. The blocks of `size` start at the padding's first element.
void LineDilation::dilateLine(const int *source, int *target, int length)
{
    if (length <= 0)
        return;
    const int padded = length + size_ - 1;
    growTo(paddedLine_, std::size_t(padded));
    growTo(forward_, std::size_t(padded));
    growTo(backward_, std::size_t(padded));
    int *const line = paddedLine_.data();
    int *const forward = forward_.data();
    int *const backward = backward_.data();

    std::fill(line, line + half_, 0);
    std::copy(source, source + length, line + half_);
    std::fill(line + half_ + length, line + padded, 0);

    // Running ORs from each block's start and from each block's end.
    for (int start = 0; start < padded; start += size_) {
        const int end = std::min(start + size_, padded);
        forward[start] = line[start];
        for (int p = start + 1; p < end; ++p)
            forward[p] = forward[p - 1] | line[p];
        backward[end - 1] = line[end - 1];
        for (int p = end - 2; p >= start; --p)
            backward[p] = backward[p + 1] | line[p];
    }

    // A window that starts a block is that block; any other spans two blocks.
    for (int start = 0; start < length; start += size_) {
        target[start] = backward[start] != 0;
        const int end = std::min(start + size_, length);
        for (int j = start + 1; j < end; ++j)
            target[j] = (backward[j] | forward[j + size_ - 1]) != 0;
    }
}

// Lines lie side by side: element i of line k is at source[i * sourceStep + k]. Each line is read
// as if padded as in dilateLine(), and every step works on all lines at once, so that it reads and
// writes adjacent memory. Where a window starts a block it is that block's backward OR; otherwise
// it spans two blocks and is the backward OR at its start joined with the forward OR at its end.
void LineDilation::dilateLines(const int *source, std::ptrdiff_t sourceStep, int *target,
                               std::ptrdiff_t targetStep, int lines, int length)
{
    const int padded = length + size_ - 1;
    growTo(forward_, std::size_t(padded) * std::size_t(lines));
    growTo(backward_, std::size_t(lines));
    int *const forward = forward_.data();
    int *const backward = backward_.data();

    // The line's element at padded position p, or null inside the padding.
    auto elementAt = [&](int p) -> const int * {
        const int i = p - half_;
        return (i >= 0 && i < length) ? source + std::ptrdiff_t(i) * sourceStep : nullptr;
    };

    // Forward pass: running OR from each block's start.
    int phase = 0; // p % size
    for (int p = 0; p < padded; ++p) {
        int *const here = forward + std::ptrdiff_t(p) * lines;
        const int *const value = elementAt(p);
        if (phase == 0) {
            for (int k = 0; k < lines; ++k)
                here[k] = value ? value[k] : 0;
        } else {
            const int *const previous = here - lines;
            if (value) {
                for (int k = 0; k < lines; ++k)
                    here[k] = previous[k] | value[k];
            } else {
                for (int k = 0; k < lines; ++k)
                    here[k] = previous[k];
            }
        }
        phase = phase + 1 == size_ ? 0 : phase + 1;
    }

    // Backward pass: running OR to each block's end, and the results. Position p reads element
    // p - half before writing element p, and later positions read only elements below p - half,
    // so the target may be the source itself.
    phase = (padded - 1) % size_;
    for (int p = padded - 1; p >= 0; --p) {
        const int *const value = elementAt(p);
        if (phase == size_ - 1 || p == padded - 1) {
            for (int k = 0; k < lines; ++k)
                backward[k] = value ? value[k] : 0;
        } else if (value) {
            for (int k = 0; k < lines; ++k)
                backward[k] |= value[k];
        }
        if (p < length) {
            int *const out = target + std::ptrdiff_t(p) * targetStep;
            if (phase == 0) {
                for (int k = 0; k < lines; ++k)
                    out[k] = backward[k] != 0;
            } else {
                const int *const windowEnd = forward + std::ptrdiff_t(p + size_ - 1) * lines;
                for (int k = 0; k < lines; ++k)
                    out[k] = (backward[k] | windowEnd[k]) != 0;
            }
        }
        phase = phase == 0 ? size_ - 1 : phase - 1;
    }
}

void LineDilation::dilate(IntArray &image, ProgressScope &progress)
{
    const int rows = image.extent(0);
    const int columns = image.extent(1);
    if (rows <= 0 || columns <= 0)
        return;
    if (image.stride(1) != 1)
        throw std::invalid_argument("dilation needs rows of adjacent elements");
    const std::ptrdiff_t rowStep = image.stride(0);
    int *const first = &image(image.lbound(0), image.lbound(1));

    // Rows: one line at a time, in place.
    for (int r = 0; r < rows; ++r) {
        int *const row = first + std::ptrdiff_t(r) * rowStep;
        dilateLine(row, row, columns);
        if ((r + 1) % linesPerReport == 0)
            progress.report(rowPassShare * float(r + 1) / float(rows));
    }
    progress.report(rowPassShare);

    // Columns: a strip of neighbouring columns at a time, so that every step reads and writes
    // adjacent memory.
    for (int c = 0; c < columns; c += columnsPerStrip) {
        const int stripWidth = std::min(columnsPerStrip, columns - c);
        int *const strip = first + c;
        dilateLines(strip, rowStep, strip, rowStep, stripWidth, rows);
        progress.report(rowPassShare
                        + (1.0f - rowPassShare) * float(c + stripWidth) / float(columns));
    }
}

} // namespace tessel::utility

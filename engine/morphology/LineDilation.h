#pragma once

#include "engine/interface/ArrayUtility.h"

#include <cstddef>
#include <vector>

namespace tessel::utility {

class ProgressScope;

/// Binary dilation of int images by a square window, done line by line with a running OR.
///
/// Along one line of n elements, element j of the result is 1 when any element of the line in
/// j - half .. j - half + size - 1 is non-zero, else 0 (half = size / 2; elements beyond either end
/// of the line count as 0). For an odd size the window is centred on j; for an even size it
/// reaches half elements before j and half - 1 after it. Each element costs a constant number of
/// operations whatever the size: the line is cut into blocks of `size`, and a forward running OR
/// from each block's start and a backward one from each block's end give any window as the OR of
/// two values.
///
/// An object holds its scratch lines between calls, so repeated calls allocate nothing once the
/// longest line has been seen. One object serves one thread at a time.
class LineDilation
{
public:
    /// How many lines pass between two progress reports.
    static constexpr int linesPerReport = 128;

    /// A window of `size` elements; size must be at least 1 (std::invalid_argument otherwise).
    explicit LineDilation(int size);

    int size() const { return size_; }
    int half() const { return half_; }

    /// Dilates one line of `length` elements from `source` into `target` (each step 1). The two
    /// may be the same line; otherwise they must not overlap. A length of 0 or less does nothing.
    void dilateLine(const int *source, int *target, int length);

    /// Dilates `image` in place along every row, then along every column (a size x size square).
    /// Reports into `progress` from 0 to 1, every linesPerReport lines; a report may throw
    /// NyExCancel, leaving the image partly dilated. Throws std::bad_alloc when the scratch lines
    /// do not fit in memory.
    void dilate(IntArray &image, ProgressScope &progress);

private:
    /// The columns of one pass over the column direction: that many lines side by side.
    static constexpr int columnsPerStrip = linesPerReport;

    void dilateLines(const int *source, std::ptrdiff_t sourceStep, int *target,
                     std::ptrdiff_t targetStep, int lines, int length);

    int size_;
    int half_;
    std::vector<int> paddedLine_; ///< one line with its zero padding
    std::vector<int> forward_; ///< forward running ORs over the zero-padded line(s)
    std::vector<int> backward_; ///< backward running ORs of the line, or of each strip line
};

} // namespace tessel::utility

#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/morphology/LineDilation.h"

#include <array>
#include <vector>

namespace tessel::utility {
class ProgressScope;
}

namespace classification {

/// Finds the small holes of a selection: the unselected pixels that a binary dilation by a
/// size x size square covers and that cannot reach an uncovered pixel through unselected covered
/// pixels (four-connected). Holes that the window closes completely are found; notches and
/// channels open to the outside, and holes too large for the window, are not.
///
/// The work stays inside the box and a margin of half + 1 around it (half = size / 2): an
/// indicator image over that working box marks the selection and its dilation, the lines just
/// outside the box are cleared so that nothing beyond the box takes part, and a flood from the
/// covered unselected pixels next to an uncovered one clears everything that is open to the
/// outside. What stays marked is the selection and its holes.
///
/// Used on the engine command thread; one object serves one search at a time.
class HoleFill
{
public:
    /// Which selection bytes count as selected: one entry per byte value.
    using SelectedBytes = std::array<bool, 256>;

    /// The share of the progress range that find() uses, from the scope's start.
    static constexpr float progressShare = 0.6f;

    /// A square window of size x size pixels; size must be at least 1 (std::invalid_argument).
    explicit HoleFill(int size);

    /// Searches the box of `selection` (a byte array indexed like the status image, whose domain
    /// contains the box; `selected` says which bytes are selected). The box must not be empty.
    /// Reports into `progress` up to progressShare of its range; a report may throw NyExCancel.
    /// Throws std::bad_alloc when the indicator does not fit in memory.
    void find(const tessel::utility::ByteArray &selection, const tessel::utility::Rect &box,
              const SelectedBytes &selected, tessel::utility::ProgressScope &progress);

    /// After find(): the indicator over the working box (the box grown by half + 1), indexed like
    /// the selection; non-zero on the selection and its holes, 0 elsewhere inside the box.
    const tessel::utility::IntArray &indicator() const { return indicator_; }

private:
    struct Position
    {
        int row;
        int column;
    };

    void markSelection(const tessel::utility::ByteArray &selection,
                       const tessel::utility::Rect &box, const SelectedBytes &selected);
    void separateBox(const tessel::utility::Rect &box);
    void collectSeeds(const tessel::utility::ByteArray &selection, const tessel::utility::Rect &box,
                      const SelectedBytes &selected, tessel::utility::ProgressScope &progress);
    void floodFromSeeds(const tessel::utility::ByteArray &selection, const SelectedBytes &selected,
                        tessel::utility::ProgressScope &progress);

    tessel::utility::LineDilation dilation_;
    tessel::utility::IntArray indicator_;
    std::vector<Position> stack_;
};

} // namespace classification

#pragma once

#include "engine/interface/ArrayUtility.h"

namespace classification {

/// A level image and a label image over one domain, as the image and bucket floods see them.
///
/// Pixels are addressed by element: the pixel's offset, in pixels, from the domain's first pixel
/// (lower corner), the same in both images. The grid shares the arrays' storage: labels written
/// through it are the caller's labels.
///
/// The constructor throws std::invalid_argument unless both arrays cover the same domain with the
/// same strides, in row-major order without overlap (column stride at least 1, row stride larger
/// than the width of a row), and every element offset fits an int. A label image made over the
/// same domain as a freshly allocated (or copied) level image always qualifies, as do views of
/// two arrays of equal domain over one rectangle.
class FloodGrid
{
public:
    FloodGrid(const tessel::utility::Pixel3Array &levels, tessel::utility::IntArray labels);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int rowStride() const { return rowStride_; }
    int columnStride() const { return columnStride_; }
    /// Index of the first pixel (the arrays' lower bounds).
    const tessel::utility::Index2 &origin() const { return origin_; }
    bool empty() const { return rows_ == 0 || columns_ == 0; }

    /// True when p lies in the domain.
    bool contains(const tessel::utility::Index2 &p) const;
    /// True when p lies in the domain but not on its outermost ring, so that all eight
    /// neighbours of p lie in the domain too.
    bool isInterior(const tessel::utility::Index2 &p) const;
    /// The element of a pixel of the domain (not checked).
    int elementAt(const tessel::utility::Index2 &p) const
    {
        return (p(0) - origin_(0)) * rowStride_ + (p(1) - origin_(1)) * columnStride_;
    }
    /// The pixel of an element of the domain (not checked).
    tessel::utility::Index2 positionOf(int element) const;

    int &label(int element) { return labelBase_[element]; }
    int label(int element) const { return labelBase_[element]; }
    /// Byte `byte` (0..2) of the element's level pixel.
    unsigned char level(int element, int byte) const { return levelBase_[element](byte); }

    /// Calls visit(element, onBorder) for every pixel in storage order (rows, then columns);
    /// onBorder is true on the outermost ring of the domain.
    template<class Visit> void forEachElement(Visit visit) const
    {
        forEachElementInRows(0, rows_, visit);
    }

    /// As forEachElement, for the grid's rows first .. end - 1 only (0-based).
    template<class Visit> void forEachElementInRows(int first, int end, Visit visit) const
    {
        for (int r = first; r < end; ++r) {
            const bool borderRow = r == 0 || r == rows_ - 1;
            int element = r * rowStride_;
            for (int c = 0; c < columns_; ++c, element += columnStride_)
                visit(element, borderRow || c == 0 || c == columns_ - 1);
        }
    }

    const tessel::utility::IntArray &labels() const { return labels_; }
    const tessel::utility::Pixel3Array &levels() const { return levels_; }

private:
    tessel::utility::Pixel3Array levels_;
    tessel::utility::IntArray labels_;
    const tessel::utility::Pixel3 *levelBase_ = nullptr;
    int *labelBase_ = nullptr;
    tessel::utility::Index2 origin_;
    int rows_ = 0;
    int columns_ = 0;
    int rowStride_ = 0;
    int columnStride_ = 0;
};

} // namespace classification

#include "engine/classification/AutoFill.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace classification {

namespace {

constexpr unsigned char classBits
    = NyStatusUnassigned | NyStatusKeep | NyStatusDelete | NyStatusBlend;

using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

constexpr unsigned char flagBits = NyStatusForcedEdge | NyStatusProtected;
// The classes a band may turn into blend: unassigned, keep and delete.
constexpr unsigned char bandableClasses = NyStatusUnassigned | NyStatusKeep | NyStatusDelete;
// The selection byte of a band pixel keeps its flag nibble bits above the class bits.
constexpr unsigned char bandKeptBits = 0xf8;

// The selection that auto fill describes: it writes the class nibble of unassigned, keep and
// delete pixels, whatever flags they carry.
constexpr int fillScope = 0;
constexpr unsigned char fillToMask = 0x0f;
constexpr unsigned char fillFrom = 0x07;
constexpr unsigned char fillFromMask = 0x3f;

// Band radius: edge width x blend width x bandHalf + bandRounding.
constexpr float bandHalf = 0.5f;
constexpr float bandRounding = 0.49f;
// Wider blend widths change nothing (the radius is limited to the box anyway); the limit keeps an
// infinite width from making 0 x infinity of an edge width 0.
constexpr float widestBlendWidth = 1.0e6f;

constexpr float selectionMade = 0.8f;

bool contains(const Rect &outer, const Rect &inner)
{
    return outer.lbound(0) <= inner.lbound(0) && outer.lbound(1) <= inner.lbound(1)
        && outer.ubound(0) >= inner.ubound(0) && outer.ubound(1) >= inner.ubound(1);
}

/// Which pixels count as marked and which as open for one mode.
class PixelRoles
{
public:
    explicit PixelRoles(unsigned char mode) : mode_(mode) { }

    bool marked(unsigned char s) const
    {
        return (s & classBits & mode_) != 0
            && ((s & NyStatusForcedEdge) == 0 || (mode_ & NyStatusForcedEdge))
            && ((s & NyStatusProtected) == 0 || (mode_ & NyStatusProtected));
    }
    static bool open(unsigned char s)
    {
        return (s & NyStatusUnassigned) != 0 && (s & flagBits) == 0;
    }

private:
    unsigned char mode_;
};

/// The marked pixels with an open 4-neighbour in the box and the open pixels with a marked one,
/// in row-major order.
std::vector<Index2> borderPixels(const ByteArray &status, const Rect &box, const PixelRoles &roles)
{
    std::vector<Index2> border;
    const auto hasNeighbour = [&](int r, int c, auto role) {
        return (r > box.lbound(0) && role(status(r - 1, c)))
            || (c > box.lbound(1) && role(status(r, c - 1)))
            || (r < box.ubound(0) && role(status(r + 1, c)))
            || (c < box.ubound(1) && role(status(r, c + 1)));
    };
    const auto isMarked = [&](unsigned char s) { return roles.marked(s); };
    const auto isOpen = [](unsigned char s) { return PixelRoles::open(s); };
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c) {
            const unsigned char s = status(r, c);
            if ((roles.marked(s) && hasNeighbour(r, c, isOpen))
                || (PixelRoles::open(s) && hasNeighbour(r, c, isMarked)))
                border.push_back(Index2(r, c));
        }
    return border;
}

/// A blend width that can be used: not a number and anything not above 0 mean no band.
bool usableBlendWidth(float blendWidth)
{
    return blendWidth > 0.0f;
}

/// The band radius at a border pixel, limited to `largest` (no square reaches beyond the box), so
/// that huge or infinite widths convert safely.
float bandRadius(unsigned char edgeWidth, float blendWidth, float largest)
{
    const float width = std::min(blendWidth, widestBlendWidth);
    const float r = float(edgeWidth) * width * bandHalf + bandRounding;
    if (!(r <= largest))
        return largest;
    return r;
}

/// Marks the blend band of one border pixel in the selection, unless its square (the radius
/// rounded down, plus one) holds a forced-edge or protected pixel.
void markBand(SessionState &state, const ByteArray &status, const Rect &box, const Index2 &b,
              float r)
{
    const std::int64_t reach = static_cast<std::int64_t>(r) + 1;
    Rect square;
    for (int d = 0; d < 2; ++d) {
        square.lbound(d) = int(std::max<std::int64_t>(b(d) - reach, box.lbound(d)));
        square.ubound(d) = int(std::min<std::int64_t>(b(d) + reach, box.ubound(d)));
    }
    if (tessel::utility::isEmpty(square))
        return;
    for (int y = square.lbound(0); y <= square.ubound(0); ++y)
        for (int x = square.lbound(1); x <= square.ubound(1); ++x)
            if (status(y, x) & flagBits)
                return;

    const double radiusSquared = double(r) * double(r);
    for (int y = square.lbound(0); y <= square.ubound(0); ++y)
        for (int x = square.lbound(1); x <= square.ubound(1); ++x) {
            const unsigned char s = status(y, x);
            if ((s & bandableClasses) == 0 || (s & flagBits) != 0)
                continue;
            const double dy = double(y) - b(0);
            const double dx = double(x) - b(1);
            if (dy * dy + dx * dx <= radiusSquared) {
                unsigned char &selected = state.selectionArray(y, x);
                selected = static_cast<unsigned char>((selected & bandKeptBits) | NyStatusBlend);
            }
        }
}

} // namespace

unsigned char autoFillClass(unsigned char mode)
{
    return (mode & NyStatusKeep) && (mode & flagBits) == 0 ? NyStatusDelete : NyStatusKeep;
}

void autoFill(SessionState &state, ByteArray status, const std::optional<Rect> &domainBox,
              unsigned char mode, float blendWidth, const ByteArray &edgeWidthMap, UndoStack *undo,
              ProgressScope progress)
{
    if ((mode & (NyStatusKeep | NyStatusDelete)) == 0)
        return;
    if (!contains(state.domain(), tessel::utility::domainOf(status)))
        throw std::invalid_argument("auto fill outside the session's image");
    Rect box = tessel::utility::domainOf(status);
    if (domainBox)
        tessel::utility::intersectWith(box, *domainBox);
    if (tessel::utility::isEmpty(box))
        return;

    // Selection of the fill.
    const unsigned char fillClass = autoFillClass(mode);
    state.selection = {fillClass, fillScope, fillToMask, fillFrom, fillFromMask};
    state.selectionArray = 0;
    state.selectionBox = box;

    // Border between the marks and the open pixels.
    const PixelRoles roles(mode);
    nymask::FaultInjection::noteAllocation();
    const std::vector<Index2> border = borderPixels(status, box, roles);

    // Blend band along the border, where edge widths exist.
    const bool band
        = usableBlendWidth(blendWidth) && contains(tessel::utility::domainOf(edgeWidthMap), box);
    if (band) {
        const Index2 extent = tessel::utility::plusOneExpr(box);
        const float largest = float(std::max(extent(0), extent(1)));
        for (const Index2 &b : border)
            markBand(state, status, box, b, bandRadius(edgeWidthMap(b), blendWidth, largest));
    }

    // Fill the open pixels that the band left.
    for (int r = box.lbound(0); r <= box.ubound(0); ++r)
        for (int c = box.lbound(1); c <= box.ubound(1); ++c)
            if (PixelRoles::open(status(r, c)) && state.selectionArray(r, c) == 0)
                state.selectionArray(r, c) = fillClass;
    progress.report(selectionMade);

    applySelection(state, status, fillToMask, undo);
    progress.report(1.0f);
}

} // namespace classification

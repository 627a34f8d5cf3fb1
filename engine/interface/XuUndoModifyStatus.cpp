/*
 * Records a change to a byte status image as run-length-coded XOR bytes over one rectangle.
 * Because applying the same XOR twice gives back the first state, one pass serves for both undo
 * and redo. The record is built either from a new status and the target, or from before and after
 * copies. encodeRuns walks the rectangle row by row, and appendRun packs each run into 32-bit
 * words. target_ references the target's rectangle, so undo and redo change that image in place
 * and mark the rectangle dirty.
 */
#include "engine/interface/XuUndoModifyStatus.h"

#include "engine/interface/DirtyDomain.h"
#include "engine/interface/FaultInjection.h"

#include <algorithm>
#include <stdexcept>

namespace classification {

namespace {

using tessel::utility::ByteArray;
using tessel::utility::Rect;

bool sameDomain(const ByteArray &a, const ByteArray &b)
{
    return blitz::all(a.lbound() == b.lbound()) && blitz::all(a.ubound() == b.ubound());
}

bool liesInside(const Rect &inner, const ByteArray &outer)
{
    // An empty rectangle counts as inside any image, so an empty record is accepted.
    return tessel::utility::isEmpty(inner)
        || (blitz::all(inner.lbound() >= outer.lbound())
            && blitz::all(inner.ubound() <= outer.ubound()));
}

/// Run-length codes xorOf(first, second) over `rect` in walking order.
template<class XorOf>
std::vector<std::uint32_t> encodeRuns(const ByteArray &first, const ByteArray &second,
                                      const Rect &rect, XorOf xorOf)
{
    std::vector<std::uint32_t> runs;
    if (tessel::utility::isEmpty(rect))
        return runs;

    const int col0 = rect.lbound(1);
    const int width = rect.ubound(1) - col0 + 1;
    const auto firstStride = first.stride(1);
    const auto secondStride = second.stride(1);
    // A run carries across row ends, so one run may span several rows. A runLength of 0 means no
    // run has started yet.
    std::uint64_t runLength = 0;
    unsigned char runByte = 0;
    for (int row = rect.lbound(0); row <= rect.ubound(0); ++row) {
        const unsigned char *a = &first(row, col0);
        const unsigned char *b = &second(row, col0);
        for (int c = 0; c < width; ++c) {
            const unsigned char x = xorOf(a[c * firstStride], b[c * secondStride]);
            if (runLength != 0 && x == runByte) {
                ++runLength;
                continue;
            }
            // On the first byte the length is still 0, so appendRun pushes nothing.
            XuUndoModifyStatus::appendRun(runs, runLength, runByte);
            runByte = x;
            runLength = 1;
        }
    }
    XuUndoModifyStatus::appendRun(runs, runLength, runByte);
    // A step may live through 200 groups: give back the growth slack.
    runs.shrink_to_fit();
    return runs;
}

void xorBytes(unsigned char *p, blitz::diffType stride, std::uint64_t count, unsigned char x)
{
    if (stride == 1) {
        for (std::uint64_t k = 0; k < count; ++k)
            p[k] ^= x;
        return;
    }
    for (std::uint64_t k = 0; k < count; ++k)
        p[k * stride] ^= x;
}

} // namespace

XuUndoModifyStatus::XuUndoModifyStatus(const ByteArray &newStatus, const ByteArray &target)
    : XuUndoModifyStatus(newStatus, target, target, XorRule::BothNonZero)
{
}

std::unique_ptr<XuUndoModifyStatus> XuUndoModifyStatus::fromBeforeAndAfter(const ByteArray &before,
                                                                           const ByteArray &after,
                                                                           const ByteArray &target)
{
    if (!sameDomain(before, after))
        throw std::invalid_argument("undo record: before and after cover different rectangles");
    return std::unique_ptr<XuUndoModifyStatus>(
        new XuUndoModifyStatus(before, after, target, XorRule::Verbatim));
}

XuUndoModifyStatus::XuUndoModifyStatus(const ByteArray &first, const ByteArray &second,
                                       const ByteArray &target, XorRule rule)
    : rect_(tessel::utility::domainOf(first))
{
    if (!liesInside(rect_, target) || !liesInside(rect_, second))
        throw std::invalid_argument("undo record: rectangle outside the status image");

    nymask::FaultInjection::noteAllocation();
    if (rule == XorRule::BothNonZero) {
        runs_ = encodeRuns(first, second, rect_, [](unsigned char n, unsigned char t) {
            // The XOR is kept only where both the new status and the target are non-zero. A zero
            // in either leaves that target byte unchanged.
            return static_cast<unsigned char>(n != 0 && t != 0 ? n ^ t : 0);
        });
    } else {
        runs_ = encodeRuns(first, second, rect_, [](unsigned char before, unsigned char after) {
            return static_cast<unsigned char>(before ^ after);
        });
    }
    if (!tessel::utility::isEmpty(rect_)) {
        ByteArray image = target;
        // target_ references the target's rectangle with the image's own indices, so the rect_
        // coordinates address it directly.
        target_.reference(tessel::utility::subarrayKeepingIndices(image, rect_));
    }
}

void XuUndoModifyStatus::appendRun(std::vector<std::uint32_t> &runs, std::uint64_t length,
                                   unsigned char xorByte)
{
    // A run longer than maxRunLength is split into several words that carry the same byte.
    // Example: a length of 5 with byte 0x03 packs as (5 << 8) | 3 = 0x503.
    while (length > 0) {
        const auto part = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, maxRunLength));
        runs.push_back((part << 8) | xorByte);
        length -= part;
    }
}

void XuUndoModifyStatus::undo(DirtyDomain &dirty)
{
    xorRunsIntoTarget(dirty);
}

void XuUndoModifyStatus::redo(DirtyDomain &dirty)
{
    xorRunsIntoTarget(dirty);
}

void XuUndoModifyStatus::xorRunsIntoTarget(DirtyDomain &dirty)
{
    if (tessel::utility::isEmpty(rect_))
        return;

    const int col0 = rect_.lbound(1);
    const int lastRow = rect_.ubound(0);
    const std::uint64_t width = static_cast<std::uint64_t>(rect_.ubound(1) - col0) + 1;
    const auto stride = target_.stride(1);
    int row = rect_.lbound(0);
    std::uint64_t col = 0; // offset from col0 within the current row
    for (const std::uint32_t word : runs_) {
        std::uint64_t remaining = word >> 8;
        const auto x = static_cast<unsigned char>(word & 0xFF);
        // Each run is applied piece by piece, no piece longer than the rest of the current row.
        // The row check stops writing once the last row is passed.
        while (remaining > 0 && row <= lastRow) {
            const std::uint64_t n = std::min(remaining, width - col);
            // A zero byte changes nothing, so only the position advances.
            if (x != 0)
                xorBytes(&target_(row, col0) + static_cast<blitz::diffType>(col) * stride, stride,
                         n, x);
            remaining -= n;
            col += n;
            if (col == width) {
                col = 0;
                ++row;
            }
        }
    }
    // The whole rectangle is marked dirty, including the stretches whose runs were zero.
    dirty.add(rect_);
}

} // namespace classification

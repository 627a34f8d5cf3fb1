#pragma once

#include "engine/classification/FloatPolyline.h"
#include "engine/interface/NyEngine.h"

#include <cstddef>
#include <vector>

namespace classification {

/// Owns an array of public outline records until it is handed to a session record.
///
/// Allocation rule, shared with the session that frees them: the array is allocated with new[]
/// (null when there are no records) and so is every record's point buffer (null until filled).
/// Move-only; not thread-safe.
class OutlineRecordArray
{
public:
    OutlineRecordArray() = default;
    /// `count` records, each with no points and reserved 0. std::length_error when count exceeds
    /// the int range, std::bad_alloc when memory runs out.
    explicit OutlineRecordArray(std::size_t count);
    ~OutlineRecordArray();
    OutlineRecordArray(OutlineRecordArray &&other) noexcept;
    OutlineRecordArray &operator=(OutlineRecordArray &&other) noexcept;
    OutlineRecordArray(const OutlineRecordArray &) = delete;
    OutlineRecordArray &operator=(const OutlineRecordArray &) = delete;

    NyOutline *data() const { return records_; }
    int count() const { return count_; }

    /// Gives the records to the caller: records := the array, count := its count, and this object
    /// becomes empty. The receiver frees them by freeRecords (or the same rule).
    void releaseInto(NyOutline *&records, int &count) noexcept;

    /// Frees every record's points and then the array; null is allowed.
    static void freeRecords(NyOutline *records, int count) noexcept;

private:
    NyOutline *records_ = nullptr;
    int count_ = 0;
};

/// Fills records[0 .. polylines.size() - 1], which the caller allocated: record i gets a new point
/// buffer of polylines[i].size() points, each stored as x then y (column then row), its count, and
/// reserved 0. On std::bad_alloc or std::length_error (a polyline longer than the int range) the
/// records filled so far keep their buffers, which the caller frees with the array.
void toOutlineRecords(const std::vector<FloatPolyline> &polylines, NyOutline *records);

} // namespace classification

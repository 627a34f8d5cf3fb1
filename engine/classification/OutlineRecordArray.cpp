/*
 * Holds new[]-allocated outline records and their point buffers until releaseInto passes them on.
 * The destructor, move assignment and the receiving session all free them through freeRecords.
 * Records start value-initialised with null points, so a partly filled array frees correctly.
 */
#include "engine/classification/OutlineRecordArray.h"

#include <climits>
#include <stdexcept>
#include <utility>

namespace classification {

namespace {

int checkedCount(std::size_t count)
{
    // Counts end up in int fields, so sizes above INT_MAX are refused instead of wrapping.
    if (count > std::size_t(INT_MAX))
        throw std::length_error("Too many outline points or records");
    return int(count);
}

} // namespace

OutlineRecordArray::OutlineRecordArray(std::size_t count)
{
    const int checked = checkedCount(count);
    // Zero records leave records_ null and count_ 0, which releaseInto hands on as a null array
    // with count 0.
    if (checked == 0)
        return;
    // The () value-initialises every record, so points stays null until filled and delete[] on it
    // does nothing.
    records_ = new NyOutline[count]();
    count_ = checked;
}

OutlineRecordArray::~OutlineRecordArray()
{
    freeRecords(records_, count_);
}

OutlineRecordArray::OutlineRecordArray(OutlineRecordArray &&other) noexcept
    : records_(std::exchange(other.records_, nullptr)), count_(std::exchange(other.count_, 0))
{
}

OutlineRecordArray &OutlineRecordArray::operator=(OutlineRecordArray &&other) noexcept
{
    if (this != &other) {
        // The records held so far are freed before taking over the other's, so assignment does not
        // leak them.
        freeRecords(records_, count_);
        records_ = std::exchange(other.records_, nullptr);
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

void OutlineRecordArray::releaseInto(NyOutline *&records, int &count) noexcept
{
    records = std::exchange(records_, nullptr);
    count = std::exchange(count_, 0);
}

void OutlineRecordArray::freeRecords(NyOutline *records, int count) noexcept
{
    if (!records)
        return;
    for (int i = 0; i < count; ++i)
        delete[] records[i].points;
    delete[] records;
}

void toOutlineRecords(const std::vector<FloatPolyline> &polylines, NyOutline *records)
{
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        const FloatPolyline &polyline = polylines[i];
        const int count = checkedCount(polyline.size());
        // Allocated before record i is written; if this throws, record i keeps its null points and
        // only earlier records own buffers.
        float *points = new float[2 * polyline.size()];
        for (std::size_t k = 0; k < polyline.size(); ++k) {
            points[2 * k] = polyline[k].col;
            points[2 * k + 1] = polyline[k].row;
        }
        // The third member is the reserved value, set to 0 for every record.
        records[i] = NyOutline {points, count, 0.0f};
    }
}

} // namespace classification

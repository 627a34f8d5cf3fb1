/*
 * Drives outline extraction for one analysis. Labels outside the domain are overwritten, the map's
 * boundaries are traced into contour records, and the records are smoothed into float polylines.
 * The polylines are then optionally thinned and then corner-rounded. buildOutlineRecords copies
 * the result into owned public records.
 */
#include "engine/classification/OutlineExtraction.h"

#include "engine/classification/ContourTracing.h"
#include "engine/classification/OutlineSmoothing.h"
#include "engine/classification/RegionRenumbering.h"

#include <cmath>

namespace classification {

using tessel::utility::IntArray;
using tessel::utility::Rect;

namespace {

// Compared with <=, so a tolerance of exactly 1.0 also gives no outlines.
constexpr float noRegionsTolerance = 1.0f; // at or below it the segmentation has no regions
constexpr int outsideLabel = -1;
constexpr int roundingPasses = 2;

// NaN and the infinities count as off, so a non-finite tuning value never reaches thinning or
// rounding.
bool isActive(float parameter)
{
    return std::isfinite(parameter) && parameter != 0.0f;
}

} // namespace

void extractOutlines(IntArray regionMap, const Rect &domain, const OutlineParameters &parameters,
                     float imageTol, std::vector<FloatPolyline> &outlines)
{
    outlines.clear();
    if (imageTol <= noRegionsTolerance)
        return;

    // The smoothing step drops every record carrying a -1 label, so this is what removes
    // boundaries against the outside.
    fillOutsideDomain(regionMap, domain, outsideLabel);

    std::vector<ContourRecord> records;
    traceContours(domain, regionMap, records);

    outlines.reserve(records.size());
    smoothContours(parameters.midPoints, records, outlines);
    // Swapping with an empty vector releases the records' storage before thinning and rounding
    // run; clear() would keep it.
    std::vector<ContourRecord>().swap(records);

    if (isActive(parameters.simplify))
        thinPolylines(outlines, parameters.simplify);
    if (isActive(parameters.smooth)) {
        for (int pass = 0; pass < roundingPasses; ++pass)
            roundPolylineCorners(outlines, parameters.smooth);
    }
}

OutlineRecordArray buildOutlineRecords(IntArray regionMap, const Rect &domain,
                                       const OutlineParameters &parameters, float imageTol)
{
    std::vector<FloatPolyline> outlines;
    extractOutlines(regionMap, domain, parameters, imageTol, outlines);
    // Allocated before any point buffer, so if filling throws, this array's destructor frees the
    // buffers already made.
    OutlineRecordArray records(outlines.size());
    toOutlineRecords(outlines, records.data());
    return records;
}

} // namespace classification

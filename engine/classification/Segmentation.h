#pragma once

#include "engine/classification/GradientBlocks.h"
#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"

#include <array>
#include <vector>

namespace classification {

template<int Levels, int Variant> class Segmentation;

/// The multi-level segmentation of one session's six-channel feature image.
///
/// Only the specialisation <6, 0> exists: one level per feature channel. It is an ordinary class
/// (a full specialisation), so its member functions live in plain source files, one per stage:
///   Segmentation.cpp            object, update() and the stage order
///   SegmentationHistograms.cpp  stage 1, per-cell channel histograms (items: channel and band)
///   SegmentationHills.cpp       stage 2, hills and valleys of every cell histogram
///   SegmentationGradient.cpp    stages 3 and 4, gradient image and edge-width map (workers:
///                               GradientUpdater; steps: GradientStage, EdgeWidthStage)
///   SegmentationLabels.cpp      stage 5, watershed labels
///
/// update() runs the five stages in order. Each stage keeps the parameters its present results were
/// computed with (the cached records) and recomputes only when one of its own parameters or the
/// output of an earlier stage changed. Any exception leaving update() marks every stage stale
/// (resetLevelStates) and is rethrown unchanged.
///
/// Threads: every member function runs on the thread of the analysis call. The histogram, hills and
/// gradient stages start worker threads and join them before they return. Readers use the results
/// after update() returned, on the same thread, never while update() runs. Not copyable.
template<> class Segmentation<6, 0>
{
public:
    static constexpr int kLevels = 6;
    /// Cached record 6 guards the edge-width and label stages.
    static constexpr int kCachedRecords = kLevels + 1;
    static constexpr int kUpdateRecord = kLevels;

    /// The analysis parameters. The default record (the values below) marks a stage that has never
    /// computed its results. Equality compares all fields; floats compare exactly.
    struct Parameters
    {
        int colourBits = -1; ///< histogram bins are at most 2^colourBits + 1 per cell
        float reserved2 = -1.0f; ///< not read by the segmentation
        float reserved3 = -1.0f; ///< not read by the segmentation
        float featureTol = -1.0f; ///< hysteresis ratio of histogram valleys (1 to 2)
        float imageTol = -1.0f; ///< flooding tolerance (1 to 4); 1 or less: no labels
        float focus = -1.0f; ///< not used by the stages of this object
        float reserved7 = -1.0f; ///< always copied as 0
        int interpolation = -1; ///< 0 range, 1 range fast, 2 median, 3 median fast
        int resolution = -1; ///< cell side in pixels, at least 1
        int overlap = -1; ///< histograms are summed over (2 * overlap + 1)^2 cells
        int histogramMode = -1; ///< always copied as 4
        int inFocusEdgeWidth = -1; ///< edge width in pixels of an in-focus edge
        int blendMode = 0; ///< mask generation setting carried along, never read here
        int fgSampling = 1; ///< mask generation setting carried along, never read here
        int bgSampling = 1; ///< mask generation setting carried along, never read here

        bool operator==(const Parameters &other) const;
        bool operator!=(const Parameters &other) const { return !(*this == other); }
    };

    /// One channel's value histogram in one cell.
    ///
    /// bins is indexed by bin number from (min >> shift) to (max >> shift); bin b covers the values
    /// b * 2^shift .. (b + 1) * 2^shift - 1. Copies are deep (a Blitz array alone would share).
    /// The bins may be a slice of a block that other histograms share; each histogram's slice is
    /// its own, so writing its bins never changes another histogram.
    struct Histogram1D
    {
        blitz::Array<int, 1> bins;
        int shift = 0;
        int min = 0;
        int max = 0;
        int firstHill = 0; ///< first hill of this histogram in its channel's hill list
        int endHill = 0; ///< one past its last hill
        int bestValley = -1; ///< hill list index of the most salient valley; -1 with one hill

        /// Range [0, 0], shift 0, one bin holding 0.
        Histogram1D();
        Histogram1D(const Histogram1D &other);
        Histogram1D &operator=(const Histogram1D &other);

        /// Stores min and max and chooses shift so that there are at most 2^bits + 1 bins:
        /// shift = max(logb(max(max - min, 1)) - bits + 1, minShift). Resizes bins to the new bin
        /// range; their contents are undefined until the caller fills them.
        /// Needs min <= max, bits >= 0 and 0 <= minShift <= 30 (std::invalid_argument otherwise).
        void setRange(int min, int max, int bits, int minShift);

        int firstBin() const { return min >> shift; }
        int lastBin() const { return max >> shift; }
    };

    /// One hill of one cell histogram (filled by the hills stage).
    ///
    /// A histogram's hills lie left to right: peak < valley < next hill's peak. The valley is the
    /// boundary to the next hill; the last hill has none (kNoValley, count 0), so a walk along the
    /// hills for the first valley at or above a bin always stops at the last hill at the latest.
    struct Hill
    {
        static constexpr int kNoValley = 256; ///< above every bin number of a byte histogram

        int peak = 0; ///< bin number of the highest bin (the first one on ties)
        int peakCount = 0; ///< the histogram's value at peak
        int lowerPeak = 0; ///< lower of the two dominant peak counts around the valley
        int peakDistance = 0; ///< right dominant peak minus left dominant peak, in bins
        int valleyCount = 0; ///< the histogram's value at valley, 0 without valley
        int valley = -1; ///< lowest bin before the next hill's peak; kNoValley on the last hill
        const Histogram1D *histogram = nullptr;

        /// True when this valley's saliency lowerPeak / valleyCount exceeds other's. Compared
        /// exactly (no rounding), with a valleyCount of 0 as infinite: two infinite ones tie.
        /// Needs counts of 0 or more.
        bool moreSalientThan(const Hill &other) const;
    };

    using CellHistograms = tessel::utility::Vec<Histogram1D, kLevels>;
    using CellHistogramArray = blitz::Array<CellHistograms, 2>;

    /// The five stages, in the order update() runs them.
    enum class Stage { Histograms, Hills, Gradient, EdgeWidth, Labels };
    static constexpr int kStageCount = 5;

    /// result becomes the sum of a and b over the union of their ranges, re-binned to the shift
    /// that setRange(union, bits, minShift) gives. result must be neither a nor b.
    static void mergeHistograms(Histogram1D &result, const Histogram1D &a, const Histogram1D &b,
                                int bits, int minShift);

    /// Appends the hills of one histogram to `hills`, left to right, by a hysteresis walk: a valley
    /// opens where the histogram falls below 1/ratio of the current peak and becomes a boundary
    /// between two hills once the histogram rises above ratio times the valley's lowest value.
    /// Ties never open or close a valley while ratio >= 1. The appended hills are complete but for
    /// the valley ranking: peak, peakCount, valley and valleyCount (kNoValley and 0 on the last
    /// hill), and histogram = &histogram, which must outlive them.
    /// Needs bins numbered within 0 .. 255 holding counts of 0 or more, and a positive finite
    /// ratio; throws std::invalid_argument otherwise, before appending anything.
    static void findHills(const Histogram1D &histogram, std::vector<Hill> &hills, float ratio);

    /// Ranks the valleys of the histogram's hills hills[firstHill .. endHill - 1] (as appended by
    /// findHills): every hill but the last gets lowerPeak and peakDistance from the dominant peaks
    /// on either side of its valley, and the histogram's bestValley becomes the list index of the
    /// hill whose valley has the greatest saliency lowerPeak / valleyCount (the first on ties), or
    /// -1 when the histogram has fewer than two hills. Throws std::invalid_argument when the hill
    /// range does not lie within the list.
    static void rankValleys(Histogram1D &histogram, std::vector<Hill> &hills);

    /// Parameters and cached records at the default, all level flags 1, all arrays empty.
    Segmentation();
    Segmentation(const Segmentation &) = delete;
    Segmentation &operator=(const Segmentation &) = delete;
    ~Segmentation();

    /// Shares the given feature image (no copy), stores its domain and marks every stage stale.
    void setInput(tessel::utility::Pixel6Array features);
    /// Drops this object's reference to the feature image (the domain stays); update() refuses to
    /// run until setInput() gives a new one.
    void releaseInput();
    const tessel::utility::Rect &domain() const { return domain_; }
    /// Every cached record becomes the default record, so the next update() recomputes everything.
    void resetLevelStates();

    /// Runs the five stages on the scope's range from its present position. Returns true when any
    /// stage recomputed. Throws whatever a stage throws (NyExCancel, the worker-failure C string,
    /// std::bad_alloc, std::invalid_argument for unusable parameters, std::logic_error without a
    /// feature image) after resetLevelStates().
    bool update(tessel::utility::ProgressScope scope);

    /// The parameters of the next update; the session state writes them before each analysis.
    Parameters &parameters() { return parameters_; }
    const Parameters &parameters() const { return parameters_; }
    /// Record 0..5: parameters of channel i's histograms and hills; record 6: of the last update.
    const Parameters &cachedParameters(int record) const { return cached_.at(record); }
    /// One flag per level, set at construction and never cleared: every analysis runs update().
    const std::array<unsigned char, kLevels> &levelFlags() const { return levelFlags_; }
    /// How often each stage has recomputed since construction (a diagnostic for the driver).
    int stageRunCount(Stage stage) const { return stageRuns_[static_cast<int>(stage)]; }

    // Results, valid after update() returned.
    const tessel::utility::Pixel6Array &featureImage() const { return features_; }
    /// Over the cell grid: the domain with every bound divided by the resolution (toward zero).
    const CellHistogramArray &cellHistograms() const { return cellHistograms_; }
    /// Channel k's hills: element 0 is the null hill (peak 0, no valley, counts 0, pointing to the
    /// null histogram), then the hills of every cell histogram of channel k, cell by cell in array
    /// order. Indices into it stay valid until the channel's hills are next recomputed.
    const std::vector<Hill> &hillList(int channel) const { return hillLists_.at(channel); }
    const Histogram1D &nullHistogram() const { return nullHistogram_; }
    /// Three bytes per pixel over the domain grown by two pixels: peak term, valley term, edge
    /// width in pixels.
    const tessel::utility::Pixel3Array &gradientImage() const { return gradientImage_; }
    /// The gradient image's pixels over the domain (shared, indices kept).
    const tessel::utility::Pixel3Array &gradientView() const { return gradientView_; }
    /// Component 2 of the gradient view as one byte per pixel over the domain.
    const tessel::utility::ByteArray &edgeWidthMap() const { return edgeWidthMap_; }
    /// Factor from the gradient stage's float costs to gradient bytes.
    float byteScale() const { return byteScale_; }
    /// One label per pixel over the domain grown by two pixels (see WatershedLabels): 0 outside
    /// the domain, regions 1 .. labelCount() - 1 inside; empty without labels. Region evaluation
    /// rewrites it.
    tessel::utility::IntArray &watershedLabels() { return watershedLabels_; }
    const tessel::utility::IntArray &watershedLabels() const { return watershedLabels_; }
    /// View of the watershed labels over the domain (empty without labels); region evaluation
    /// writes region numbers.
    tessel::utility::IntArray &fineLabels() { return fineLabels_; }
    const tessel::utility::IntArray &fineLabels() const { return fineLabels_; }
    /// Labels handed out by the flooding (-1 when there are none); region evaluation replaces it
    /// by the region count.
    int labelCount() const { return labelCount_; }
    void setLabelCount(int count) { labelCount_ = count; }

private:
    // Stage 1 (SegmentationHistograms.cpp).
    /// Recomputes the histograms of every channel that is not current, on the worker pool; false
    /// when all were current. Reports 1/6 .. 6/6 of the stage as the work of each channel (current
    /// or not) is first handed out, then 1 once all work has finished (may throw NyExCancel).
    bool updateHistograms(tessel::utility::ProgressScope scope);

    // Stage 2 (SegmentationHills.cpp).
    /// Rebuilds the hill lists of the channels whose hills are stale, one channel per worker;
    /// reports each rebuilt channel's steps once all are done.
    bool watershedFirstAll(bool changed, tessel::utility::ProgressScope scope);
    /// Runs on a worker: writes only channel's hill list and its histograms' hill indices.
    void rebuildHillList(int channel);
    Hill nullHill() const;

    // Stages 3 and 4 (SegmentationGradient.cpp).
    bool updateGradient(bool changed, tessel::utility::ProgressScope scope);
    void prepareGradientImage();
    void computeGradient(tessel::utility::ProgressScope scope);
    bool updateEdgeWidth(bool changed, tessel::utility::ProgressScope scope);
    void computeEdgeWidth(tessel::utility::ProgressScope scope);

    // Stage 5 (SegmentationLabels.cpp).
    bool updateLabels(bool changed, tessel::utility::ProgressScope scope);
    void floodLabels(tessel::utility::ProgressScope scope);

    /// Counts a stage that recomputed and passes its result on.
    bool counted(Stage stage, bool recomputed);

    Parameters parameters_;
    std::array<Parameters, kCachedRecords> cached_;
    std::array<unsigned char, kLevels> levelFlags_;
    tessel::utility::Pixel6Array features_;
    tessel::utility::Rect domain_;
    CellHistogramArray cellHistograms_;
    tessel::utility::ByteArray edgeWidthMap_;
    tessel::utility::Pixel3Array gradientImage_;
    tessel::utility::Pixel3Array gradientView_;
    int labelCount_ = -1;
    std::array<std::vector<Hill>, kLevels> hillLists_;
    tessel::utility::IntArray watershedLabels_;
    tessel::utility::IntArray fineLabels_;
    Histogram1D nullHistogram_;
    float byteScale_ = 1.0f;
    /// Hands out the gradient stage's rows; the pool provides mutex and flags.
    GradientBlocks gradientWork_;
    std::array<int, kStageCount> stageRuns_ {};
};

} // namespace classification

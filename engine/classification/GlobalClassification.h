#pragma once

#include "engine/interface/ArrayUtility.h"
#include "engine/interface/ProgressScope.h"
#include "engine/watershed/LabelTable.h"
#include "engine/watershed/LevelMap.h"

#include <array>

namespace classification {

/// Colour classes of a feature image with `Channels` components of type `Component`, labelled
/// with `Label`. Only the six-byte feature image of the analysis is supported.
template<class Component, int Channels, class Label> class GlobalClassification;

/// The colour classification of the six-channel feature image at seven levels of coarseness.
///
/// At level L a pixel's key is each of its six bytes shifted right by L bits, so level 0 holds
/// the finest classes and every further level merges keys that agree in one more high bit per
/// channel. classify() counts the keys of every level in a sparse histogram (only occupied cells
/// exist) and floods each histogram with the cell watershed (Watershed::floodCells), so every
/// cell takes the label of the histogram hill it belongs to. partition() then labels every pixel
/// with the class of its cell at a chosen level.
///
/// Labels come from one LabelTable per level. The tables are made with the object and never reset:
/// a classification of a new feature image continues the numbering of the previous one. The
/// partition count of a level is its table's next value, and every label of the level is below
/// it.
///
/// Histograms are built in a fixed order (pixels in storage order, coarser levels from the cells
/// of the finer one in map order), and each level is flooded on its own map and table, so labels
/// never depend on the number of worker threads, on timing, or on addresses.
///
/// Threads: call every member from one thread (the analysis thread). classify() floods the
/// levels and partition() labels bands of rows on a worker pool; each joins it before it returns
/// or throws.
template<> class GlobalClassification<unsigned char, 6, int>
{
public:
    /// Levels 0 .. kLevelCount - 1.
    static constexpr int kLevelCount = 7;
    /// The partition count of a level that has not been classified since the last reset.
    static constexpr int kUnset = -1;
    /// The label partition() writes for a pixel whose cell has not been flooded.
    static constexpr int kNoClass = -1;

    /// The worker functor of the flooding pool: floods one level per call.
    template<int Levels> class Watershedder;

    /// No feature image yet; every partition count unset; every label table at 0.
    GlobalClassification();

    /// Takes `features` (sharing its storage; the classification never writes to it), empties
    /// every level's histogram and unsets every partition count. Call after each new feature
    /// image.
    void reset(const tessel::utility::Pixel6Array &features);

    /// Builds the seven histograms and floods them, unless every partition count is already set;
    /// then it returns at once without reporting.
    ///
    /// Progress: the histograms take the first 20 % of the scope's range (the level-0 count
    /// reports from the worker pool's dispenser, under its mutex, in row order; the coarser
    /// levels from this thread), the floods the rest (not reported). A classification that was
    /// interrupted (cancel, failure) is started again from the feature image.
    ///
    /// Throws NyExCancel from a progress report (the counts stay unset), std::bad_alloc when a
    /// histogram cannot grow, the C string WorkerPool::failureMessage when a flood fails on a
    /// worker (the levels not flooded stay unset), std::length_error when the image holds more
    /// pixels than a cell can count.
    void classify(tessel::utility::ProgressScope scope);

    /// Writes the class of every pixel at `level` (0 .. 6) into `labels` and returns the
    /// partition count of that level.
    ///
    /// `labels` must cover the feature image's domain (same indices); only that domain is
    /// written. Before a classification the count is kUnset and pixels receive kNoClass. Bands of
    /// rows are labelled on the worker pool (joined before return). Reports at the start of every
    /// 1024th row, in row order, as the band holding that row is handed out. Throws
    /// std::out_of_range for another level, std::invalid_argument when `labels` does not cover the
    /// domain (nothing is written then), NyExCancel from a progress report (the bands handed out
    /// before it are written), the C string WorkerPool::failureMessage when a worker fails.
    int partition(int level, tessel::utility::IntArray &labels,
                  tessel::utility::ProgressScope scope) const;

    /// The number of labels made at `level` by the last flood of it, or kUnset. Throws
    /// std::out_of_range for a level outside 0 .. 6.
    int partitionCount(int level) const;
    /// True when every level has been classified since the last reset.
    bool isClassified() const;

    /// The histogram of `level`: the occupied cells with their counts and labels. Throws
    /// std::out_of_range for a level outside 0 .. 6.
    const LevelMap &levelMap(int level) const;
    /// The label source of `level`. Throws std::out_of_range for a level outside 0 .. 6.
    const LabelTable &labelTable(int level) const;
    /// The feature image given to the last reset (empty before).
    const tessel::utility::Pixel6Array &features() const { return features_; }

private:
    void buildHistograms(tessel::utility::ProgressScope scope);
    void floodLevels();
    // The dispenser of the flooding pool: levels 6, 5, ..., 0, then nothing. Runs under the
    // pool's mutex.
    bool takeLevel(int &level);

    int nextLevel_ = kUnset; ///< the next level to flood; guarded by the pool's mutex
    tessel::utility::Pixel6Array features_;
    std::array<LevelMap, kLevelCount> levelMaps_;
    std::array<int, kLevelCount> partitionCounts_;
    std::array<LabelTable, kLevelCount> labelTables_;
};

} // namespace classification

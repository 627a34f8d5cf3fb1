/*
 * Builds a session's registry of tuning variables. Each variable is constructed with its range,
 * registered under a name, and mirrored by a NyVariable record whose name and text pointers refer
 * to strings held in the entries. Defaults are stored and snapshotted at construction. Host
 * changes arrive through setByName and applyAnalysisParameters, and refreshRecords rewrites each
 * record's value and text. snapshotAll and restoreAll save and bring back the normalised values of
 * all variables together.
 */
#include "engine/interface/Variables.h"

#include <algorithm>
#include <cmath>

namespace nymask {

namespace {

// Ranges of the variables whose values the host sets.
constexpr double imageTolLowest = 1.0;
constexpr double imageTolHighest = 4.0;
constexpr int edgeWidthLowest = 1;
constexpr int edgeWidthHighest = 32;
constexpr int edgeContrastHighest = 2;
constexpr int textureFilterHighest = 2;

// Defaults.
constexpr int defaultImageSide = 1024;
constexpr double defaultImageTolNormalised = 0.51;
// The default edge width grows with the image: one pixel per 2^8.5 pixels of its larger side.
constexpr double edgeWidthPerImageSideLog2 = 8.5;
constexpr double defaultEdgeWidthLowest = 2.0;

// The records promise [0, 1]; a NaN (a logarithmic variable at 0 or below) reads as 0.
double clampUnit(double x)
{
    // std::clamp would hand a NaN back unchanged, because both of its comparisons are false, so
    // the NaN is caught first.
    if (std::isnan(x))
        return 0.0;
    return std::clamp(x, 0.0, 1.0);
}

unsigned char toByte(int value)
{
    // Saturates rather than wraps: 300 becomes 255 and -1 becomes 0.
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

} // namespace

Variables::Variables()
    : imageTol_(imageTolLowest, imageTolHighest),
      inFocusEdgeWidth_(edgeWidthLowest, edgeWidthHighest),
      edgeContrast_(0, edgeContrastHighest, {{0, "low"}, {1, "medium"}, {2, "high"}}),
      textureFilter_(0, textureFilterHighest, {{0, "fine"}, {1, "medium"}, {2, "coarse"}}),
      interpolation_(0, 3, {{0, "range"}, {1, "range fast"}, {2, "median"}, {3, "median fast"}}),
      resolution_(1.0, 4.0 * std::sqrt(2.0)), texture_(0.9, 8.0), colourBits_(0, 8),
      maxBits_(0, 11), featureTol_(1.0, 2.0), focus_(0.0f, 4.0f), overlap_(0, 3),
      texturePercent_(0.0f, 0.5f), bSmooth_(0, 100), bCareful_(0, 50), bGreedy_(0, 50),
      vMdPt_(0, 10), vSmplf_(0.0f, 2.0f), vSmth_(0.0f, 2.0f),
      blendMode_(0, 2, {{0, "octaves"}, {1, "membrane"}, {2, "bp"}}),
      fgSampling_(0, 1, {{0, "global"}, {1, "both"}}),
      bgSampling_(0, 1, {{0, "global"}, {1, "both"}})
{
    // The entries must not move once a record points at their strings.
    entries_.reserve(VariableCount);
    // The order of these calls fixes each variable's index, which must match the VariableId
    // enumeration that callers use to index records.
    registerVariable("imageTol", imageTol_);
    registerVariable("inFocusEdgeWidth", inFocusEdgeWidth_);
    registerVariable("edgeContrast", edgeContrast_);
    registerVariable("textureFilter", textureFilter_);
    registerVariable("interpolation", interpolation_);
    registerVariable("#resolution", resolution_);
    registerVariable("#texture", texture_);
    registerVariable("#colourBits", colourBits_);
    registerVariable("#maxBits", maxBits_);
    registerVariable("featureTol", featureTol_);
    registerVariable("focus", focus_);
    registerVariable("overlap", overlap_);
    registerVariable("t%", texturePercent_);
    registerVariable("b-smooth", bSmooth_);
    registerVariable("b-careful", bCareful_);
    registerVariable("b-greedy", bGreedy_);
    registerVariable("v-mdPt", vMdPt_);
    registerVariable("v-smplf", vSmplf_);
    registerVariable("v-smth", vSmth_);
    registerVariable("BlendMode", blendMode_);
    registerVariable("fg sampling", fgSampling_);
    registerVariable("bg sampling", bgSampling_);

    // The records are filled only after every entry exists, so the c_str pointers refer to strings
    // that the reserved vector will not move.
    records_.resize(entries_.size(), NyVariable {0.0f, nullptr, nullptr});
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        records_[i].name = entries_[i].name.c_str();
        records_[i].text = entries_[i].text.c_str();
    }

    setDefaults(defaultImageSide);
    snapshotAll();
}

Variables::~Variables() = default;

void Variables::registerVariable(const char *name, VariableBase &variable)
{
    // The index is taken before the push, so it equals the entry's position. A repeated name would
    // overwrite the map entry and leave the earlier entry reachable only by index.
    const int index = static_cast<int>(entries_.size());
    entries_.push_back(Entry {&variable, name, std::string(), 0.0});
    indexByName_[name] = index;
    // Setting the owner is what lets derived variables such as #resolution call registry() without
    // throwing.
    variable.setOwner(this);
}

void Variables::setDefaults(int n)
{
    setByName("imageTol", defaultImageTolNormalised);
    // Example: a 1024-pixel side gives 1024 / 362.04 ≈ 2.83, which stays inside [2, 32]. A
    // 256-pixel side gives about 0.71, which is raised to 2.
    const double edgeWidth = n / std::pow(2.0, edgeWidthPerImageSideLog2);
    // The width is stored as a float, and get truncates it to int, so 2.83 reads as 2.
    inFocusEdgeWidth_.setValue(static_cast<float>(
        std::clamp(edgeWidth, defaultEdgeWidthLowest, static_cast<double>(edgeWidthHighest))));
    edgeContrast_.setValue(1);
    textureFilter_.setValue(1);
    interpolation_.setValue(0);
    resolution_.setValue(1.0f);
    texture_.setValue(1.0f);
    colourBits_.setValue(4);
    maxBits_.setValue(7);
    featureTol_.setValue(1.05f);
    focus_.setValue(0.0f);
    overlap_.setValue(1);
    texturePercent_.setValue(static_cast<float>(1.0 / 6.0));
    bSmooth_.setValue(5);
    bCareful_.setValue(16);
    bGreedy_.setValue(8);
    vMdPt_.setValue(5);
    vSmplf_.setValue(0.6f);
    vSmth_.setValue(0.4f);
    blendMode_.setValue(2);
    fgSampling_.setValue(1);
    bgSampling_.setValue(1);
}

void Variables::setByName(const std::string &name, double x)
{
    const int index = indexOf(name);
    // indexOf throws before either write, so an unknown name leaves both the record and the
    // variable untouched.
    records_[index].normalised = tessel::utility::narrowToFloat(x);
    entries_[index].variable->setNormalised(x);
}

void Variables::snapshotAll()
{
    for (Entry &entry : entries_) {
        // The clamped value is saved. A stored value outside the range is therefore restored as
        // the nearest range end, and a NaN is restored as the lowest.
        entry.savedNormalised = clampUnit(entry.variable->normalised());
        entry.variable->snapshot();
    }
}

void Variables::restoreAll()
{
    // Only the values are restored. Each variable's own snapshot is kept, so changed() still
    // compares against the last snapshotAll.
    for (Entry &entry : entries_)
        entry.variable->setNormalised(entry.savedNormalised);
}

void Variables::refreshRecords()
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry &entry = entries_[i];
        records_[i].normalised = static_cast<float>(clampUnit(entry.variable->normalised()));
        entry.text = entry.variable->toString();
        if (entry.variable->changed())
            entry.text += "*";
        // The pointer is read again after the assignment, because the new text may have
        // reallocated the string's buffer.
        records_[i].text = entry.text.c_str();
    }
}

NyAnalysisParameters Variables::publishedParameters() const
{
    NyAnalysisParameters published {};
    // Example: a stored imageTol of 2 normalises to ln 2 / ln 4 = 0.5 and is published as a
    // tolerance of 0.5.
    published.tolerance = tessel::utility::narrowToFloat(1.0 - imageTol_.normalised());
    published.edgeWidth = inFocusEdgeWidth();
    published.edgeContrast = toByte(edgeContrast());
    published.textureFilter = toByte(textureFilter());
    return published;
}

std::optional<NyAnalysisParameters>
Variables::applyAnalysisParameters(const NyAnalysisParameters &requested)
{
    // Refuse before touching anything, so that a refused call leaves every variable as it was.
    if (std::isnan(requested.tolerance))
        return std::nullopt;

    // Out-of-range values would reach the derived variables: an edge width of 2^32 - 1 or a
    // texture filter of 255 make their power-of-two products meaningless.
    NyAnalysisParameters applied {};
    applied.tolerance = std::clamp(requested.tolerance, 0.0f, 1.0f);
    applied.edgeWidth = std::clamp(requested.edgeWidth, edgeWidthLowest, edgeWidthHighest);
    // Only an upper bound is needed for an unsigned byte, so a requested 255 becomes 2.
    applied.edgeContrast
        = std::min(requested.edgeContrast, static_cast<unsigned char>(edgeContrastHighest));
    applied.textureFilter
        = std::min(requested.textureFilter, static_cast<unsigned char>(textureFilterHighest));

    // Example: a tolerance of 0.25 sets imageTol to normalised 0.75, which is e^(0.75 ln 4) ≈
    // 2.83.
    setByName("imageTol", 1.0f - applied.tolerance);
    inFocusEdgeWidth_.setValue(static_cast<float>(applied.edgeWidth));
    edgeContrast_.setValue(applied.edgeContrast);
    textureFilter_.setValue(applied.textureFilter);
    // No snapshot is taken here, so the new values show as changed against the last snapshotAll.
    refreshRecords();
    return applied;
}

VariableBase &Variables::variable(int index)
{
    // A negative index converts to a huge size_t, so at() rejects it the same way as one that is
    // too large.
    return *entries_.at(static_cast<std::size_t>(index)).variable;
}

const VariableBase &Variables::variable(int index) const
{
    return *entries_.at(static_cast<std::size_t>(index)).variable;
}

VariableBase &Variables::variable(const std::string &name)
{
    return *entries_[indexOf(name)].variable;
}

int Variables::indexOf(const std::string &name) const
{
    const auto found = indexByName_.find(name);
    if (found == indexByName_.end())
        throw VariableNotFound();
    return found->second;
}

const std::string &Variables::name(int index) const
{
    return entries_.at(static_cast<std::size_t>(index)).name;
}

} // namespace nymask

#include "engine/interface/AutoBlend.h"

#include "engine/interface/FaultInjection.h"
#include "engine/interface/NumericConversion.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/SessionState.h"
#include "engine/interface/StatusEdit.h"
#include "engine/watershed/Watershed.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace classification {

using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::IntArray;
using tessel::utility::Pixel3;
using tessel::utility::Pixel3Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

namespace {

constexpr unsigned char barrierFlags = NyStatusForcedEdge | NyStatusProtected;

constexpr int barrier = 0;
constexpr int unlabelled = -1;
constexpr int noSeed = INT_MIN; // a seed kind without pixels has no label

constexpr int valleyTerm = 1;
constexpr float bandHalf = 0.5f;
constexpr float bandRounding = 0.49f;

/// What a pixel of the work box is before the flood, decided by its status alone.
enum class SeedKind : unsigned char {
    Barrier, ///< never flooded
    Target, ///< the stroke's class: the stroke itself or an older mark
    Other, ///< the other class
    Open ///< flooded
};

using StatusTable = std::array<bool, 256>;

template<class Test> StatusTable tableOf(Test test)
{
    StatusTable table {};
    for (int s = 0; s < 256; ++s)
        table[s] = test(static_cast<unsigned char>(s));
    return table;
}

/// The bands of the stroke's class go everywhere the band set admits; blend between older marks
/// and the other class only onto pixels the stroke changed.
enum class BandReach { Admitted, StrokeChanged };

Rect grown(const Rect &r, int by)
{
    return Rect(r.lbound() - by, r.ubound() + by);
}

bool sameRect(const Rect &a, const Rect &b)
{
    return a.lbound(0) == b.lbound(0) && a.lbound(1) == b.lbound(1) && a.ubound(0) == b.ubound(0)
        && a.ubound(1) == b.ubound(1);
}

bool contains(const Rect &r, const Index2 &p)
{
    return p(0) >= r.lbound(0) && p(0) <= r.ubound(0) && p(1) >= r.lbound(1) && p(1) <= r.ubound(1);
}

/// One run of the marking: the work box, its label image and flood, and the selection it edits.
class Marking
{
public:
    Marking(SessionState &state, ByteArray &status, const BlendMaps &maps, float blendWidth,
            const Rect &work);

    /// Labels barriers and seeds and queues the seeds' neighbours; false without a stroke pixel.
    bool labelSeeds();
    void flood(ProgressScope scope);
    /// The stroke takes over the open pixels that the flood gave to its basin and that touch no
    /// other basin, barrier or the work box's edge through such pixels.
    void takeEnclosedHoles();
    void drawBands();

private:
    static Pixel3Array levelsOver(const Rect &framed, const Pixel3Array &gradient);
    static IntArray labelsLike(const Pixel3Array &levels);
    static int floodOffset(const BlendMaps &maps);

    SeedKind kindOf(unsigned char status) const;
    blitz::Array<int, 1> labelRow(int row) { return labels_(row, blitz::Range::all()); }
    int seedLabel(int &label);
    unsigned char level(const Index2 &p) const { return levels_(p)(valleyTerm); }
    bool addedByFlood(const Index2 &p) const;
    void drawBandsAgainst(int from, int against, unsigned char value, BandReach reach);
    void drawBand(const Index2 &centre, unsigned char value, BandReach reach);
    float bandRadius(const Index2 &centre) const;

    SessionState &state_;
    ByteArray &status_;
    const BlendMaps &maps_;
    const SelectionParameters &p_;
    float blendWidth_;
    Rect work_;
    unsigned char to_;
    int widest_; // a band square wider than the work box reaches nothing more
    StatusTable targetStatus_; // the status has the stroke's class
    StatusTable otherStatus_; // the status has the other class and the stroke may change it
    StatusTable sourceStatus_; // the stroke may change the status
    StatusTable bandWritable_; // a band may write the status
    std::array<SeedKind, 256> kinds_ {}; // what each status is before the flood
    Pixel3Array levels_;
    IntArray labels_;
    Watershed::ImageFloodState floodState_;
    int stroke_ = noSeed;
    int older_ = noSeed;
    int other_ = noSeed;
};

Marking::Marking(SessionState &state, ByteArray &status, const BlendMaps &maps, float blendWidth,
                 const Rect &work)
    : state_(state), status_(status), maps_(maps), p_(state.selection), blendWidth_(blendWidth),
      work_(work), to_(static_cast<unsigned char>(p_.target)),
      widest_(std::max(work.ubound(0) - work.lbound(0), work.ubound(1) - work.lbound(1))),
      levels_(levelsOver(grown(work, 1), maps.gradient)), labels_(labelsLike(levels_)),
      floodState_(levels_, labels_, floodOffset(maps))
{
    const auto other
        = static_cast<unsigned char>(to_ == NyStatusKeep ? NyStatusDelete : NyStatusKeep);
    const auto source = p_.source;
    const auto bandSet = static_cast<unsigned char>(source | other | to_ | NyStatusBlend);
    targetStatus_ = tableOf([&](unsigned char s) { return matchesStatus(s, to_, p_.targetMask); });
    otherStatus_ = tableOf([&](unsigned char s) { return matchesStatus(s, other, p_.sourceMask); });
    sourceStatus_
        = tableOf([&](unsigned char s) { return matchesStatus(s, source, p_.sourceMask); });
    bandWritable_
        = tableOf([&](unsigned char s) { return matchesStatus(s, bandSet, p_.sourceMask); });
    for (int s = 0; s < 256; ++s)
        kinds_[s] = kindOf(static_cast<unsigned char>(s));
}

/// The flood levels over the framed work box: a copy of the gradient pixels (the flood needs the
/// label image's own geometry), 0 where the gradient image does not reach.
Pixel3Array Marking::levelsOver(const Rect &framed, const Pixel3Array &gradient)
{
    nymask::FaultInjection::noteAllocation();
    Pixel3Array levels(tessel::utility::plusOneExpr(framed));
    levels.reindexSelf(framed.lbound());
    Rect known = framed;
    const bool covered = gradient.size() != 0
        && tessel::utility::intersectWith(known, tessel::utility::domainOf(gradient));
    if (!covered || !sameRect(known, framed))
        levels = Pixel3(0, 0, 0);
    if (!covered)
        return levels;
    const int first = known.lbound(1);
    const int width = known.ubound(1) - first + 1;
    const auto step = gradient.stride(1);
    for (int r = known.lbound(0); r <= known.ubound(0); ++r) {
        const Pixel3 *from = &gradient(r, first);
        Pixel3 *to = &levels(r, first);
        for (int i = 0; i < width; ++i)
            to[i] = from[i * step];
    }
    return levels;
}

/// A label image of the level image's domain and memory layout, as the flood grid needs.
IntArray Marking::labelsLike(const Pixel3Array &levels)
{
    nymask::FaultInjection::noteAllocation();
    IntArray labels(levels.shape());
    labels.reindexSelf(levels.lbound());
    return labels;
}

/// T = trunc(ln(max(imageTol, 2)) * byteScale), the offset the flood adds to the level of every
/// pixel it enters: a basin passes dips of up to T gradient bytes without its bottleneck falling,
/// the tolerance turned into gradient bytes.
int Marking::floodOffset(const BlendMaps &maps)
{
    const double tolerance
        = std::fmax(static_cast<double>(maps.imageTol), double(AutoBlend::lowestFloodTolerance));
    return tessel::utility::truncateToInt(std::log(tolerance) * maps.byteScale);
}

SeedKind Marking::kindOf(unsigned char status) const
{
    if (status & barrierFlags)
        return SeedKind::Barrier;
    if (targetStatus_[status])
        return SeedKind::Target;
    if (otherStatus_[status])
        return SeedKind::Other;
    return sourceStatus_[status] ? SeedKind::Open : SeedKind::Barrier;
}

/// The label of a seed kind, taken from the flood's label source at its first pixel.
int Marking::seedLabel(int &label)
{
    if (label == noSeed)
        label = floodState_.contacts().newLabel();
    return label;
}

bool Marking::labelSeeds()
{
    // The flood never leaves the work box: the frame around it is a barrier, and the barrier
    // label is the first one handed out.
    floodState_.contacts().newLabel(); // label 0, the barrier's
    const Rect framed = grown(work_, 1);
    labelRow(framed.lbound(0)) = barrier;
    labelRow(framed.ubound(0)) = barrier;

    const int first = work_.lbound(1);
    const int width = work_.ubound(1) - first + 1;
    for (int r = work_.lbound(0); r <= work_.ubound(0); ++r) {
        labels_(r, first - 1) = barrier;
        labels_(r, first + width) = barrier;
        const unsigned char *statuses = &status_(r, first);
        const unsigned char *selected = &state_.selectionArray(r, first);
        int *labels = &labels_(r, first);
        const auto statusStep = status_.stride(1);
        const auto selectedStep = state_.selectionArray.stride(1);
        for (int i = 0; i < width; ++i) {
            switch (kinds_[statuses[i * statusStep]]) {
            case SeedKind::Barrier:
                labels[i] = barrier;
                break;
            case SeedKind::Target:
                labels[i] = targetStatus_[selected[i * selectedStep]] ? seedLabel(stroke_)
                                                                      : seedLabel(older_);
                break;
            case SeedKind::Other:
                labels[i] = seedLabel(other_);
                break;
            case SeedKind::Open:
                labels[i] = unlabelled;
                break;
            }
        }
    }

    // A seed's neighbours of its own label are never queued, so queueing after all labels are
    // set leaves out only entries that the flood would pop without effect; seeds inside their
    // own kind queue nothing at all.
    const auto down = labels_.stride(0);
    for (int r = work_.lbound(0); r <= work_.ubound(0); ++r) {
        const int *labels = &labels_(r, first);
        for (int i = 0; i < width; ++i) {
            const int label = labels[i];
            if (label == barrier || label == unlabelled)
                continue;
            if (labels[i - down] != label || labels[i + down] != label || labels[i - 1] != label
                || labels[i + 1] != label)
                Watershed::pushNeighbourRuns(Index2(r, first + i), floodState_);
        }
    }
    return stroke_ != noSeed;
}

void Marking::flood(ProgressScope scope)
{
    Watershed::floodInner(floodState_, scope);
}

bool Marking::addedByFlood(const Index2 &p) const
{
    // A pixel of the stroke's basin without the stroke's class was open before the flood.
    return labels_(p) == stroke_ && !targetStatus_[status_(p)];
}

void Marking::takeEnclosedHoles()
{
    // Flood-added pixels reachable from a contact of the stroke's basin go back to open.
    const FloodGrid &grid = floodState_.grid();
    std::vector<Index2> stack;
    for (const Contact &contact : floodState_.contacts().contacts(stroke_)) {
        const Index2 start = grid.positionOf(contact.from);
        if (!addedByFlood(start))
            continue;
        labels_(start) = unlabelled;
        stack.push_back(start);
        while (!stack.empty()) {
            const Index2 p = stack.back();
            stack.pop_back();
            const Index2 neighbours[4] = {Index2(p(0) - 1, p(1)), Index2(p(0) + 1, p(1)),
                                          Index2(p(0), p(1) - 1), Index2(p(0), p(1) + 1)};
            for (const Index2 &n : neighbours)
                if (addedByFlood(n)) {
                    labels_(n) = unlabelled;
                    stack.push_back(n);
                }
        }
    }

    // What the stroke's basin still holds is the stroke and the holes only it encloses.
    for (int r = work_.lbound(0); r <= work_.ubound(0); ++r)
        for (int c = work_.lbound(1); c <= work_.ubound(1); ++c) {
            if (labels_(r, c) != stroke_)
                continue;
            unsigned char &byte = state_.selectionArray(r, c);
            const unsigned char value = newStatus(byte, to_, p_.targetMask);
            if (value != byte) {
                byte = value;
                tessel::utility::includePoint(state_.selectionBox, Index2(r, c));
            }
        }
}

void Marking::drawBands()
{
    if (older_ != noSeed)
        drawBandsAgainst(stroke_, older_, to_, BandReach::Admitted);
    if (other_ != noSeed) {
        const FloodGrid &grid = floodState_.grid();
        for (const Contact &contact : floodState_.contacts().contacts(stroke_)) {
            if (grid.label(contact.to) != other_)
                continue;
            const Index2 p = grid.positionOf(contact.from);
            const Index2 q = grid.positionOf(contact.to);
            // The blend lies on the side with the lower valley term.
            if (level(p) <= level(q))
                drawBand(p, NyStatusBlend, BandReach::Admitted);
            if (level(p) >= level(q))
                drawBand(q, NyStatusBlend, BandReach::Admitted);
        }
    }
    if (older_ != noSeed && other_ != noSeed)
        drawBandsAgainst(older_, other_, NyStatusBlend, BandReach::StrokeChanged);
}

/// Bands of `value` around both pixels of every contact of `from`'s basin with `against`'s.
void Marking::drawBandsAgainst(int from, int against, unsigned char value, BandReach reach)
{
    const FloodGrid &grid = floodState_.grid();
    for (const Contact &contact : floodState_.contacts().contacts(from)) {
        if (grid.label(contact.to) != against)
            continue;
        drawBand(grid.positionOf(contact.from), value, reach);
        drawBand(grid.positionOf(contact.to), value, reach);
    }
}

float Marking::bandRadius(const Index2 &centre) const
{
    const ByteArray &widths = maps_.edgeWidth;
    const bool known = widths.size() != 0 && contains(tessel::utility::domainOf(widths), centre);
    const float width = known ? static_cast<float>(widths(centre)) : 0.0f;
    return width * blendWidth_ * bandHalf + bandRounding;
}

void Marking::drawBand(const Index2 &centre, unsigned char value, BandReach reach)
{
    const float radius = bandRadius(centre);
    // A NaN radius, or one of -1 and below, covers no pixel.
    if (!(radius > -1.0f))
        return;
    const int half = radius >= static_cast<float>(widest_) ? widest_ : static_cast<int>(radius);
    const double limit = static_cast<double>(radius) * radius;

    Rect square = grown(Rect(centre, centre), half);
    if (!tessel::utility::intersectWith(square, work_))
        return;
    const unsigned char toMask = p_.targetMask;
    for (int r = square.lbound(0); r <= square.ubound(0); ++r) {
        const double dr = r - centre(0);
        for (int c = square.lbound(1); c <= square.ubound(1); ++c) {
            const double dc = c - centre(1);
            if (dr * dr + dc * dc > limit || !bandWritable_[status_(r, c)])
                continue;
            unsigned char &byte = state_.selectionArray(r, c);
            if (reach == BandReach::StrokeChanged && (byte & to_) == 0)
                continue;
            byte = newStatus(byte, value, toMask);
            tessel::utility::includePoint(state_.selectionBox, Index2(r, c));
        }
    }
}

bool hasWork(const SelectionParameters &p, const Rect &box, float blendWidth)
{
    const bool local = p.scope != int(SelectScope::Exact);
    return (blendWidth != 0.0f || local) && !tessel::utility::isEmpty(box)
        && (p.target & (NyStatusKeep | NyStatusDelete)) != 0;
}

/// Selection bytes in the work box outside the change box are left over from earlier edits; the
/// marking reads every byte of the work box as the stroke's.
void clearOutsideChangeBox(SessionState &state, const Rect &work)
{
    ByteArray area = tessel::utility::subarrayKeepingIndices(state.selectionArray, work);
    tessel::utility::fillOutsideByValue(area, state.selectionBox, static_cast<unsigned char>(0));
}

} // namespace

void AutoBlend::mark(SessionState &state, ByteArray &status, const BlendMaps &maps,
                     float blendWidth, ProgressScope progress)
{
    if (!hasWork(state.selection, state.selectionBox, blendWidth))
        return;
    Rect work = grown(state.selectionBox, workMargin);
    if (!tessel::utility::intersectWith(work, state.domain()))
        return;
    clearOutsideChangeBox(state, work);

    Marking marking(state, status, maps, blendWidth, work);
    const bool strokeFound = marking.labelSeeds();
    progress.report(seedsLabelled);
    if (!strokeFound)
        return;

    marking.flood(progress.subScope(flooded));
    if (state.selection.scope != int(SelectScope::Exact))
        marking.takeEnclosedHoles();
    progress.report(holesTaken);

    if (blendWidth != 0.0f) {
        progress.report(bandsBegun);
        marking.drawBands();
        progress.report(bandsDrawn);
    }

    applySelection(state, status, state.selection.targetMask);
    progress.report(1.0f);
}

} // namespace classification

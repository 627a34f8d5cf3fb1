/*
 * Checks the watershed image flood in two parts: an ImageQueue that must hand entries back in a
 * fixed order, and floodInner, which grows labels from the framed, fixed pixels of a label image
 * into its -1 pixels over a levels image. Each flood test builds a levels image and a label image
 * with the FloodTestImages helpers and wraps them in an ImageFloodState with a level offset. Most
 * tests then reserve label 0 for the ring through the first newLabel call, and some queue marker
 * neighbours with pushNeighbourRuns. After floodInner returns, the tests read the resulting labels
 * back from their own arrays and check the recorded contacts, the queue count or the progress
 * reports.
 */
#include "engine/watershed/Watershed.h"

#include "FloodTestImages.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <set>
#include <stdexcept>
#include <tuple>

using classification::Contact;
using classification::Watershed;
using tessel::utility::ProgressScope;
using namespace floodtest;

namespace {

// Label of the ring pixels; the tests reserve it as the first label the state hands out, so
// flooded basins are numbered from 1.
constexpr int barrier = 0;

/// A one-row profile inside a ring of barrier pixels at level 0: levels(1, 1 + i) = profile[i].
struct Profile
{
    // Three rows high with the profile in the middle row; the tests keep each pixel's level in
    // channel 1.
    Pixel3Array levels;
    IntArray labels;

    // Example: the profile {90, 40, 80} gives a 3x5 image whose row 1, columns 1 to 3 hold the
    // profile; the frame sets every border label to 0 and the inner labels stay -1.
    explicit Profile(const std::vector<int> &profile)
        : levels(levelImage(3, static_cast<int>(profile.size()) + 2)),
          labels(labelImage(levels, -1))
    {
        for (std::size_t i = 0; i < profile.size(); ++i)
            levels(1, 1 + static_cast<int>(i))(1) = static_cast<unsigned char>(profile[i]);
        frame(labels, barrier);
    }

    // Reads only the inner columns of the middle row, so the result has one entry per profile
    // value.
    std::vector<int> row() const
    {
        std::vector<int> result;
        for (int c = 1; c < levels.extent(1) - 1; ++c)
            result.push_back(labels(1, c));
        return result;
    }
};

/// Floods a profile with the owner's set-up: label 0 (the ring) taken first.
std::vector<int> floodProfile(const std::vector<int> &profile, int offset)
{
    Profile p(profile);
    Watershed::ImageFloodState state(p.levels, p.labels, offset);
    // A first label other than 0 would give the ring a number that a basin could also get.
    EXPECT_EQ(state.contacts().newLabel(), barrier);
    Watershed::floodInner(state, ProgressScope());
    return p.row();
}

std::set<int> distinct(const std::vector<int> &labels)
{
    return std::set<int>(labels.begin(), labels.end());
}

bool hasContact(const std::vector<Contact> &list, int from, int to)
{
    for (const Contact &c : list) {
        if (c.from == from && c.to == to)
            return true;
    }
    return false;
}

} // namespace

namespace {

class ImageQueueOffsets : public ::testing::TestWithParam<int>
{
};

// The flood's order written independently: higher priority, fewer plateau steps, fewer path steps.
using QueueKey = std::tuple<long long, int, int>;
// Negating the priority makes the multiset's ascending order put the highest priority first. The
// from and to fields are not part of the key, so the check compares only the order of keys.
QueueKey keyOf(const Watershed::Entry &e)
{
    return QueueKey(-static_cast<long long>(e.priority), e.plateau, e.path);
}

} // namespace

TEST_P(ImageQueueOffsets, LeavesInTheFloodsOrderForEveryPriorityTheFloodCanMake)
{
    const int offset = GetParam();
    // Seeding from the offset makes each instance repeatable.
    std::mt19937 random(static_cast<unsigned>(offset) * 31u + 7u);
    // The flood's priorities: byte levels, and byte levels plus the offset (capped at 255).
    std::vector<int> priorities;
    // Every priority the flood can produce: 512 values, each byte level and that level plus the
    // offset. With offset -1000 the second kind runs from -1000 to -745, and with 300 it is always
    // capped at 255.
    for (int v = 0; v < 256; ++v) {
        priorities.push_back(v);
        // Adding in long long keeps v + offset from overflowing int when the offset is near
        // INT_MIN or INT_MAX.
        priorities.push_back(std::min<long long>(255, static_cast<long long>(v) + offset));
    }
    std::uniform_int_distribution<std::size_t> pickPriority(0, priorities.size() - 1);
    std::uniform_int_distribution<int> steps(0, 3), coin(0, 2);
    Watershed::ImageQueue queue(offset);
    std::multiset<QueueKey> reference;
    for (int i = 0; i < 20000; ++i) {
        // Pushes about two times in three and pops otherwise, and always pushes when the reference
        // is empty, so top and pop never run on an empty queue.
        if (coin(random) != 0 || reference.empty()) {
            // from = i and to = -i let the pop check that an entry's fields stay together; adding
            // 1 << 30 to the path count tests large step counts.
            const Watershed::Entry e {i, -i, priorities[pickPriority(random)], steps(random),
                                      steps(random) + (1 << 30)};
            queue.push(e);
            reference.insert(keyOf(e));
        } else {
            // top, topPriority and pop must all agree with the reference's smallest key before the
            // reference drops it.
            ASSERT_EQ(keyOf(queue.top()), *reference.begin());
            ASSERT_EQ(queue.topPriority(), queue.top().priority);
            const Watershed::Entry e = queue.pop();
            ASSERT_EQ(keyOf(e), *reference.begin());
            ASSERT_EQ(e.to, -e.from);
            reference.erase(reference.begin());
        }
        ASSERT_EQ(queue.size(), reference.size());
    }
    // Emptying the rest checks the order again once no more pushes interleave.
    while (!reference.empty()) {
        ASSERT_EQ(keyOf(queue.pop()), *reference.begin());
        reference.erase(reference.begin());
    }
    EXPECT_TRUE(queue.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, ImageQueueOffsets,
                         ::testing::Values(0, 8, 300, -5, -255, -256, -1000, -2147483647 - 1));

// With offset -10 the accepted priorities run from -10 to 255, so 256 and -11 are refused, as is a
// negative plateau count; refused pushes must leave the queue empty.
TEST(ImageQueue, PrioritiesTheFloodCannotMakeAreRefused)
{
    Watershed::ImageQueue queue(-10);
    EXPECT_THROW(queue.push({0, 0, 256, 0, 0}), std::out_of_range);
    EXPECT_THROW(queue.push({0, 0, -11, 0, 0}), std::out_of_range);
    EXPECT_THROW(queue.push({0, 0, 5, -1, 0}), std::out_of_range);
    EXPECT_TRUE(queue.empty());
    queue.push({0, 0, -10, 0, 0});
    queue.push({0, 0, 255, 0, 0});
    // The higher priority leaves first, even though it was pushed last.
    EXPECT_EQ(queue.pop().priority, 255);
    EXPECT_EQ(queue.pop().priority, -10);
}

// All labels are 4 or 9 and none is -1, so the flood has nothing to grow.
TEST(ImageFlood, WithoutUnlabelledPixelsNothingHappens)
{
    Pixel3Array levels = randomRelief(6, 7, 3, 8);
    IntArray labels = labelImage(levels, 4);
    labels(2, 3) = 9;
    const IntArray before = labels.copy();
    RecordingSink sink;
    Watershed::ImageFloodState state(levels, labels, 0);
    Watershed::floodInner(state, ProgressScope(&sink, 0.0f, 1.0f));
    EXPECT_TRUE(blitz::all(labels == before));
    // No label was handed out, so the state holds no contact lists.
    EXPECT_EQ(state.contacts().size(), 0);
    // Nothing to do means no progress report at all.
    EXPECT_TRUE(sink.fractions.empty());
}

TEST(ImageFlood, ALonePixelBecomesABasinAndRecordsItsFourContactsByPriority)
{
    // A 3x3 image whose only unlabelled pixel is the centre, at level 50.
    Pixel3Array levels = levelImage(3, 3);
    IntArray labels = labelImage(levels, barrier);
    labels(1, 1) = -1;
    levels(1, 1)(1) = 50;
    // Fixed labels above, below, left and right, reached with priorities 10, 40, 30 and 20.
    const int neighbourLabel[4] = {7, 8, 9, 10};
    const Index2 neighbour[4] = {Index2(0, 1), Index2(2, 1), Index2(1, 0), Index2(1, 2)};
    const int neighbourLevel[4] = {10, 40, 30, 20};
    for (int i = 0; i < 4; ++i) {
        labels(neighbour[i]) = neighbourLabel[i];
        levels(neighbour[i])(1) = static_cast<unsigned char>(neighbourLevel[i]);
    }

    Watershed::ImageFloodState state(levels, labels, 0);
    ASSERT_EQ(state.contacts().newLabel(), barrier);
    Watershed::floodInner(state, ProgressScope());

    // The centre gets the first label after the reserved 0.
    EXPECT_EQ(labels(1, 1), 1);
    const std::vector<Contact> &contacts = state.contacts().contacts(1);
    const auto &grid = state.grid();
    ASSERT_EQ(contacts.size(), 4u);
    // The order follows the neighbour levels from high to low: 40, 30, 20, 10.
    const int expectedOrder[4] = {1, 2, 3, 0}; // below, left, right, above
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(contacts[static_cast<std::size_t>(i)].from, grid.elementAt(Index2(1, 1)));
        EXPECT_EQ(contacts[static_cast<std::size_t>(i)].to,
                  grid.elementAt(neighbour[expectedOrder[i]]));
    }
    // The queue is empty once the flood ends.
    EXPECT_EQ(state.queued(), 0u);
}

TEST(ImageFlood, AProfileSplitsAtItsValleyAndASecondHillStartsItsOwnBasin)
{
    // Hills at 90 and 80; the valley at 20 is reached from the 80 hill in fewer steps.
    Profile p({10, 50, 90, 60, 55, 20, 70, 80, 30});
    Watershed::ImageFloodState state(p.levels, p.labels, 0);
    ASSERT_EQ(state.contacts().newLabel(), barrier);
    Watershed::floodInner(state, ProgressScope());

    EXPECT_EQ(p.row(), (std::vector<int> {1, 1, 1, 1, 1, 2, 2, 2, 2}));
    const auto &grid = state.grid();
    // Column 5 holds profile index 4 (level 55, the last pixel of basin 1) and column 6 holds
    // index 5 (level 20, the first of basin 2), the pixels on either side of the split.
    const int p4 = grid.elementAt(Index2(1, 5));
    const int p5 = grid.elementAt(Index2(1, 6));
    // The meeting is recorded in both basins' lists, each time from that basin's own pixel.
    EXPECT_TRUE(hasContact(state.contacts().contacts(1), p4, p5));
    EXPECT_TRUE(hasContact(state.contacts().contacts(2), p5, p4));
    // Every flooded pixel meets the ring above and below.
    EXPECT_TRUE(hasContact(state.contacts().contacts(1), p4, grid.elementAt(Index2(0, 5))));
    EXPECT_TRUE(hasContact(state.contacts().contacts(2), p5, grid.elementAt(Index2(2, 6))));
}

namespace {

struct OffsetCase
{
    const char *name;
    int offset;
    // Expected number of distinct labels in the three-pixel row.
    std::size_t basins;
};
GLIM_CASE_NAME(OffsetCase, name);

class ImageFloodOffset : public ::testing::TestWithParam<OffsetCase>
{
};

} // namespace

TEST_P(ImageFloodOffset, TheOffsetDecidesWhetherTheLowerHillIsReached)
{
    // From the 90 hill the 80 hill is reached through the 40 pixel, whose level the offset lifts.
    const std::vector<int> row = floodProfile({90, 40, 80}, GetParam().offset);
    // The table puts the change from two basins to one between offsets 39 and 40, where 40 plus
    // the offset first reaches the 80 hill; at -100 and INT_MIN each pixel ends up with a basin of
    // its own.
    EXPECT_EQ(distinct(row).size(), GetParam().basins);
    // No pixel stays -1 or takes the ring's 0.
    for (int label : row)
        EXPECT_GE(label, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageFloodOffset,
                         ::testing::Values(OffsetCase {"offset -100", -100, 3},
                                           OffsetCase {"offset 0", 0, 2},
                                           OffsetCase {"offset 39", 39, 2},
                                           OffsetCase {"offset 40", 40, 1},
                                           OffsetCase {"offset 1000", 1000, 1},
                                           OffsetCase {"offset INT_MAX", 2147483647, 1},
                                           OffsetCase {"offset INT_MIN", -2147483647 - 1, 3}));

namespace {

class ImageFloodPlateau : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(ImageFloodPlateau, APlateauBetweenEqualSeedsIsSharedByDistance)
{
    const int length = GetParam();
    // length pixels at 50 between two seeds at 100, for example {100, 50, 50, 50, 50, 100} for
    // length 4.
    std::vector<int> profile(static_cast<std::size_t>(length) + 2, 50);
    profile.front() = 100;
    profile.back() = 100;
    const std::vector<int> row = floodProfile(profile, 0);
    for (int i = 1; i <= length; ++i) {
        // Profile index i is nearer the left seed when 2i < length + 1. For length 4, pixels 1 and
        // 2 go left and pixels 3 and 4 go right.
        const int nearer = 2 * i < length + 1 ? row.front() : row.back();
        // With an odd length the middle pixel is equally far from both seeds (for length 3, pixel
        // 2), so its label is not checked.
        if (2 * i != length + 1) {
            EXPECT_EQ(row[static_cast<std::size_t>(i)], nearer) << "plateau pixel " << i;
        }
    }
    EXPECT_NE(row.front(), row.back());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ImageFloodPlateau, ::testing::Values(1, 2, 3, 4, 7, 10, 31));

TEST(ImageFlood, APlateauIsSharedByStepsAlongItNotByTheWholePath)
{
    // The left hill reaches the plateau after a long descent, the right one at once; each
    // lowering step starts the plateau count again, so both advance over the plateau alike.
    const std::vector<int> row = floodProfile({100, 90, 80, 70, 60, 50, 50, 50, 50, 100}, 0);
    // The four plateau pixels at indices 5 to 8 split two and two: indices 5 and 6 join the left
    // basin and 7 and 8 join the right one.
    EXPECT_EQ(row, (std::vector<int> {1, 1, 1, 1, 1, 1, 1, 2, 2, 2}));
}

TEST(ImageFlood, OnAFlatPlateauEveryPixelGoesToItsNearestSeed)
{
    // Seeds at level 100 on a plateau at 50: paths through the plateau count plateau steps, so a
    // pixel strictly nearer (along the plateau) to one seed joins that seed's basin.
    const int rows = 24, columns = 31;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        Pixel3Array levels = levelImage(rows + 2, columns + 2, 50);
        IntArray labels = labelImage(levels, -1);
        frame(labels, barrier);
        std::vector<Index2> seeds;
        std::uniform_int_distribution<int> row(1, rows), column(1, columns);
        // Draws up to six seeds; a pixel drawn twice counts only once.
        for (int i = 0; i < 6; ++i) {
            const Index2 p(row(random), column(random));
            if (levels(p)(1) != 100) {
                levels(p)(1) = 100;
                seeds.push_back(p);
            }
        }
        Watershed::ImageFloodState state(levels, labels, 0);
        // Reserves 0 for the frame; the label itself is not needed here.
        state.contacts().newLabel();
        Watershed::floodInner(state, ProgressScope());

        // Distances along the plateau from each seed (other seeds are not crossed).
        std::vector<blitz::Array<int, 2>> distance;
        // Breadth-first distances from each seed over plateau pixels only. The frame and every
        // level-100 pixel block the walk, so the distances count steps along the plateau.
        for (const Index2 &s : seeds) {
            blitz::Array<int, 2> d(levels.shape());
            d = -1;
            std::queue<Index2> open;
            d(s) = 0;
            open.push(s);
            while (!open.empty()) {
                const Index2 p = open.front();
                open.pop();
                const Index2 steps[4] = {Index2(-1, 0), Index2(1, 0), Index2(0, -1), Index2(0, 1)};
                for (const Index2 &step : steps) {
                    const Index2 q = p + step;
                    if (labels(q) == barrier || levels(q)(1) == 100 || d(q) >= 0)
                        continue;
                    d(q) = d(p) + 1;
                    open.push(q);
                }
            }
            distance.push_back(d);
        }
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= columns; ++c) {
                if (levels(r, c)(1) == 100)
                    continue;
                // A pixel equally near to two seeds (ties) or reached by no seed (best stays -1)
                // is left unchecked.
                int best = -1, bestDistance = 1 << 30, ties = 0;
                for (std::size_t i = 0; i < seeds.size(); ++i) {
                    const int d = distance[i](r, c);
                    if (d < 0)
                        continue;
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = static_cast<int>(i);
                        ties = 0;
                    } else if (d == bestDistance) {
                        ++ties;
                    }
                }
                if (best >= 0 && ties == 0) {
                    ASSERT_EQ(labels(r, c), labels(seeds[static_cast<std::size_t>(best)]))
                        << "seed " << seed << " pixel " << r << "," << c;
                }
            }
        }
    }
}

namespace {

struct RandomCase
{
    const char *name;
    int rows;
    int columns;
    unsigned seed;
    int steps; ///< distinct level values
    int offset; ///< level offset
};
GLIM_CASE_NAME(RandomCase, name);

class ImageFloodRandom : public ::testing::TestWithParam<RandomCase>
{
};

// The 4-neighbours of p in the flood's order.
std::array<Index2, 4> axialNeighbours(const Index2 &p)
{
    return {Index2(p(0) - 1, p(1)), Index2(p(0) + 1, p(1)), Index2(p(0), p(1) - 1),
            Index2(p(0), p(1) + 1)};
}

} // namespace

TEST_P(ImageFloodRandom, LabelsEveryPixelKeepsBarriersAndRecordsEveryMeeting)
{
    const RandomCase &k = GetParam();
    std::mt19937 random(k.seed);
    // The loops below use lbound and ubound, so they hold whatever index base the relief has.
    Pixel3Array levels = randomRelief(k.rows, k.columns, k.seed, k.steps, Index2(-3, 5));
    IntArray labels = labelImage(levels, -1);
    // The frame and markers are written after the state is built, while label 0 is still reserved
    // for the ring first.
    Watershed::ImageFloodState state(levels, labels, k.offset);
    ASSERT_EQ(state.contacts().newLabel(), barrier);
    frame(labels, barrier);

    // Scattered barriers (a fixed label without a contact list among them) and three marker
    // labels with a few pixels each, as the blend marking sets them up.
    std::uniform_int_distribution<int> pick(0, 99);
    // These labels have contact lists, unlike 777, which never comes from newLabel.
    const int markerLabel[3]
        = {state.contacts().newLabel(), state.contacts().newLabel(), state.contacts().newLabel()};
    std::vector<Index2> markers;
    for (int r = labels.lbound(0) + 1; r < labels.ubound(0); ++r) {
        for (int c = labels.lbound(1) + 1; c < labels.ubound(1); ++c) {
            const int roll = pick(random);
            if (roll < 6)
                labels(r, c) = barrier;
            else if (roll < 7)
                labels(r, c) = 777;
            else if (roll < 10) {
                labels(r, c) = markerLabel[roll - 7];
                markers.emplace_back(r, c);
            }
        }
    }
    const IntArray initial = labels.copy();
    // Labels the flood hands out are at least this value; marker labels lie below it.
    const int firstNewLabel = state.contacts().size();
    // Queues each marker's neighbours so the markers grow alongside the basins the flood starts
    // itself.
    for (const Index2 &m : markers)
        Watershed::pushNeighbourRuns(m, state);

    Watershed::floodInner(state, ProgressScope());

    const auto &grid = state.grid();
    // Pixels that were -1 or markers, the only ones whose labels spread; barriers, 777 and the
    // frame stay fixed.
    auto expanded = [&](const Index2 &p) {
        return initial(p) == -1 || initial(p) == markerLabel[0] || initial(p) == markerLabel[1]
            || initial(p) == markerLabel[2];
    };

    // Every -1 pixel is labelled, with a marker label or a new one; the rest is unchanged.
    std::map<int, std::vector<Index2>> basins;
    // Covers the frame too, so the frame must also come out unchanged.
    for (int r = labels.lbound(0); r <= labels.ubound(0); ++r) {
        for (int c = labels.lbound(1); c <= labels.ubound(1); ++c) {
            if (initial(r, c) != -1) {
                ASSERT_EQ(labels(r, c), initial(r, c));
                continue;
            }
            const int label = labels(r, c);
            ASSERT_TRUE(label >= firstNewLabel || label == markerLabel[0] || label == markerLabel[1]
                        || label == markerLabel[2])
                << label;
            basins[label].emplace_back(r, c);
        }
    }

    // Every flooded pixel is joined to a marker of its label, or (new labels) to the one basin
    // of that label, through pixels of that label.
    for (const auto &[label, pixels] : basins) {
        std::set<std::pair<int, int>> reached;
        std::queue<Index2> open;
        // A marker label may have several marker pixels, so the walk starts from all of them. A
        // new label starts from its first pixel, so a new basin split into two parts fails the
        // check.
        const bool isMarkerLabel = label < firstNewLabel;
        if (isMarkerLabel) {
            for (const Index2 &m : markers) {
                if (labels(m) == label) {
                    reached.emplace(m(0), m(1));
                    open.push(m);
                }
            }
        } else {
            reached.emplace(pixels.front()(0), pixels.front()(1));
            open.push(pixels.front());
        }
        while (!open.empty()) {
            const Index2 p = open.front();
            open.pop();
            for (const Index2 &q : axialNeighbours(p)) {
                // The walk passes only through expanded pixels of the same label.
                if (grid.contains(q) && labels(q) == label && expanded(q)
                    && reached.emplace(q(0), q(1)).second)
                    open.push(q);
            }
        }
        for (const Index2 &p : pixels)
            ASSERT_TRUE(reached.count({p(0), p(1)})) << "label " << label << " is not connected";
    }

    // Recorded contacts are real meetings, each once.
    for (int label = 0; label < state.contacts().size(); ++label) {
        std::set<std::pair<int, int>> seen;
        for (const Contact &c : state.contacts().contacts(label)) {
            const Index2 p = grid.positionOf(c.from);
            const Index2 q = grid.positionOf(c.to);
            ASSERT_EQ(labels(p), label);
            ASSERT_NE(labels(q), label);
            ASSERT_EQ(std::abs(p(0) - q(0)) + std::abs(p(1) - q(1)), 1);
            ASSERT_TRUE(seen.emplace(c.from, c.to).second) << "duplicate contact";
        }
    }

    // Every meeting of a flooded or marker pixel with another label is recorded: towards a
    // barrier in the pixel's own list, between two grown pixels in one of the two lists.
    for (int r = labels.lbound(0) + 1; r < labels.ubound(0); ++r) {
        for (int c = labels.lbound(1) + 1; c < labels.ubound(1); ++c) {
            const Index2 p(r, c);
            if (!expanded(p))
                continue;
            for (const Index2 &q : axialNeighbours(p)) {
                if (labels(q) == labels(p))
                    continue;
                const bool forward = hasContact(state.contacts().contacts(labels(p)),
                                                grid.elementAt(p), grid.elementAt(q));
                // A meeting with a fixed pixel must be in the grown pixel's own list; between two
                // grown pixels either direction counts.
                if (!expanded(q)) {
                    ASSERT_TRUE(forward) << "missing contact with a barrier";
                } else {
                    const bool backward = hasContact(state.contacts().contacts(labels(q)),
                                                     grid.elementAt(q), grid.elementAt(p));
                    ASSERT_TRUE(forward || backward) << "missing contact between basins";
                }
            }
        }
    }
}

TEST_P(ImageFloodRandom, ResultsDependOnContentNotOnWhereTheArraysLie)
{
    // The same content, once in arrays of its own and once as a view with other indices inside
    // wider arrays, must give the same labels and the same contacts (as pixel positions).
    const RandomCase &k = GetParam();
    const Pixel3Array relief = randomRelief(k.rows, k.columns, k.seed, k.steps);
    // The arrays arrive as views of the caller's storage. Assigning fills them in place, and the
    // relief is reindexed to the view's lower bound so shapes and indices match.
    auto flood = [&](Pixel3Array levels, IntArray labels) {
        levels = relief.copy().reindex(levels.lbound());
        labels = -1;
        // Both runs use the same frame label and reserve no label, so their labels can match.
        frame(labels, 5);
        Watershed::ImageFloodState state(levels, labels, k.offset);
        Watershed::floodInner(state, ProgressScope());
        // Labels in array order, then contacts as positions relative to lbound, so the two runs
        // compare by content rather than by index.
        std::vector<int> result(labels.begin(), labels.end());
        const auto &grid = state.grid();
        for (int label = 0; label < state.contacts().size(); ++label) {
            for (const Contact &c : state.contacts().contacts(label)) {
                result.push_back(grid.positionOf(c.from)(0) - labels.lbound(0));
                result.push_back(grid.positionOf(c.from)(1) - labels.lbound(1));
                result.push_back(grid.positionOf(c.to)(0) - labels.lbound(0));
                result.push_back(grid.positionOf(c.to)(1) - labels.lbound(1));
            }
        }
        return result;
    };

    Pixel3Array ownLevels = levelImage(k.rows, k.columns);
    const std::vector<int> own = flood(ownLevels, labelImage(ownLevels));

    Pixel3Array wideLevels = levelImage(k.rows + 7, k.columns + 11, 0, Index2(-4, 9));
    IntArray wideLabels = labelImage(wideLevels, 123);
    // Rows from -1 to rows - 2 and columns from 13 to columns + 12 give the own image's shape,
    // lying inside the wide arrays (rows -4 to rows + 2, columns 9 to columns + 19) with their
    // indices kept.
    const tessel::utility::Rect inside(Index2(-1, 13), Index2(k.rows - 2, k.columns + 12));
    const std::vector<int> viewed
        = flood(tessel::utility::subarrayKeepingIndices(wideLevels, inside),
                tessel::utility::subarrayKeepingIndices(wideLabels, inside));
    EXPECT_EQ(own, viewed);
    // (-4, 9) is the wide arrays' corner, outside the view.
    EXPECT_EQ(wideLabels(-4, 9), 123) << "nothing outside the view is written";
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImageFloodRandom,
    ::testing::Values(RandomCase {"3x3 seed 1, 4 levels, offset 0", 3, 3, 1, 4, 0},
                      RandomCase {"3x40 seed 2, 3 levels, offset 0", 3, 40, 2, 3, 0},
                      RandomCase {"40x3 seed 3, 256 levels, offset 5", 40, 3, 3, 256, 5},
                      RandomCase {"17x23 seed 4, 2 levels, offset 0", 17, 23, 4, 2, 0},
                      RandomCase {"64x48 seed 5, 8 levels, offset 12", 64, 48, 5, 8, 12},
                      RandomCase {"64x48 seed 6, 256 levels, offset -20", 64, 48, 6, 256, -20},
                      RandomCase {"120x90 seed 7, 16 levels, offset 3", 120, 90, 7, 16, 3}));

TEST(ImageFlood, ProgressClimbsWithinItsShareAndCancelUnwinds)
{
    Pixel3Array levels = randomRelief(300, 300, 11, 64);
    IntArray labels = labelImage(levels, -1);
    frame(labels, barrier);
    {
        RecordingSink sink;
        ProgressScope scope(&sink, 0.2f, 0.6f);
        Watershed::ImageFloodState state(levels, labels, 0);
        Watershed::floodInner(state, scope);
        ASSERT_GE(sink.fractions.size(), 5u);
        // 0.05 * 0.2 + 0.95 * 0.6 = 0.58, that is 95% of the way from 0.2 to 0.6; the reports must
        // rise and stay within [0.2, 0.58].
        const float top = 0.05f * 0.2f + 0.95f * 0.6f;
        for (std::size_t i = 0; i < sink.fractions.size(); ++i) {
            EXPECT_GE(sink.fractions[i], 0.2f);
            EXPECT_LE(sink.fractions[i], top + 1e-6f);
            if (i > 0) {
                EXPECT_GE(sink.fractions[i], sink.fractions[i - 1]);
            }
        }
    }
    // The second run needs fresh -1 labels over the same levels.
    labels = -1;
    frame(labels, barrier);
    CancellingSink cancelling;
    Watershed::ImageFloodState state(levels, labels, 0);
    EXPECT_THROW(Watershed::floodInner(state, ProgressScope(&cancelling, 0.0f, 1.0f)), NyExCancel);
    // A single report shows the flood stops at the first cancel.
    EXPECT_EQ(cancelling.reports, 1);
}

TEST(ImageFlood, UnframedImagesAndBadMarkersAreRefusedBeforeAnyChange)
{
    Pixel3Array levels = randomRelief(5, 6, 2, 8);
    IntArray labels = labelImage(levels, -1);
    const IntArray before = labels.copy();
    Watershed::ImageFloodState state(levels, labels, 0);
    // Without a frame the flood refuses to start, and the labels stay as they were.
    EXPECT_THROW(Watershed::floodInner(state, ProgressScope()), std::invalid_argument);
    EXPECT_TRUE(blitz::all(labels == before));

    frame(labels, barrier);
    labels(2, 2) = 3;
    // Refused markers: one on the ring, one outside the array and one still at -1; none of them
    // may queue anything.
    EXPECT_THROW(Watershed::pushNeighbourRuns(Index2(0, 2), state), std::invalid_argument)
        << "a marker on the ring has neighbours outside";
    EXPECT_THROW(Watershed::pushNeighbourRuns(Index2(9, 2), state), std::invalid_argument);
    EXPECT_THROW(Watershed::pushNeighbourRuns(Index2(2, 3), state), std::invalid_argument)
        << "a marker without a label";
    EXPECT_EQ(state.queued(), 0u);
    Watershed::pushNeighbourRuns(Index2(2, 2), state);
    // A valid marker queues four entries, one for each axial neighbour.
    EXPECT_EQ(state.queued(), 4u);
}

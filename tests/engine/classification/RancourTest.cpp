/*
 * Checks the Rancour percentile opening and closing filter against brute-force references that
 * sort every window. diskPoints and sortedQuantile rebuild the disk shape and the interpolated
 * quantile independently. ReferenceFilter combines them into a two-pass definition of a whole
 * channel: a first-pass quantile image over a grown, edge-clamped domain, then the complementary
 * quantile over the reflected disk. The tests compare Disk and Rank construction, the sliding
 * rankFilter and rankFilterPair, and filterChannel, run whole and in bands, with these references.
 * They also cover parameter checks, quantisation, progress reports and cancellation.
 */
#include "engine/classification/Rancour.h"
#include "engine/interface/NyExCancel.h"
#include "engine/interface/XuUI.h"

#include "engine/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

using classification::Rancour;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Pixel6Array;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;
using tessel::utility::RgbaArray;

namespace {

// ---- Brute-force reference: sort every window ------------------------------------------------

std::vector<Index2> diskPoints(int texture)
{
    // The disk fits an n × n square with n = texture + 1. A point is kept when its squared
    // distance from the centre c = (n - 1) / 2 is at most (c + 0.5)². For texture 1, c = 0.5 and
    // every corner is at 0.5 <= 1, so all four points stay.
    const int n = texture + 1;
    const double c = (n - 1) / 2.0;
    std::vector<Index2> points;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if ((i - c) * (i - c) + (j - c) * (j - c) <= (c + 0.5) * (c + 0.5))
                points.push_back(Index2(i, j));
    return points;
}

/// Quantile q of the samples: interpolate between the floor(k)-th and ceil(k)-th smallest,
/// k = (N - 1) q + 1 in floats, positions within 0.001 of an integer snapping to it; rounded half
/// up.
int sortedQuantile(std::vector<int> samples, float q)
{
    // The copy is sorted so the k-th smallest is samples[k - 1]. Samples must not be empty, since
    // both lookups index into the vector.
    std::sort(samples.begin(), samples.end());
    const int n = int(samples.size());
    const float k = float(n - 1) * q + 1.0f;
    // The ±0.001 slack collapses a k that float error puts just beside an integer onto one rank. k
    // = 2.0000001 gives lower = upper = 2 rather than 2 and 3.
    const int lower = int(std::floor(k + 0.001f));
    const int upper = int(std::ceil(k - 0.001f));
    const int a = samples[std::size_t(lower - 1)];
    const int b = samples[std::size_t(upper - 1)];
    // Rounded half up by adding 0.5 before truncation. For four samples and q = 1/6, k = 1.5, so
    // with a = 2 and b = 3 the result is 2 + int(0.5 + 0.5) = 3.
    return a + int((k - float(lower)) * float(b - a) + 0.5f);
}

/// The whole channel filter, written straight from its definition.
class ReferenceFilter
{
public:
    // Precomputes both first-pass images so that at() only needs the second pass. The image is
    // held by reference and must outlive the filter.
    ReferenceFilter(const RgbaArray &image, int channel, const Rancour::Parameters &p)
        : image_(image), channel_(channel), p_(p), disk_(diskPoints(p.texture))
    {
        // With texture 0, at() returns raw values, so no first pass is built.
        if (p.texture == 0)
            return;
        // First-pass images over the image grown by n - 1 on the low side, clamped to the edge.
        const int reach = p.texture;
        for (ByteArray *a : {&low_, &high_})
            tessel::utility::resizeTo(*a, Rect(image.lbound() - reach, image.ubound()));
        for (int r = low_.lbound(0); r <= low_.ubound(0); ++r) {
            for (int c = low_.lbound(1); c <= low_.ubound(1); ++c) {
                // Positions in the grown margin take the first-pass value of the nearest edge row
                // or column. The high side needs no clamp because low_ ends at the image's upper
                // bound.
                const int rr = std::max(r, image.lbound(0));
                const int cc = std::max(c, image.lbound(1));
                // low_ holds the percentile quantile and high_ the complementary one. at() applies
                // the opposite quantile to each, giving the opening from low_ and the closing from
                // high_.
                low_(r, c) = static_cast<unsigned char>(firstPass(rr, cc, p.percentile));
                high_(r, c) = static_cast<unsigned char>(firstPass(rr, cc, 1.0f - p.percentile));
            }
        }
    }

    /// Component values (opening, closing) at pixel (r, c).
    std::pair<int, int> at(int r, int c) const
    {
        // Texture 0 copies the channel without the maxBits shift, as
        // TextureZeroCopiesTheRawChannel expects of filterChannel.
        if (p_.texture == 0)
            return {image_(r, c)(channel_), image_(r, c)(channel_)};
        std::vector<int> low;
        std::vector<int> high;
        // Second-pass samples use reflected offsets (r - d), while the first pass used forward
        // offsets (r + d). The two passes thus see a disk and its point reflection.
        for (const Index2 &d : disk_) {
            low.push_back(low_(r - d(0), c - d(1)));
            high.push_back(high_(r - d(0), c - d(1)));
        }
        return {sortedQuantile(low, 1.0f - p_.percentile), sortedQuantile(high, p_.percentile)};
    }

private:
    int quantised(int r, int c) const
    {
        // Samples off the image come from the nearest edge pixel, so a window larger than the
        // image still holds disk.count samples.
        const int rr = std::clamp(r, image_.lbound(0), image_.ubound(0));
        const int cc = std::clamp(c, image_.lbound(1), image_.ubound(1));
        // Keeps the top maxBits bits. For example 201 with maxBits 3 becomes 201 >> 5 = 6, and
        // maxBits 0 shifts by 8, giving 0.
        return image_(rr, cc)(channel_) >> (8 - p_.maxBits);
    }

    int firstPass(int r, int c, float q) const
    {
        std::vector<int> samples;
        for (const Index2 &d : disk_)
            samples.push_back(quantised(r + d(0), c + d(1)));
        return sortedQuantile(samples, q);
    }

    const RgbaArray &image_;
    int channel_;
    Rancour::Parameters p_;
    std::vector<Index2> disk_;
    ByteArray low_;
    ByteArray high_;
};

// Builds a six-component feature array over the same index domain as the image, base included,
// with every component zero.
Pixel6Array featuresOver(const RgbaArray &image)
{
    Pixel6Array features;
    tessel::utility::resizeTo(features, tessel::utility::domainOf(image));
    features = tessel::utility::Pixel6(static_cast<unsigned char>(0));
    return features;
}

} // namespace

// ---- Disk and ranks
// ------------------------------------------------------------------------------

TEST(RancourDisk, ShapesOfSmallDisks)
{
    struct Case
    {
        int texture;
        int count;
    };
    // n = 1: one point; n = 2: the full 2 x 2 square; n = 3: all nine points (corners at
    // distance^2 2 <= 2.25); n = 4: the square without its corners (4.5 > 4).
    for (const Case &c : {Case {0, 1}, Case {1, 4}, Case {2, 9}, Case {3, 12}}) {
        const Rancour::Disk disk(c.texture);
        EXPECT_EQ(disk.diameter, c.texture + 1);
        EXPECT_EQ(disk.count, c.count) << "texture " << c.texture;
        EXPECT_EQ(disk.count, int(diskPoints(c.texture).size()));
    }
    // For texture 3 the square is 4 × 4: corners (0, 0) and (3, 3) fall outside, while the edge
    // point (0, 1) next to a corner falls inside.
    const Rancour::Disk four(3);
    EXPECT_FALSE(four.contains(0, 0));
    EXPECT_TRUE(four.contains(0, 1));
    EXPECT_FALSE(four.contains(3, 3));
}

TEST(RancourDisk, RunsCoverEveryPointOnceAndAreSymmetric)
{
    for (int texture : {1, 4, 7, 12, 20}) {
        const Rancour::Disk disk(texture);
        int covered = 0;
        // Each run is a span j0..j1 in row i with both ends inside the disk and nothing just left
        // of j0. With the span lengths summing to disk.count, the runs account for each point of
        // the disk.
        for (const Rancour::Disk::Run &run : disk.runs) {
            covered += run.j1 - run.j0 + 1;
            EXPECT_TRUE(disk.contains(run.i, run.j0));
            EXPECT_TRUE(disk.contains(run.i, run.j1));
            EXPECT_FALSE(run.j0 > 0 && disk.contains(run.i, run.j0 - 1));
        }
        EXPECT_EQ(covered, disk.count);
        const int n = disk.diameter;
        // Point symmetry about the centre: (i, j) and (n - 1 - i, n - 1 - j) are both inside or
        // both outside.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(disk.contains(i, j), disk.contains(n - 1 - i, n - 1 - j));
    }
}

TEST(RancourRank, FourSamplesWithOneSixth)
{
    // k = 3 * t + 1 = 1.5 for t = 1/6 and 3.5 for 1 - t: halfway between two samples.
    const Rancour::Rank low(4, 1.0f / 6.0f);
    EXPECT_EQ(low.lower, 1);
    EXPECT_EQ(low.upper, 2);
    EXPECT_EQ(low.frac, 0.5f);
    const Rancour::Rank high(4, 1.0f - 1.0f / 6.0f);
    EXPECT_EQ(high.lower, 3);
    EXPECT_EQ(high.upper, 4);
    EXPECT_EQ(high.frac, 0.5f);
    EXPECT_EQ(high.step[1], 1); // 0.5 rounds up
    EXPECT_EQ(high.step[3], 2); // 1.5 rounds up
}

TEST(RancourRank, PositionsNearAnIntegerSnap)
{
    // 7 samples, t = 1/6 as a float: k = 6 * 0.16666667 + 1 is a hair above 2.
    const Rancour::Rank snapped(7, 1.0f / 6.0f);
    EXPECT_EQ(snapped.lower, 2);
    EXPECT_EQ(snapped.upper, 2);
    // Extremes give the minimum and the maximum.
    const Rancour::Rank minimum(9, 0.0f);
    EXPECT_EQ(minimum.lower, 1);
    EXPECT_EQ(minimum.upper, 1);
    const Rancour::Rank maximum(9, 1.0f);
    EXPECT_EQ(maximum.lower, 9);
    EXPECT_EQ(maximum.upper, 9);
}

TEST(RancourRank, PositionsOutsideTheSamplesAreClamped)
{
    // Negative, too-large and NaN quantiles must still give ranks within 1..5, with lower never
    // above upper.
    for (float q : {-3.0f, 7.0f, std::nanf("")}) {
        const Rancour::Rank rank(5, q);
        EXPECT_GE(rank.lower, 1);
        EXPECT_LE(rank.upper, 5);
        EXPECT_LE(rank.lower, rank.upper);
    }
}

// ---- Sliding filters against sorting
// -------------------------------------------------------------

class RankFilterAgainstSorting : public ::testing::TestWithParam<std::tuple<int, float>>
{
};

TEST_P(RankFilterAgainstSorting, SingleAndPairMatchSortedWindows)
{
    const int texture = std::get<0>(GetParam());
    const float q = std::get<1>(GetParam());
    const Rancour::Disk disk(texture);
    // reach is the largest forward offset a window uses.
    const int reach = disk.diameter - 1;
    const Rect region(Index2(3, -2), Index2(20, 25));
    // Output (r, c) reads source(r + anchor + d) for offsets d in the disk square. The source is
    // therefore sized from region + anchor up to region + anchor + reach.
    const Index2 anchor(-reach, 1);

    // Clustered values (few distinct levels) and spread values both exercise the bin walks.
    for (int levels : {4, 256}) {
        // The seed depends on texture and levels, so each parameter pair sees different but
        // reproducible data.
        std::mt19937 random(1234u + unsigned(texture) * 17u + unsigned(levels));
        std::uniform_int_distribution<int> value(0, levels - 1);
        ByteArray source;
        tessel::utility::resizeTo(source,
                                  Rect(region.lbound() + anchor, region.ubound() + anchor + reach));
        for (auto it = source.begin(); it != source.end(); ++it)
            *it = static_cast<unsigned char>(value(random));

        ByteArray single;
        ByteArray first;
        ByteArray second;
        for (ByteArray *a : {&single, &first, &second})
            tessel::utility::resizeTo(*a, region);
        // rank and other are complementary quantiles. rankFilterPair computes both in one pass and
        // must agree with the single filter and with sorting.
        const Rancour::Rank rank(disk.count, q);
        const Rancour::Rank other(disk.count, 1.0f - q);
        Rancour::rankFilter(source, anchor, disk, rank, region, single, ProgressScope());
        Rancour::rankFilterPair(source, anchor, disk, rank, other, region, first, second,
                                ProgressScope());

        for (int r = region.lbound(0); r <= region.ubound(0); ++r) {
            for (int c = region.lbound(1); c <= region.ubound(1); ++c) {
                std::vector<int> samples;
                for (const Index2 &d : diskPoints(texture))
                    samples.push_back(source(r + anchor(0) + d(0), c + anchor(1) + d(1)));
                const int expected = sortedQuantile(samples, q);
                ASSERT_EQ(single(r, c), expected) << "at " << r << "," << c;
                ASSERT_EQ(first(r, c), expected) << "at " << r << "," << c;
                ASSERT_EQ(second(r, c), sortedQuantile(samples, 1.0f - q));
            }
        }
    }
}

// Six disk sizes times five percentiles, from the minimum (0) up to the median (0.5).
INSTANTIATE_TEST_SUITE_P(TexturesAndPercentiles, RankFilterAgainstSorting,
                         ::testing::Combine(::testing::Values(1, 2, 3, 5, 8, 13),
                                            ::testing::Values(0.0f, 1.0f / 6.0f, 0.25f, 0.37f,
                                                              0.5f)));

TEST(RankFilter, RefusesASourceThatMissesSamples)
{
    // A 3 × 3 disk over a 5 × 5 region anchored at (0, 0) needs source rows and columns up to 6,
    // past the 5 × 5 source.
    const Rancour::Disk disk(2);
    ByteArray source(5, 5);
    source = 0;
    ByteArray output(5, 5);
    const Rancour::Rank rank(disk.count, 0.5f);
    EXPECT_THROW(Rancour::rankFilter(source, Index2(0, 0), disk, rank,
                                     Rect(Index2(0, 0), Index2(4, 4)), output, ProgressScope()),
                 std::invalid_argument);
}

// ---- Whole channel against its definition
// --------------------------------------------------------

class FilterChannelAgainstDefinition : public ::testing::TestWithParam<std::tuple<int, float, int>>
{
};

TEST_P(FilterChannelAgainstDefinition, WholeAndBandedMatchTheReference)
{
    Rancour::Parameters p;
    p.texture = std::get<0>(GetParam());
    p.percentile = std::get<1>(GetParam());
    p.maxBits = std::get<2>(GetParam());
    // A base away from (0, 0) checks that indices are kept.
    const RgbaArray image
        = testimages::randomImage(19, 23, 99u + unsigned(p.texture), 256, Index2(5, -3));

    Pixel6Array whole = featuresOver(image);
    Pixel6Array banded = featuresOver(image);
    Rancour wholeFilter(image, whole, p);
    Rancour bandedFilter(image, banded, p);
    for (int channel = 0; channel < 3; ++channel) {
        // Channel k is written to components 2 - k (opening) and 5 - k (closing), so three
        // channels fill all six components.
        wholeFilter.filterChannel(channel, 2 - channel, 5 - channel, image.lbound(0),
                                  image.ubound(0), ProgressScope());
        // Bands of 1, 2, 3, ... rows.
        int band = 1;
        // band is read before it is incremented, giving bands of 1, 2, 3, … rows. For rows 5..23
        // that is 1, 2, 3, 4 and 5 rows, then a band of 6 cut to 4 rows by std::min.
        for (int row = image.lbound(0); row <= image.ubound(0); row += band++)
            bandedFilter.filterChannel(channel, 2 - channel, 5 - channel, row,
                                       std::min(row + band - 1, image.ubound(0)), ProgressScope());
    }

    for (int channel = 0; channel < 3; ++channel) {
        // One reference per channel, since it builds its first pass for that channel only.
        const ReferenceFilter reference(image, channel, p);
        for (int r = image.lbound(0); r <= image.ubound(0); ++r) {
            for (int c = image.lbound(1); c <= image.ubound(1); ++c) {
                const auto expected = reference.at(r, c);
                ASSERT_EQ(whole(r, c)(2 - channel), expected.first)
                    << "opening, channel " << channel << " at " << r << "," << c;
                ASSERT_EQ(whole(r, c)(5 - channel), expected.second)
                    << "closing, channel " << channel << " at " << r << "," << c;
                ASSERT_EQ(banded(r, c)(2 - channel), expected.first);
                ASSERT_EQ(banded(r, c)(5 - channel), expected.second);
            }
        }
    }
}

// Covers textures 0 to 9 with maxBits 5, 7 and 8 and percentiles from 0 to 0.5.
INSTANTIATE_TEST_SUITE_P(
    Settings, FilterChannelAgainstDefinition,
    ::testing::Values(std::make_tuple(0, 1.0f / 6.0f, 7), std::make_tuple(1, 1.0f / 6.0f, 7),
                      std::make_tuple(2, 1.0f / 6.0f, 8), std::make_tuple(3, 0.0f, 7),
                      std::make_tuple(4, 0.25f, 5), std::make_tuple(6, 0.5f, 8),
                      std::make_tuple(9, 1.0f / 6.0f, 7)));

TEST(FilterChannel, ImageNarrowerThanTheDiskUsesClampedSamples)
{
    // Parameters are texture, maxBits, percentile. A diameter of 10 over a 3 × 2 image puts most
    // window samples off the image, where they come from clamping.
    Rancour::Parameters p {9, 8, 1.0f / 6.0f};
    const RgbaArray image = testimages::randomImage(3, 2, 5u);
    Pixel6Array features = featuresOver(image);
    Rancour filter(image, features, p);
    filter.filterChannel(1, 1, 4, 0, 2, ProgressScope());
    const ReferenceFilter reference(image, 1, p);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(features(r, c)(1), reference.at(r, c).first);
            EXPECT_EQ(features(r, c)(4), reference.at(r, c).second);
        }
    }
}

TEST(FilterChannel, ConstantImageGivesTheQuantisedConstant)
{
    // maxBits 0 shifts by 8, so the expected value is 0; maxBits 3, 7 and 8 give 6, 100 and 201.
    for (int maxBits : {0, 3, 7, 8}) {
        RgbaArray image(12, 9);
        image = tessel::utility::Rgba8(201);
        Pixel6Array features = featuresOver(image);
        Rancour filter(image, features, Rancour::Parameters {3, maxBits, 1.0f / 6.0f});
        filter.filterChannel(0, 2, 5, 0, 11, ProgressScope());
        for (auto it = features.begin(); it != features.end(); ++it) {
            EXPECT_EQ((*it)(2), 201 >> (8 - maxBits));
            EXPECT_EQ((*it)(5), 201 >> (8 - maxBits));
        }
    }
}

TEST(FilterChannel, TextureZeroCopiesTheRawChannel)
{
    const RgbaArray image = testimages::randomImage(6, 7, 77u);
    Pixel6Array features = featuresOver(image);
    // Even with maxBits 3, texture 0 output must equal the unshifted channel value.
    Rancour filter(image, features, Rancour::Parameters {0, 3, 1.0f / 6.0f});
    filter.filterChannel(2, 0, 3, 0, 5, ProgressScope());
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(features(r, c)(0), image(r, c)(2));
            EXPECT_EQ(features(r, c)(3), image(r, c)(2));
        }
    }
}

TEST(FilterChannel, PercentileZeroIsOpeningAndClosingByMinimaAndMaxima)
{
    // With t = 0 the opening is the maximum of local minima, so it never exceeds the value and a
    // single bright pixel smaller than the disk disappears.
    RgbaArray image(9, 9);
    image = tessel::utility::Rgba8(10);
    image(4, 4) = tessel::utility::Rgba8(250);
    Pixel6Array features = featuresOver(image);
    Rancour filter(image, features, Rancour::Parameters {2, 8, 0.0f});
    filter.filterChannel(0, 2, 5, 0, 8, ProgressScope());
    for (auto it = features.begin(); it != features.end(); ++it)
        EXPECT_EQ((*it)(2), 10);
    EXPECT_EQ(features(4, 4)(5), 250); // a closing keeps bright details
}

TEST(Rancour, RefusesParametersOutsideTheirRanges)
{
    const RgbaArray image = testimages::randomImage(4, 4, 1u);
    Pixel6Array features = featuresOver(image);
    // Each entry breaks one range: texture below 0 or above kMaxTexture, maxBits outside 0..8, or
    // a percentile outside 0..1 or NaN.
    const Rancour::Parameters bad[] = {
        {-1, 7, 0.1f},         {Rancour::kMaxTexture + 1, 7, 0.1f},
        {2, 9, 0.1f},          {2, -1, 0.1f},
        {2, 7, -0.1f},         {2, 7, 1.5f},
        {2, 7, std::nanf("")},
    };
    for (const Rancour::Parameters &p : bad)
        EXPECT_THROW(Rancour(image, features, p), std::invalid_argument);

    Rancour good(image, features, Rancour::Parameters {2, 7, 0.1f});
    // Rejected calls: input channel 4, output component 6 (a Pixel6 has components 0..5), and a
    // last row of 4 on a four-row image.
    EXPECT_THROW(good.filterChannel(4, 0, 3, 0, 3, ProgressScope()), std::invalid_argument);
    EXPECT_THROW(good.filterChannel(0, 6, 3, 0, 3, ProgressScope()), std::invalid_argument);
    EXPECT_THROW(good.filterChannel(0, 0, 3, 0, 4, ProgressScope()), std::invalid_argument);
}

TEST(FilterChannel, ReportsEvery256thRowAndPassesACancelOn)
{
    // Records every fraction and throws NyExCancel on report number reports + 1, because left is
    // compared before it is decremented.
    struct CancelAfter : tessel::utility::XuUI
    {
        int left;
        std::vector<float> seen;
        explicit CancelAfter(int reports) : left(reports) { }
        void report(float fraction, const std::string &) override
        {
            seen.push_back(fraction);
            if (left-- == 0)
                throw NyExCancel();
        }
    };
    const RgbaArray image = testimages::randomImage(300, 5, 3u);
    Pixel6Array features = featuresOver(image);
    Rancour filter(image, features, Rancour::Parameters {2, 7, 0.2f});

    // 1000 allowed reports is more than this run makes, so the pass completes and every fraction
    // is recorded.
    CancelAfter counting(1000);
    filter.filterChannel(0, 2, 5, 0, 299, tessel::utility::ProgressScope(&counting, 0.0f, 1.0f));
    // Rows 0 and 256 of each of the three filters.
    ASSERT_EQ(counting.seen.size(), 6u);
    EXPECT_FLOAT_EQ(counting.seen[0], (1.0f / 300.0f) / 6.0f);
    EXPECT_LE(counting.seen.back(), 2.0f / 3.0f);

    // With zero left, the first report throws, and filterChannel must let the NyExCancel escape to
    // the caller.
    CancelAfter cancelling(0);
    EXPECT_THROW(filter.filterChannel(0, 2, 5, 0, 299,
                                      tessel::utility::ProgressScope(&cancelling, 0.0f, 1.0f)),
                 NyExCancel);
}

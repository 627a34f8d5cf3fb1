/*
 * Checks how tessel::ProcessorJPEG searches for a JPEG quality whose encoding fits a byte target.
 * MeasuredPhoto encodes a test photograph through Qt's own JPEG writer on demand and caches the
 * size at each quality, and measured() keeps one per photograph for the whole run. The
 * parameterised cases place targets below, at, just below, between and scaled from those reference
 * sizes and check the processor's jpegBytes and triedQualities against them. Fixed tests pin the
 * exact quality sequences at the extremes, plus abort, failed encodings and a missing destination.
 */
#include "compose/processors/ProcessorJPEG.h"

#include "compose/processors/ImageFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The most encodings any search may take; the case where only quality 100 is too large needs
// exactly this many.
constexpr int kMaxEncodings = 10;
// A result counts as close when it lies at most 2 % of the target below it.
constexpr double kBand = 0.02;

// Reference encoding through Qt's writer; the search tests compare the processor's bytes with it
// byte for byte, so both must encode the same way.
QByteArray encodedAt(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

/// A test photograph with its JPEG sizes, each encoded when first asked for.
class MeasuredPhoto
{
public:
    // The image is null if the photograph cannot be loaded; FitsTheTarget asserts against that
    // before using it.
    explicit MeasuredPhoto(const std::string &name) : image(fixtures::testPhotoPath(name.c_str()))
    {
    }

    // Each quality is encoded at most once per photograph; the map is mutable so this const method
    // can fill it.
    qint64 sizeAt(int quality) const
    {
        auto found = sizes_.find(quality);
        if (found == sizes_.end())
            found = sizes_.emplace(quality, encodedAt(image, quality).size()).first;
        return found->second;
    }

    /// Sizes are not strictly monotonic in the quality: at the lowest qualities the quantisation
    /// tables saturate and a higher quality may come out a few bytes smaller.
    qint64 smallest() const
    {
        // Scans all 101 qualities, so the first call encodes the photograph up to 101 times.
        qint64 least = sizeAt(0);
        for (int q = 1; q <= 100; ++q)
            least = std::min(least, sizeAt(q));
        return least;
    }

    const QImage image;

private:
    mutable std::map<int, qint64> sizes_;
};

const MeasuredPhoto &measured(const std::string &name)
{
    // Shared by every test in this file, so decoded photographs and measured sizes are reused;
    // references stay valid because std::map never moves its elements.
    static std::map<std::string, MeasuredPhoto> cache;
    auto found = cache.find(name);
    if (found == cache.end())
        found = cache.emplace(name, MeasuredPhoto(name)).first;
    return found->second;
}

struct SearchResult
{
    QByteArray bytes;
    QVector<int> qualities;
    QImage decoded;
};

// The decoded result goes to result.decoded, and jpegBytes and triedQualities are read only after
// wait() has returned.
SearchResult search(const QImage &source, int targetSize)
{
    SearchResult result;
    tessel::ProcessorJPEG jpeg;
    jpeg.source = &source;
    jpeg.destination = &result.decoded;
    jpeg.targetSize = targetSize;
    jpeg.start();
    jpeg.wait();
    result.bytes = jpeg.jpegBytes;
    result.qualities = jpeg.triedQualities();
    return result;
}

/// How a target is placed relative to the photograph's sizes.
enum class TargetKind {
    BelowSmallest, // one byte below the smallest size of all
    AtQuality, // exactly the size at a quality
    JustBelowQuality, // one byte below the size at a quality
    BetweenQualities, // half-way from the size at a quality to the next
    ScaledFromQuality, // the size at a quality times a factor
};

// quality is unused for BelowSmallest and factor is used only by ScaledFromQuality.
struct TargetCase
{
    const char *photo;
    TargetKind kind;
    int quality;
    double factor;
};

std::ostream &operator<<(std::ostream &out, const TargetCase &c)
{
    return out << c.photo << " kind " << int(c.kind) << " q" << c.quality << " x" << c.factor;
}

// For BetweenQualities with sizes 10000 and 10400 the target is 10200; ScaledFromQuality truncates
// the product towards zero.
int targetFor(const TargetCase &c, const MeasuredPhoto &photo)
{
    switch (c.kind) {
    case TargetKind::BelowSmallest:
        return int(photo.smallest() - 1);
    case TargetKind::AtQuality:
        return int(photo.sizeAt(c.quality));
    case TargetKind::JustBelowQuality:
        return int(photo.sizeAt(c.quality) - 1);
    case TargetKind::BetweenQualities:
        return int((photo.sizeAt(c.quality) + photo.sizeAt(c.quality + 1)) / 2);
    case TargetKind::ScaledFromQuality:
        return int(double(photo.sizeAt(c.quality)) * c.factor);
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

class JpegSearchOnPhotos : public ::testing::TestWithParam<TargetCase>
{
};

// On real photographs: few encodings, never over the target when some quality fits, and within
// 2 % below it unless no quality lands in that band next to where the search ended.
TEST_P(JpegSearchOnPhotos, FitsTheTarget)
{
    const TargetCase &c = GetParam();
    const MeasuredPhoto &photo = measured(c.photo);
    ASSERT_FALSE(photo.image.isNull()) << c.photo;
    const int target = targetFor(c, photo);
    const SearchResult result = search(photo.image, target);

    ASSERT_FALSE(result.qualities.isEmpty());
    EXPECT_LE(result.qualities.size(), kMaxEncodings);
    // The last quality tried is the one whose encoding was kept, as the byte comparison below
    // checks.
    const int kept = result.qualities.last();
    ASSERT_GE(kept, 0);
    ASSERT_LE(kept, 100);
    EXPECT_EQ(result.bytes, encodedAt(photo.image, kept)) << "keeps the last encoding";
    EXPECT_EQ(result.decoded.size(), photo.image.size());

    const qint64 size = result.bytes.size();
    // Only when the result is too large does the test need every size.
    const bool someQualityFits = size <= target || photo.smallest() <= target;
    if (!someQualityFits) {
        // When no quality fits, the search must end at quality 0, the smallest it can offer.
        EXPECT_EQ(kept, 0);
        return;
    }
    EXPECT_LE(size, target);
    // For a target of 20000, a size of 19700 is 1.5 % short and in the band, while 19500 is 2.5 %
    // short and out of it.
    const bool inBand = double(target - size) / double(target) <= kBand;
    // Missing the band is allowed only when the next quality up is already too large, so nothing
    // closer below the target sits next to where the search ended.
    const bool nextIsTooLarge = kept == 100 || photo.sizeAt(kept + 1) > target;
    EXPECT_TRUE(inBand || nextIsTooLarge)
        << "size " << size << " for target " << target << " at quality " << kept;
}

// Each of the three photographs gets 1 + 9 + 6 + 6 + 9 + 1 = 32 targets, 96 cases in all.
std::vector<TargetCase> targetCases()
{
    std::vector<TargetCase> cases;
    for (const char *photo : {"rocket.jpg", "coffee-600x400.png", "astronaut-512.png"}) {
        cases.push_back({photo, TargetKind::BelowSmallest, 0, 1.0});
        for (int q : {0, 1, 7, 24, 50, 63, 88, 99, 100})
            cases.push_back({photo, TargetKind::AtQuality, q, 1.0});
        for (int q : {1, 13, 50, 75, 97, 100})
            cases.push_back({photo, TargetKind::JustBelowQuality, q, 1.0});
        for (int q : {0, 11, 42, 68, 90, 98})
            cases.push_back({photo, TargetKind::BetweenQualities, q, 1.0});
        for (double factor : {0.99, 1.01, 1.03})
            for (int q : {20, 55, 85})
                cases.push_back({photo, TargetKind::ScaledFromQuality, q, factor});
        // A target three times the quality 100 size.
        cases.push_back({photo, TargetKind::ScaledFromQuality, 100, 3.0});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Photos, JpegSearchOnPhotos, ::testing::ValuesIn(targetCases()));

TEST(ProcessorJPEG, LargePhotographToEightyKilobytes)
{
    const QImage kite(fixtures::testPhotoPath("kite-2560x1600.jpg"));
    ASSERT_FALSE(kite.isNull());
    // 80 KiB, 81920 bytes.
    const int target = 80 * 1024;
    const SearchResult result = search(kite, target);
    EXPECT_LE(result.qualities.size(), kMaxEncodings);
    EXPECT_LE(result.bytes.size(), target);
    const int kept = result.qualities.last();
    const bool inBand = double(target - result.bytes.size()) / target <= kBand;
    // The short-circuit encodes quality kept + 1 only when the result is out of the band and below
    // 100.
    EXPECT_TRUE(inBand || kept == 100 || encodedAt(kite, kept + 1).size() > target);
    EXPECT_EQ(result.decoded.size(), kite.size());
}

TEST(ProcessorJPEG, EverythingFitsGivesQualityHundred)
{
    const MeasuredPhoto &photo = measured("rocket.jpg");
    const SearchResult result = search(photo.image, int(photo.sizeAt(100) * 2));
    // Every quality fits, so the search climbs from 50 with shrinking steps to 100 in nine
    // encodings and keeps the largest file.
    EXPECT_EQ(result.qualities, (QVector<int> {50, 75, 87, 93, 96, 97, 98, 99, 100}));
    EXPECT_EQ(result.bytes.size(), photo.sizeAt(100));
}

TEST(ProcessorJPEG, OnlyQualityHundredTooLargeTakesTenEncodings)
{
    const MeasuredPhoto &photo = measured("rocket.jpg");
    const int target = int(photo.sizeAt(100) - 1);
    // Guards the premise: if quality 99 sat inside the band the search could stop there, and the
    // sequence below would not hold.
    ASSERT_LT(photo.sizeAt(99), 0.98 * target) << "quality 99 must lie outside the band";
    const SearchResult result = search(photo.image, target);
    // After quality 100 fails by one byte, the tenth encoding steps back to 99, and that encoding
    // is kept.
    EXPECT_EQ(result.qualities, (QVector<int> {50, 75, 87, 93, 96, 97, 98, 99, 100, 99}));
    EXPECT_EQ(result.bytes.size(), photo.sizeAt(99));
}

TEST(ProcessorJPEG, NothingFitsKeepsQualityZero)
{
    const MeasuredPhoto &photo = measured("coffee-600x400.png");
    // The mirror of the climb in EverythingFitsGivesQualityHundred: halving down from 50 to 0 when
    // nothing fits.
    const QVector<int> down {50, 25, 13, 7, 4, 3, 2, 1, 0};
    // One byte below the smallest size, one byte and zero bytes all end at quality 0 with its
    // encoding kept.
    for (int target : {int(photo.smallest() - 1), 1, 0}) {
        const SearchResult result = search(photo.image, target);
        EXPECT_EQ(result.qualities, down) << "target " << target;
        EXPECT_EQ(result.bytes, encodedAt(photo.image, 0)) << "target " << target;
        EXPECT_EQ(result.decoded.size(), photo.image.size()) << "target " << target;
    }
}

TEST(ProcessorJPEG, NegativeTargetCountsAsHuge)
{
    const MeasuredPhoto &photo = measured("rocket.jpg");
    const SearchResult result = search(photo.image, -1);
    // A negative target fits every quality, so the search ends at 100.
    EXPECT_EQ(result.qualities.last(), 100);
}

TEST(ProcessorJPEG, AbortBeforeTheRunEncodesNothing)
{
    const MeasuredPhoto &photo = measured("rocket.jpg");
    QImage destination = fixtures::uniformImage(2, 2, 5);
    tessel::ProcessorJPEG jpeg;
    jpeg.source = &photo.image;
    jpeg.destination = &destination;
    jpeg.targetSize = 20000;
    jpeg.abort();
    jpeg.start();
    jpeg.wait();
    // No encoding was attempted, so both the quality list and the bytes stay empty.
    EXPECT_TRUE(jpeg.triedQualities().isEmpty());
    EXPECT_TRUE(jpeg.jpegBytes.isEmpty());
    EXPECT_EQ(destination.size(), QSize(2, 2));
}

TEST(ProcessorJPEG, FailedEncodingsLeaveNoBytesAndTheDestinationAsItWas)
{
    const QImage empty;
    // An empty image and a null pointer both give empty encodings.
    for (const QImage *source : {&empty, static_cast<const QImage *>(nullptr)}) {
        QImage destination = fixtures::uniformImage(2, 2, 5);
        tessel::ProcessorJPEG jpeg;
        jpeg.source = source;
        jpeg.destination = &destination;
        jpeg.targetSize = 20000;
        jpeg.start();
        jpeg.wait();
        EXPECT_TRUE(jpeg.jpegBytes.isEmpty());
        // The expected sequence is the same one as when every quality fits.
        EXPECT_EQ(jpeg.triedQualities(), (QVector<int> {50, 75, 87, 93, 96, 97, 98, 99, 100}));
        // With nothing decoded, the destination keeps its former 2 by 2 size.
        EXPECT_EQ(destination.size(), QSize(2, 2));
    }
}

TEST(ProcessorJPEG, MissingDestinationStillDeliversTheBytes)
{
    const MeasuredPhoto &photo = measured("rocket.jpg");
    tessel::ProcessorJPEG jpeg;
    jpeg.source = &photo.image;
    jpeg.targetSize = int(photo.sizeAt(60));
    jpeg.start();
    jpeg.wait();
    EXPECT_FALSE(jpeg.jpegBytes.isEmpty());
    // The target equals the quality 60 size, so the kept bytes can be no larger.
    EXPECT_LE(jpeg.jpegBytes.size(), photo.sizeAt(60));
}

} // namespace

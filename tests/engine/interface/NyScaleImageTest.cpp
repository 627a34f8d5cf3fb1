/*
 * Exercises NyScaleImage, which shrinks an 8-bit RGBA image into a smaller target by taking, for
 * each target sample, the mean of the two middle values in a block of source samples. Equal sizes
 * are copied as they are, ratio 2 uses 2 by 2 blocks, and ratios 3 and 7 use blocks of 4 and 8.
 * Other ratios, bad records and blocks bigger than the source give NyErrException, and other
 * formats give NyErrFormat, each leaving the target unwritten. Buffer gives each test a caller
 * buffer with optional row padding, and median2 rebuilds the expected value for a 2 by 2 block.
 */
#include "engine/interface/NyEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A caller buffer of 8-bit pixels with a chosen row stride, and its record.
struct Buffer
{
    int width;
    int height;
    int stride;
    std::vector<std::uint8_t> bytes;

    // The stride is four bytes per pixel plus padBytes, so the padding at the end of each row sits
    // outside the pixels.
    Buffer(int w, int h, int padBytes = 0, std::uint8_t fill = 0)
        : width(w), height(h), stride(4 * w + padBytes),
          bytes(std::size_t(stride) * std::size_t(h), fill)
    {
    }

    // With x equal to width this points into the row padding, which the copy test uses to check
    // the padding stays untouched.
    std::uint8_t *pixel(int x, int y) { return bytes.data() + std::size_t(y) * stride + 4 * x; }
    NyImage record(int format = NyFormatRgba8)
    {
        return {width, height, stride, format, bytes.data()};
    }
};

// A fixed seed makes the random contents the same on every run.
Buffer randomBuffer(int w, int h, int padBytes, unsigned seed)
{
    Buffer b(w, h, padBytes);
    std::mt19937 random(seed);
    for (auto &byte : b.bytes)
        byte = std::uint8_t(random());
    return b;
}

// Sorting four values and averaging the middle two with integer division: {10, 20, 30, 40} gives
// (20 + 30) / 2 = 25.
int median2(int a, int b, int c, int d)
{
    int v[4] = {a, b, c, d};
    std::sort(v, v + 4);
    return (v[1] + v[2]) / 2;
}

} // namespace

TEST(NyScaleImage, EqualSizesCopyExactly)
{
    Buffer source = randomBuffer(13, 7, 8, 1);
    // The 4 padding bytes per row are filled with 0xEE, so any write past a row would show.
    Buffer target(13, 7, 4, 0xEE);
    ASSERT_EQ(NyScaleImage(target.record(), source.record()), NyOk);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(target.pixel(x, y)[k], source.pixel(x, y)[k]);
        }
        // Padding bytes between rows are not pixels and stay as they were.
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(target.pixel(13, y)[k], 0xEE);
    }
}

TEST(NyScaleImage, TwoByTwoBlockGivesTheMeanOfItsMiddleValues)
{
    Buffer source(2, 2);
    const std::uint8_t values[4] = {10, 20, 30, 40};
    // Only channel 2 is set; the other channels stay 0.
    for (int i = 0; i < 4; ++i)
        source.pixel(i % 2, i / 2)[2] = values[i];
    Buffer target(1, 1);
    ASSERT_EQ(NyScaleImage(target.record(), source.record()), NyOk);
    EXPECT_EQ(target.pixel(0, 0)[2], 25);
}

TEST(NyScaleImage, OddSizeTakesTheLastRowsAndColumnsForTheRemainder)
{
    Buffer source = randomBuffer(1001, 1001, 0, 2);
    Buffer target(501, 501);
    ASSERT_EQ(NyScaleImage(target.record(), source.record()), NyOk);
    // Every 25th index up to 500 is checked, so the last row and column, at 500, are included.
    for (int i = 0; i < 501; i += 25) {
        for (int k = 0; k < 4; ++k) {
            // Last target row: source rows 999 and 1000; last column likewise.
            const int x = std::min(2 * i, 999);
            EXPECT_EQ(target.pixel(i, 500)[k],
                      median2(source.pixel(x, 999)[k], source.pixel(x + 1, 999)[k],
                              source.pixel(x, 1000)[k], source.pixel(x + 1, 1000)[k]));
            EXPECT_EQ(target.pixel(500, i)[k],
                      median2(source.pixel(999, x)[k], source.pixel(1000, x)[k],
                              source.pixel(999, x + 1)[k], source.pixel(1000, x + 1)[k]));
        }
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(target.pixel(500, 500)[k],
                  median2(source.pixel(999, 999)[k], source.pixel(1000, 999)[k],
                          source.pixel(999, 1000)[k], source.pixel(1000, 1000)[k]));
}

TEST(NyScaleImage, RatiosThreeAndSevenUseBlocksOfFourAndEight)
{
    // 9 / 3 = 3 -> blocks of 4 (target 3 = ceil(9 / 4)); 21 / 3 = 7 -> blocks of 8.
    for (int sourceSize : {9, 21}) {
        Buffer source(sourceSize, sourceSize, 0, 100);
        // Make one pixel of the first block stand out; a median ignores it.
        source.pixel(1, 1)[0] = 250;
        Buffer target(3, 3, 0, 1);
        ASSERT_EQ(NyScaleImage(target.record(), source.record()), NyOk) << sourceSize;
        // The first block is 4 by 4 with fifteen 100s and one 250, so the mean of the middle two
        // is 100.
        EXPECT_EQ(target.pixel(0, 0)[0], 100);
        EXPECT_EQ(target.pixel(2, 2)[3], 100);
    }
}

TEST(NyScaleImage, FormatsOtherThanEightBitAnswerFormatError)
{
    Buffer source(4, 4);
    Buffer target(2, 2, 0, 9);
    // 17 is not a known format; each format is tried once on the target and once on the source.
    for (int format :
         std::initializer_list<int> {NyFormatStatus, NyFormatRgba16, NyFormatRgba15, 17}) {
        EXPECT_EQ(NyScaleImage(target.record(format), source.record()), NyErrFormat);
        EXPECT_EQ(NyScaleImage(target.record(), source.record(format)), NyErrFormat);
    }
    EXPECT_EQ(target.pixel(0, 0)[0], 9);
}

// Ratio 3 calls for 4 by 4 blocks, which do not fit in a 3 by 3 source.
TEST(NyScaleImage, SourceSmallerThanItsBlockAnswersException)
{
    Buffer source(3, 3, 0, 5);
    Buffer target(1, 1, 0, 9);
    EXPECT_EQ(NyScaleImage(target.record(), source.record()), NyErrException);
    EXPECT_EQ(target.pixel(0, 0)[0], 9);
}

TEST(NyScaleImage, UnservedRatiosAnswerExceptionAndLeaveTheTarget)
{
    for (int ratio : {5, 6, 9, 16}) {
        // Each source is ratio times the 4 by 4 target, so only the ratio is unsupported.
        Buffer source(ratio * 4, ratio * 4, 0, 5);
        Buffer target(4, 4, 0, 9);
        EXPECT_EQ(NyScaleImage(target.record(), source.record()), NyErrException) << ratio;
        for (std::uint8_t byte : target.bytes)
            ASSERT_EQ(byte, 9);
    }
}

TEST(NyScaleImage, UnusableRecordsAnswerExceptionAndLeaveTheTarget)
{
    Buffer source(8, 8, 0, 5);
    Buffer target(4, 4, 0, 9);
    const NyImage goodSource = source.record();
    const NyImage goodTarget = target.record();

    struct Case
    {
        const char *what;
        NyImage target;
        NyImage source;
    };
    std::vector<Case> cases;
    // Takes a copy of a good record and applies one change to it.
    const auto with = [](NyImage image, auto change) {
        change(image);
        return image;
    };
    cases.push_back({"null source pixels", goodTarget,
                     with(goodSource, [](NyImage &i) { i.pixels = nullptr; })});
    cases.push_back({"null target pixels", with(goodTarget, [](NyImage &i) { i.pixels = nullptr; }),
                     goodSource});
    cases.push_back({"zero width", goodTarget, with(goodSource, [](NyImage &i) { i.width = 0; })});
    cases.push_back(
        {"negative height", goodTarget, with(goodSource, [](NyImage &i) { i.height = -8; })});
    cases.push_back(
        {"zero target height", with(goodTarget, [](NyImage &i) { i.height = 0; }), goodSource});
    // 28 bytes is one pixel short of an 8-pixel row of 32.
    cases.push_back(
        {"stride below a row", goodTarget, with(goodSource, [](NyImage &i) { i.stride = 28; })});
    cases.push_back(
        {"negative stride", goodTarget, with(goodSource, [](NyImage &i) { i.stride = -32; })});
    cases.push_back({"stride not whole pixels", goodTarget,
                     with(goodSource, [](NyImage &i) { i.stride = 34; })});
    // 0x40000001 pixels times 4 bytes does not fit in an int.
    cases.push_back({"width overflowing a row", goodTarget,
                     with(goodSource, [](NyImage &i) { i.width = 0x40000001; })});
    cases.push_back({"larger target than required",
                     with(goodTarget, [](NyImage &i) { i.width = 3; }), goodSource});
    cases.push_back({"target larger than the source",
                     with(goodTarget,
                          [&](NyImage &i) {
                              i.width = 4;
                              i.height = 4;
                          }),
                     with(goodSource, [](NyImage &i) {
                         i.width = 3;
                         i.height = 4;
                     })});

    for (const Case &c : cases) {
        EXPECT_EQ(NyScaleImage(c.target, c.source), NyErrException) << c.what;
        // The records point into target's bytes, so this checks that no case wrote to the buffer.
        for (std::uint8_t byte : target.bytes)
            ASSERT_EQ(byte, 9) << c.what;
    }
}

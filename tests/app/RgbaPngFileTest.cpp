/*
 * Checks that RgbaPngFile::read turns each accepted PNG kind into 8-bit blue, green, red, alpha
 * bytes in a LaunchPixels buffer, and refuses other kinds, damaged files and over-large images
 * with PngFileError. It also checks that RgbaPngFile::write produces 8-bit RGBA PNGs that read
 * back to the same bytes. Inputs are built with PngBuilder or written as raw bytes into the
 * fixture's temporary folder. Writing is also checked for replacing a file by rename and for
 * leaving nothing behind when it fails.
 */
#include "app/RgbaPngFile.h"
#include "app/PngBuilder.h"
#include "testsupport/CaseNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>

namespace {

// 64 << 20 is 67,108,864 bytes, a ceiling far above the small test images so that it refuses none
// of them.
constexpr std::size_t ceiling = 64u << 20;

class RgbaPngFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a void function. The
    // file closes when `file` leaves scope, so the bytes are on disk before the caller reads the
    // returned path.
    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    // Flattens the buffer row by row over the full stride, so any padding bytes at a row's end are
    // compared too.
    static std::vector<int> pixelBytes(const LaunchPixels &pixels)
    {
        std::vector<int> bytes;
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.stride(); ++x)
                bytes.push_back(pixels.row(y)[x]);
        return bytes;
    }

    QTemporaryDir dir;
};

struct KindCase
{
    const char *name;
    int colourType;
    int bitDepth;
    bool interlaced;
    std::vector<std::uint16_t> samples; // two pixels
    std::vector<int> expected; // B, G, R, A of both
};

/// The case's name stands for it in test names and messages.
GLIM_CASE_NAME(KindCase, name);

class AcceptedKinds : public RgbaPngFileTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(AcceptedKinds, BecomeBlueGreenRedAlphaBytes)
{
    const KindCase &kind = GetParam();
    PngBuilder builder;
    builder.width = 2;
    builder.colourType = kind.colourType;
    builder.bitDepth = kind.bitDepth;
    builder.interlaced = kind.interlaced;
    builder.samples = kind.samples;
    builder.writeTo(path("in.png"));
    const LaunchPixels pixels = RgbaPngFile::read(path("in.png"), ceiling);
    EXPECT_EQ(pixels.width(), 2);
    EXPECT_EQ(pixels.height(), 1);
    // Two pixels of four bytes each give a stride of 8.
    EXPECT_EQ(pixels.stride(), 8);
    EXPECT_EQ(pixelBytes(pixels), kind.expected);
}

// The expected bytes agree with scaling 16-bit samples as (v + 128) / 257. In Rgb16, 65535, 128
// and 129 give R 255, G 0 and B 1, stored as 1, 0, 255, 255, and an alpha of 32896 gives 128.
// Opaque kinds get alpha 255, and grey is copied into all three colour bytes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AcceptedKinds,
    ::testing::Values(
        KindCase {"Rgb16",
                  2,
                  16,
                  false,
                  {65535, 128, 129, 0, 257, 65534},
                  {1, 0, 255, 255, 255, 1, 0, 255}},
        KindCase {"Rgb16Interlaced",
                  2,
                  16,
                  true,
                  {65535, 128, 129, 0, 257, 65534},
                  {1, 0, 255, 255, 255, 1, 0, 255}},
        KindCase {"Rgba16",
                  6,
                  16,
                  false,
                  {65535, 128, 129, 32896, 0, 0, 0, 127},
                  {1, 0, 255, 128, 0, 0, 0, 0}},
        KindCase {
            "Rgb8", 2, 8, false, {10, 20, 30, 40, 50, 60}, {30, 20, 10, 255, 60, 50, 40, 255}},
        KindCase {
            "Rgba8", 6, 8, false, {10, 20, 30, 7, 40, 50, 60, 0}, {30, 20, 10, 7, 60, 50, 40, 0}},
        KindCase {"Grey8", 0, 8, false, {9, 200}, {9, 9, 9, 255, 200, 200, 200, 255}},
        KindCase {"Grey16", 0, 16, false, {65535, 129}, {255, 255, 255, 255, 1, 1, 1, 255}}),
    [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

TEST_F(RgbaPngFileTest, RefusedKindsAndDamagedFilesRaise)
{
    const PngBuilder palette = PngBuilder::paletteImage();
    PngBuilder greyAlpha;
    greyAlpha.colourType = 4;
    greyAlpha.samples = {1, 2};
    PngBuilder lowDepth;
    lowDepth.colourType = 0;
    lowDepth.bitDepth = 4;
    lowDepth.samples = {3};
    const PngBuilder big = PngBuilder::greyRgbSquare(64, 77);
    const QByteArray whole = big.encode();

    // Each entry must raise. They cover palette, grey-with-alpha and 4-bit kinds, half of a valid
    // file, a 100000 × 100000 header whose 8-bit buffer would need 4×10^10 bytes, no bytes at all
    // and a non-PNG signature.
    const std::vector<std::pair<const char *, QByteArray>> files {
        {"palette", palette.encode()},
        {"grey-alpha", greyAlpha.encode()},
        {"depth-4", lowDepth.encode()},
        {"truncated", whole.left(whole.size() / 2)},
        {"huge-header", pngHeaderOnly(100000, 100000)},
        {"empty", QByteArray()},
        {"not-png", QByteArray("GIF89a not a png at all")}};
    // The streamed name tells which file failed to raise.
    for (const auto &[name, bytes] : files)
        EXPECT_THROW(RgbaPngFile::read(writeBytes(name, bytes), ceiling), PngFileError) << name;
    EXPECT_THROW(RgbaPngFile::read(path("missing.png"), ceiling), PngFileError);
    // A chunk that claims almost a gigabyte, in a file that ends right after its name.
    QByteArray forged = pngHeaderOnly(4, 3);
    forged.append("\x3a\x4b\x47\x44tEXt", 8);
    EXPECT_THROW(RgbaPngFile::read(writeBytes("forged-chunk", forged), ceiling), PngFileError);
    EXPECT_THROW(RgbaPngFile::read(path(""), ceiling), PngFileError);
}

TEST_F(RgbaPngFileTest, TheCeilingCountsTheEightBitBuffer)
{
    PngBuilder image;
    image.width = 16;
    image.height = 8;
    image.samples.assign(16 * 8 * 3, 1);
    image.writeTo(path("in.png"));
    // The ceiling is compared with width × height × 4 of the 8-bit output, not with the 16 × 8 × 3
    // input samples. A ceiling of 512 bytes passes and 511 raises, so a buffer exactly at the
    // ceiling is allowed.
    EXPECT_NO_THROW(RgbaPngFile::read(path("in.png"), 16 * 8 * 4));
    EXPECT_THROW(RgbaPngFile::read(path("in.png"), 16 * 8 * 4 - 1), PngFileError);
}

TEST_F(RgbaPngFileTest, WritesEightBitRgbaRowsInOrder)
{
    LaunchPixels pixels(2, 2);
    // Bytes are laid out blue, green, red, alpha per pixel, so pixel (0, 0) is B 1, G 2, R 3, A 4.
    const std::uint8_t bgra[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::copy(std::begin(bgra), std::end(bgra), pixels.data());
    RgbaPngFile::write(path("out.png"), pixels);

    QFile file(path("out.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const PngHeader header = readPngHeader(file.readAll());
    EXPECT_EQ(header.width, 2u);
    EXPECT_EQ(header.height, 2u);
    EXPECT_EQ(header.bitDepth, 8);
    EXPECT_EQ(header.colourType, 6);
    EXPECT_EQ(header.compression, 0);
    EXPECT_EQ(header.filter, 0);
    EXPECT_EQ(header.interlace, 0);

    // Read back through the reader: the same bytes, blue first.
    const LaunchPixels back = RgbaPngFile::read(path("out.png"), ceiling);
    EXPECT_EQ(pixelBytes(back), pixelBytes(pixels));
}

TEST_F(RgbaPngFileTest, ReplacingAFileSwapsItWholeAndLeavesNothingBeside)
{
    LaunchPixels pixels(3, 1);
    // Byte 3 is the first pixel's alpha; this one non-zero byte makes the written image differ
    // from an all-zero one.
    pixels.data()[3] = 200;
    writeBytes("same.png", "old contents");
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path("same.png")).constData(), &before), 0);
    RgbaPngFile::write(path("same.png"), pixels);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path("same.png")).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "written in place instead of renamed over";
    EXPECT_EQ(pixelBytes(RgbaPngFile::read(path("same.png"), ceiling)), pixelBytes(pixels));
    // Only the target is left, so the replacement leaves no temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"same.png"});
}

TEST_F(RgbaPngFileTest, UnwritablePlacesRaiseAndLeaveNothing)
{
    LaunchPixels pixels(1, 1);
    // These are three failures: a missing parent folder, a path that is the folder itself and an
    // empty buffer. The listing afterwards shows that none of them left a partial or temporary
    // file.
    EXPECT_THROW(RgbaPngFile::write(path("no-such-folder/out.png"), pixels), PngFileError);
    EXPECT_THROW(RgbaPngFile::write(dir.path(), pixels), PngFileError);
    EXPECT_THROW(RgbaPngFile::write(path("empty.png"), LaunchPixels()), PngFileError);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

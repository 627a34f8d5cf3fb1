/*
 * Tests how a file becomes a CvSourceImage. Each case checks which reader is picked (a direct
 * 16-bit PNG or TIFF reader, or the toolkit reader), then the pixel order and 16→8-bit rounding,
 * the reduction of toolkit images to 1280 on the longer side after EXIF rotation, and palette
 * alpha. Other cases check the warning for unreadable files, refusal of oversized headers before
 * allocation, and the lines logged on load. The fixture gives each test a temporary folder and a
 * ShellServicesStub that collects warnings and log lines.
 */
#include "model/CvSourceImage.h"
#include "model/DeepImageReader.h"
#include "model/GmModel.h"
#include "model/ImageMemoryCeiling.h"
#include "tests/model/FakeEngine.h"
#include "tests/model/ImageFiles.h"
#include "tests/model/JpegBuilder.h"
#include "tests/model/ModelFixtures.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

using namespace imagefiles;

namespace {

// Every channel depends on x or y, and alpha varies too. A swapped channel, a misplaced pixel or a
// replaced alpha therefore changes the comparison.
Rgba16 pattern(int x, int y)
{
    return {std::uint16_t(x * 1000 + 7), std::uint16_t(y * 1000 + 300), std::uint16_t(40000 + x),
            std::uint16_t(20000 + y)};
}

// Encodes into memory through a QBuffer. A quality of −1 leaves the encoder's default.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QImage solid(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(colour);
    return image;
}

// The 16-bit pixel (x, y) of a kind 1 image, in the engine's order blue, green, red, alpha.
const std::uint16_t *deepPixel(const NyImage &buffer, int x, int y)
{
    // The stride is in bytes, so the row is found by byte offset before stepping 4 channels per
    // pixel as 16-bit values.
    return reinterpret_cast<const std::uint16_t *>(static_cast<const unsigned char *>(buffer.pixels)
                                                   + std::size_t(y) * buffer.stride)
        + std::size_t(x) * 4;
}

class CvSourceImageLoadTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp ends the test when the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    ShellServicesStub shell;
};

struct KindCase
{
    const char *name;
    std::function<bool(const QString &)> write;
    CvSourceImage::PixelKind kind;
    QSize size;
};

} // namespace

// 16-bit PNG with or without alpha, and interleaved 16-bit RGB TIFF, load as Deep16. 16-bit TIFF
// with alpha or separate planes, 8-bit TIFF, PNG8, JPEG and BMP go to the toolkit. image() is
// ARGB32 in every case, and only Deep16 reports NyFormatRgba16.
TEST_F(CvSourceImageLoadTest, EachFileLoadsWithTheReaderThatKeepsMostPrecision)
{
    const auto deep = pixels16(5, 4, pattern);
    const std::vector<KindCase> cases = {
        {"png16 rgb",
         [&](const QString &p) { return writePng16(p, 5, 4, deep, Alpha::Without); },
         CvSourceImage::Deep16,
         {5, 4}},
        {"png16 rgba",
         [&](const QString &p) { return writePng16(p, 5, 4, deep, Alpha::With); },
         CvSourceImage::Deep16,
         {5, 4}},
        {"tiff16 rgb",
         [&](const QString &p) {
             return writeTiff(p, 5, 4, deep, 16, Alpha::Without, Planes::Interleaved);
         },
         CvSourceImage::Deep16,
         {5, 4}},
        {"tiff16 rgba goes to the toolkit",
         [&](const QString &p) {
             return writeTiff(p, 5, 4, deep, 16, Alpha::With, Planes::Interleaved);
         },
         CvSourceImage::ToolkitImage,
         {5, 4}},
        {"tiff16 planes go to the toolkit",
         [&](const QString &p) {
             return writeTiff(p, 5, 4, deep, 16, Alpha::Without, Planes::Separate);
         },
         CvSourceImage::ToolkitImage,
         {5, 4}},
        {"tiff8",
         [&](const QString &p) {
             return writeTiff(p, 5, 4, deep, 8, Alpha::Without, Planes::Interleaved);
         },
         CvSourceImage::ToolkitImage,
         {5, 4}},
        {"png8",
         [](const QString &p) { return writeBytes(p, encoded(solid(6, 3, qRgb(1, 2, 3)), "PNG")); },
         CvSourceImage::ToolkitImage,
         {6, 3}},
        {"jpeg",
         [](const QString &p) {
             return writeBytes(p, encoded(solid(6, 3, qRgb(9, 9, 9)), "JPEG"));
         },
         CvSourceImage::ToolkitImage,
         {6, 3}},
        {"bmp",
         [](const QString &p) { return writeBytes(p, encoded(solid(6, 3, qRgb(9, 9, 9)), "BMP")); },
         CvSourceImage::ToolkitImage,
         {6, 3}},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name with spaces replaced gives each case its own file.
        const QString file = path(QString::fromLatin1(c.name).replace(' ', '_'));
        ASSERT_TRUE(c.write(file));
        CvSourceImage image(file);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.kind(), c.kind);
        EXPECT_EQ(image.image().size(), c.size);
        EXPECT_EQ(image.image().format(), QImage::Format_ARGB32);
        EXPECT_EQ(image.format(), c.kind == CvSourceImage::Deep16 ? NyFormatRgba16 : NyFormatRgba8);
    }
    EXPECT_TRUE(shell.warnings.isEmpty());
    // allocationLimit() is in megabytes, so it is scaled by 1024·1024 for comparison with the
    // ceiling in bytes.
    EXPECT_EQ(std::size_t(QImageReader::allocationLimit()) * 1024 * 1024,
              ImageMemoryCeiling::bytes())
        << "the toolkit reader shares the ceiling";
}

TEST_F(CvSourceImageLoadTest, DeepPixelsKeepTheirSixteenBitsInEngineOrder)
{
    const auto deep = pixels16(5, 4, pattern);
    struct Case
    {
        const char *name;
        std::function<bool(const QString &)> write;
        bool keepsAlpha;
    };
    const std::vector<Case> cases = {
        {"png rgb", [&](const QString &p) { return writePng16(p, 5, 4, deep, Alpha::Without); },
         false},
        {"png rgba", [&](const QString &p) { return writePng16(p, 5, 4, deep, Alpha::With); },
         true},
        {"tiff rgb",
         [&](const QString &p) {
             return writeTiff(p, 5, 4, deep, 16, Alpha::Without, Planes::Interleaved);
         },
         false},
        {"tiff rgb tiled", [&](const QString &p) { return writeTiledTiff16(p, 5, 4, deep, 16); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name).replace(' ', '_'));
        ASSERT_TRUE(c.write(file));
        CvSourceImage image(file);
        ASSERT_EQ(image.kind(), CvSourceImage::Deep16);
        const NyImage buffer = image.engineImage();
        EXPECT_EQ(buffer.format, NyFormatRgba16);
        // 5 pixels × 4 channels × 2 bytes, with no padding.
        EXPECT_EQ(buffer.stride, 5 * 8);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Rgba16 want = pattern(x, y);
                const std::uint16_t *got = deepPixel(buffer, x, y);
                ASSERT_EQ(got[0], want.b);
                ASSERT_EQ(got[1], want.g);
                ASSERT_EQ(got[2], want.r);
                // Sources without alpha get full alpha 65535.
                ASSERT_EQ(got[3], c.keepsAlpha ? want.a : 65535);
            }
        }
    }
}

TEST_F(CvSourceImageLoadTest, SixteenToEightBitsRoundsAsTheTableSays)
{
    const std::vector<std::pair<std::uint16_t, int>> table
        = {{0, 0}, {128, 0}, {129, 1}, {385, 1}, {386, 2}, {65535, 255}, {32896, 128}};
    const int w = int(table.size());
    const auto deep = pixels16(w, 1, [&](int x, int) {
        const std::uint16_t v = table[std::size_t(x)].first;
        // Alpha is set to the same value, so all four bytes of each pixel are compared.
        return Rgba16 {v, v, v, v};
    });
    ASSERT_TRUE(writePng16(path("levels.png"), w, 1, deep, Alpha::With));
    CvSourceImage image(path("levels.png"));
    ASSERT_EQ(image.kind(), CvSourceImage::Deep16);
    const uchar *bytes = image.image().constBits();
    for (int x = 0; x < w; ++x) {
        SCOPED_TRACE(table[std::size_t(x)].first);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(bytes[x * 4 + c], table[std::size_t(x)].second);
    }
}

TEST_F(CvSourceImageLoadTest, ToolkitImagesAreReducedToTheLongerSide)
{
    struct Case
    {
        QSize stored;
        QSize loaded;
    };
    // The aspect ratio is kept and rounded up. 3000×2000 becomes 1280 × 853.3 → 854, and 1281×1000
    // becomes 1280 × 999.2 → 1000. Images already within 1280 are unchanged.
    const std::vector<Case> cases = {{{3000, 2000}, {1280, 854}},
                                     {{2000, 2000}, {1280, 1280}},
                                     {{1281, 1000}, {1280, 1000}},
                                     {{1000, 1281}, {1000, 1280}},
                                     {{1280, 900}, {1280, 900}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.width() << " x " << c.stored.height());
        // The same name is overwritten in each iteration.
        const QString file = path(QStringLiteral("big.jpg"));
        ASSERT_TRUE(writeBytes(
            file,
            encoded(solid(c.stored.width(), c.stored.height(), qRgb(200, 10, 10)), "JPEG", 50)));
        CvSourceImage image(file);
        ASSERT_EQ(image.kind(), CvSourceImage::ToolkitImage);
        EXPECT_EQ(image.image().size(), c.loaded);
    }
}

TEST_F(CvSourceImageLoadTest, DeepImagesAreNotReduced)
{
    // 3000 wide, above the toolkit limit, yet the deep reader keeps full size.
    const auto deep = pixels16(3000, 2000, [](int, int) { return Rgba16 {1, 2, 3, 65535}; });
    ASSERT_TRUE(writePng16(path("wide.png"), 3000, 2000, deep, Alpha::Without));
    CvSourceImage image(path("wide.png"));
    EXPECT_EQ(image.kind(), CvSourceImage::Deep16);
    EXPECT_EQ(image.image().size(), QSize(3000, 2000));
}

TEST_F(CvSourceImageLoadTest, OrientationSixTurnsBeforeTheReduction)
{
    // Stored 2000 x 1500, left half red: upright it is 1500 x 2000 with red on top, and the
    // reduction then makes it 960 x 1280.
    QImage stored(2000, 1500, QImage::Format_RGB32);
    stored.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 1000; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray jpeg = encoded(stored, "JPEG", 60);
    const auto app1
        = exiftest::JpegBuilder()
              .exif(exiftest::JpegBuilder::orientationBlock(6, exiftest::ByteOrder::Intel))
              .bytes();
    // Inserts the APP1 block after the two-byte JPEG start-of-image marker.
    jpeg.insert(2, QByteArray(reinterpret_cast<const char *>(app1.data()), qsizetype(app1.size())));
    ASSERT_TRUE(writeBytes(path("six.jpg"), jpeg));

    CvSourceImage image(path("six.jpg"));
    ASSERT_EQ(image.kind(), CvSourceImage::ToolkitImage);
    ASSERT_EQ(image.image().size(), QSize(960, 1280));
    // Near the top the upright image is red, and near the bottom it is blue.
    EXPECT_GT(qRed(image.image().pixel(480, 100)), 200);
    EXPECT_GT(qBlue(image.image().pixel(480, 1180)), 200);
}

TEST_F(CvSourceImageLoadTest, PaletteTransparencyIsKept)
{
    QImage palette(4, 2, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(0, 0, 0, 0), qRgba(10, 200, 30, 255)});
    palette.fill(1);
    // Index 0 is the transparent palette entry, so only pixel (0, 0) is clear.
    palette.setPixel(0, 0, 0);
    ASSERT_TRUE(writeBytes(path("palette.png"), encoded(palette, "PNG")));

    CvSourceImage image(path("palette.png"));
    ASSERT_EQ(image.kind(), CvSourceImage::ToolkitImage);
    EXPECT_EQ(image.image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.image().pixel(0, 0)), 0);
    EXPECT_EQ(image.image().pixel(1, 0), qRgba(10, 200, 30, 255));
}

TEST_F(CvSourceImageLoadTest, FilesNoReaderTakesWarnAndStayInvalid)
{
    const auto deep = pixels16(40, 30, pattern);
    ASSERT_TRUE(writePng16(path("whole.png"), 40, 30, deep, Alpha::Without));
    ASSERT_TRUE(
        writeTiff(path("whole.tif"), 40, 30, deep, 16, Alpha::Without, Planes::Interleaved));
    ASSERT_TRUE(writeTruncatedCopy(path("whole.png"), path("truncated.png"), 30));
    ASSERT_TRUE(writeTruncatedCopy(path("whole.tif"), path("truncated.tif"), 3000));
    ASSERT_TRUE(writePngHeaderOnly(path("huge.png"), 100000, 100000));
    ASSERT_TRUE(writeBytes(path("noise.jpg"), QByteArray(300, '\x5a')));

    // Each file gets exactly one warning naming its path, no log line, and no override cursor left
    // behind. The files are: PNG cut to 30 bytes, TIFF cut to 3000, a header claiming
    // 100000×100000, 300 bytes of noise, and a missing file.
    for (const char *name :
         {"truncated.png", "truncated.tif", "huge.png", "noise.jpg", "absent.png"}) {
        SCOPED_TRACE(name);
        shell.warnings.clear();
        shell.logLines.clear();
        const QString file = path(QString::fromLatin1(name));
        CvSourceImage image(file);
        EXPECT_FALSE(image.isValid());
        EXPECT_EQ(shell.warnings,
                  QStringList {QStringLiteral("Product: Sorry - could not open file ") + file});
        EXPECT_TRUE(shell.logLines.isEmpty());
        EXPECT_FALSE(QGuiApplication::overrideCursor());
    }
}

TEST_F(CvSourceImageLoadTest, FilesCutInsideTheirPixelsNeverReachTheDirectReaders)
{
    const auto deep = pixels16(40, 30, pattern);
    ASSERT_TRUE(writePng16(path("whole.png"), 40, 30, deep, Alpha::Without));
    ASSERT_TRUE(
        writeTiff(path("whole.tif"), 40, 30, deep, 16, Alpha::Without, Planes::Interleaved));
    ASSERT_TRUE(writeTruncatedCopy(path("whole.png"), path("cut.png"),
                                   QFileInfo(path("whole.png")).size() / 2));
    ASSERT_TRUE(writeTruncatedCopy(path("whole.tif"), path("cut.tif"),
                                   QFileInfo(path("whole.tif")).size() / 2));
    // Cut halfway through the pixel data, both direct readers return null rather than a partial
    // image.
    EXPECT_TRUE(DeepImageReader::readPng(QFile::encodeName(path("cut.png")).constData()).isNull());
    EXPECT_TRUE(DeepImageReader::readTiff(QFile::encodeName(path("cut.tif")).constData()).isNull());
    // The toolkit reader may still show what it could decode, at 8 bits.
    for (const char *name : {"cut.png", "cut.tif"}) {
        SCOPED_TRACE(name);
        CvSourceImage image(path(QString::fromLatin1(name)));
        EXPECT_NE(image.kind(), CvSourceImage::Deep16);
        // A partial toolkit decode is valid exactly when no warning was raised.
        EXPECT_EQ(image.isValid(), shell.warnings.isEmpty());
        shell.warnings.clear();
    }
}

// Wider than the toolkit's 1,280 pixels and cut by the tile grid on both edges: every pixel is
// kept at 16 bits and at full size.
TEST_F(CvSourceImageLoadTest, TiledSixteenBitTiffLoadsWholeAtFullSize)
{
    const int w = 1500;
    const int h = 37;
    const auto deep = pixels16(w, h, pattern);
    ASSERT_TRUE(writeTiledTiff16(path("tiled.tif"), w, h, deep, 64));
    CvSourceImage image(path("tiled.tif"));
    ASSERT_EQ(image.kind(), CvSourceImage::Deep16);
    EXPECT_EQ(image.image().size(), QSize(w, h));
    // Every pixel is checked, including those in the partial tiles at the right and bottom edges.
    const NyImage buffer = image.engineImage();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba16 want = pattern(x, y);
            const std::uint16_t *got = deepPixel(buffer, x, y);
            ASSERT_EQ(got[0], want.b) << x << "," << y;
            ASSERT_EQ(got[1], want.g) << x << "," << y;
            ASSERT_EQ(got[2], want.r) << x << "," << y;
            ASSERT_EQ(got[3], 65535) << x << "," << y;
        }
    }
    EXPECT_TRUE(shell.warnings.isEmpty());
}

TEST_F(CvSourceImageLoadTest, HostileHeadersAreRefusedBeforeAllocating)
{
    ASSERT_TRUE(writePngHeaderOnly(path("huge.png"), 100000, 100000));
    EXPECT_TRUE(DeepImageReader::readPng(QFile::encodeName(path("huge.png")).constData()).isNull());
    // The ceiling counts 12 bytes a pixel and never wraps around.
    EXPECT_TRUE(DeepImageReader::fitsCeiling(4000, 3000, DeepImageReader::deepBytesPerPixel));
    EXPECT_FALSE(DeepImageReader::fitsCeiling(100000, 100000, DeepImageReader::deepBytesPerPixel));
    // 0x7FFFFFFF squared times 8 would overflow 64 bits, so the check must refuse it instead of
    // wrapping to a small value.
    EXPECT_FALSE(DeepImageReader::fitsCeiling(0x7FFFFFFF, 0x7FFFFFFF, 8));
    // A zero dimension is refused.
    EXPECT_FALSE(DeepImageReader::fitsCeiling(0, 10, 8));
    // Returns nullptr for this size instead of attempting the allocation.
    EXPECT_EQ(DeepImageReader::allocateDeep(100000, 100000), nullptr);
}

TEST_F(CvSourceImageLoadTest, InitWritesOneLineAndAnEmptyLine)
{
    ASSERT_TRUE(writeBytes(path("log.png"), encoded(solid(1280, 853, qRgb(1, 1, 1)), "PNG")));
    CvSourceImage image(path("log.png"));
    ASSERT_TRUE(image.isValid());
    // Loading logs one line with the path and size, then an empty line.
    EXPECT_EQ(shell.logLines,
              (QStringList {QStringLiteral("CvSourceImage::init ") + path("log.png")
                                + QStringLiteral(", (width, height) = (1280, 853)"),
                            QString()}));
}

/*
 * Checks the image memory ceiling: how it is derived from physical memory, how it follows the
 * machine, and how it steers image loading. The 16-bit direct readers refuse a picture whose
 * decoded size exceeds the ceiling, and CvSourceImage then falls back to the toolkit reader and
 * logs a line. The toolkit reader's own allocation limit is also set from the ceiling. The ceiling
 * is process-wide, so tests change it only through CeilingForTest, which restores the earlier
 * value when it leaves scope.
 */
#include "model/ImageMemoryCeiling.h"
#include "model/CvSourceImage.h"
#include "model/DeepImageReader.h"
#include "platform/PhysicalMemory.h"
#include "tests/model/ImageFiles.h"
#include "testsupport/ShellServicesStub.h"
#include "testsupport/WarningCapture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>

using namespace imagefiles;

namespace {

constexpr std::size_t mebibyte = std::size_t(1024) * 1024;
constexpr std::size_t gibibyte = 1024 * mebibyte;

Rgba16 ramp(int x, int y)
{
    // Gives distinct, opaque 16-bit values per column and row. At the last column of a 1400-wide
    // picture, red is 1399 * 40 + 1 = 55961, still below 65535.
    return {std::uint16_t(x * 40 + 1), std::uint16_t(y * 300 + 2), std::uint16_t(x + y), 65535};
}

/// Sets the ceiling for one test and puts the one before back.
class CeilingForTest
{
public:
    // The current value is read before set, so the destructor can restore it even when a test
    // fails midway.
    explicit CeilingForTest(std::size_t bytes) : saved_(ImageMemoryCeiling::bytes())
    {
        ImageMemoryCeiling::set(bytes);
    }
    ~CeilingForTest() { ImageMemoryCeiling::set(saved_); }
    // Copying is deleted so that each saved value is restored exactly once.
    CeilingForTest(const CeilingForTest &) = delete;
    CeilingForTest &operator=(const CeilingForTest &) = delete;

private:
    std::size_t saved_;
};

class ImageMemoryCeilingTest : public ::testing::Test
{
protected:
    // Each test writes its files into a fresh temporary folder that is removed with the fixture.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString path(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    ShellServicesStub shell;
};

TEST(ImageMemoryCeiling, IsAQuarterOfTheMachineNeverBelow512MiB)
{
    // Each row pairs a physical memory size with the expected ceiling: a quarter of the memory,
    // raised to at least 512 MiB. At 2 GiB + 4 bytes a quarter is 512 MiB + 1, just above the
    // floor; 3 GiB gives 768 MiB and 32 GiB gives 8 GiB.
    const std::pair<std::size_t, std::size_t> table[] = {
        {0, 512 * mebibyte}, // unknown
        {gibibyte, 512 * mebibyte},
        {2 * gibibyte, 512 * mebibyte},
        {2 * gibibyte + 4, 512 * mebibyte + 1},
        {3 * gibibyte, 768 * mebibyte},
        {32 * gibibyte, 8 * gibibyte},
    };
    for (const auto &[physical, ceiling] : table) {
        // Labels any failure with the physical size of its row.
        SCOPED_TRACE(physical);
        EXPECT_EQ(ImageMemoryCeiling::forPhysicalMemory(physical), ceiling);
    }
}

TEST(ImageMemoryCeiling, FollowsThisMachineOnceSet)
{
    CeilingForTest restore(0);
    // A ceiling set to 0 reads back as the floor, not as zero.
    EXPECT_EQ(ImageMemoryCeiling::bytes(), ImageMemoryCeiling::floorBytes);
    // With the machine reported as 32 GiB, followMachine must give a quarter of that, 8 GiB.
    platform::PhysicalMemory::setOverride(32 * gibibyte);
    ImageMemoryCeiling::followMachine();
    const std::size_t forced = ImageMemoryCeiling::bytes();
    // The override is set to 0 before the expectation is checked, so a failed check leaves no
    // override behind. The next followMachine must then match forPhysicalMemory for whatever
    // PhysicalMemory::bytes() reports.
    platform::PhysicalMemory::setOverride(0);
    EXPECT_EQ(forced, 8 * gibibyte);
    ImageMemoryCeiling::followMachine();
    EXPECT_EQ(ImageMemoryCeiling::bytes(),
              ImageMemoryCeiling::forPhysicalMemory(platform::PhysicalMemory::bytes()));
}

// A 16-bit picture the direct readers take at one ceiling and leave to the toolkit reader at a
// lower one: held at 8 bits, cut to the toolkit's 1,280 pixels, and logged.
TEST_F(ImageMemoryCeilingTest, SixteenBitPicturesAboveItFallBackToEightBitsWithALogLine)
{
    const int w = 1400;
    const int h = 10;
    // This is the exact decoded size of the picture at the direct readers' bytes per pixel. It
    // serves as the ceiling for acceptance, and one byte less serves as the ceiling for refusal.
    const std::size_t deepBytes = std::size_t(w) * h * DeepImageReader::deepBytesPerPixel;
    const auto pixels = pixels16(w, h, ramp);
    ASSERT_TRUE(writePng16(path("deep.png"), w, h, pixels, Alpha::Without));
    // Tiles of 16 pixels give a second TIFF layout besides the strip file, so both layouts meet
    // the ceiling check in readTiff.
    ASSERT_TRUE(writeTiledTiff16(path("deep.tif"), w, h, pixels, 16));
    ASSERT_TRUE(
        writeTiff(path("strips.tif"), w, h, pixels, 16, Alpha::Without, Planes::Interleaved));
    for (const char *name : {"deep.png", "deep.tif", "strips.tif"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        {
            // At a ceiling equal to the decoded size the picture is still read at 16 bits, so
            // reaching the ceiling exactly is allowed.
            CeilingForTest ceiling(deepBytes);
            WarningCapture warnings;
            CvSourceImage image(file);
            EXPECT_EQ(image.kind(), CvSourceImage::Deep16);
            EXPECT_EQ(image.size(), QSize(w, h));
            EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
        }
        {
            CeilingForTest ceiling(deepBytes - 1);
            const QByteArray bytes = QFile::encodeName(file);
            // The direct reader is called on its own to check the refusal reason before
            // CvSourceImage takes the fallback path.
            const DeepImageReader::Image refused = QString(name).endsWith(".png")
                ? DeepImageReader::readPng(bytes.constData())
                : DeepImageReader::readTiff(bytes.constData());
            EXPECT_TRUE(refused.isNull());
            EXPECT_EQ(refused.refusal, DeepImageReader::Refusal::OverCeiling);

            WarningCapture warnings;
            CvSourceImage image(file);
            EXPECT_EQ(image.kind(), CvSourceImage::ToolkitImage);
            // On the fallback path the width is held to toolkitMaximumSide while the height stays
            // 10.
            EXPECT_EQ(image.size(), QSize(CvSourceImage::toolkitMaximumSide, 10));
            ASSERT_EQ(warnings.lines().size(), 1);
            const QString line = warnings.lines().first();
            EXPECT_TRUE(line.contains(file)) << line.toStdString();
            EXPECT_TRUE(line.contains("8 bits")) << line.toStdString();
            EXPECT_TRUE(line.contains("memory ceiling")) << line.toStdString();
        }
    }
    // The fallback writes log lines only and sends nothing to the shell.
    EXPECT_TRUE(shell.warnings.isEmpty());
}

// Grey, four samples, separate planes: 16 bits the direct readers leave to the toolkit reader.
// Eight-bit pictures lose nothing there and say nothing.
TEST_F(ImageMemoryCeilingTest, OnlySixteenBitPicturesAreLoggedOnTheToolkitPath)
{
    const auto pixels = pixels16(5, 4, ramp);
    // Each entry pairs a file name with its writer. The first three make 16-bit files in layouts
    // the direct readers do not take; the last two make 8-bit files.
    const std::vector<std::pair<const char *, std::function<bool(const QString &)>>> files
        = {{"planes.tif",
            [&](const QString &p) {
                return writeTiff(p, 5, 4, pixels, 16, Alpha::Without, Planes::Separate);
            }},
           {"alpha.tif",
            [&](const QString &p) {
                return writeTiff(p, 5, 4, pixels, 16, Alpha::With, Planes::Interleaved);
            }},
           {"grey16.png",
            [](const QString &p) {
                // Qt saves a Grayscale16 image as a 16-bit grey PNG.
                QImage grey(5, 4, QImage::Format_Grayscale16);
                grey.fill(Qt::gray);
                return grey.save(p, "PNG");
            }},
           {"eight.tif",
            [&](const QString &p) {
                return writeTiff(p, 5, 4, pixels, 8, Alpha::Without, Planes::Interleaved);
            }},
           {"eight.png", [](const QString &p) {
                QImage image(5, 4, QImage::Format_RGB32);
                image.fill(Qt::red);
                return image.save(p, "PNG");
            }}};
    for (const auto &[name, write] : files) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromLatin1(name));
        ASSERT_TRUE(write(file));
        WarningCapture warnings;
        CvSourceImage image(file);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.kind(), CvSourceImage::ToolkitImage);
        // The name prefix decides the expectation: names starting with "eight" expect no log line,
        // and every other name expects exactly one.
        const bool sixteen = !QString(name).startsWith("eight");
        ASSERT_EQ(warnings.lines().size(), sixteen ? 1 : 0)
            << warnings.lines().join('\n').toStdString();
        if (sixteen) {
            EXPECT_TRUE(warnings.lines().first().contains("not read directly"));
        }
    }
}

// The toolkit reader's allocation limit is the ceiling, in whole MiB and never "no limit".
TEST_F(ImageMemoryCeilingTest, TheToolkitReaderFollowsIt)
{
    // Decoded, the image takes 1200 * 1000 * 4 = 4,800,000 bytes, about 4.6 MiB: above a 1 MiB
    // ceiling and far below 3 GiB.
    QImage large(1200, 1000, QImage::Format_RGB32); // 4.8 MB decoded
    large.fill(Qt::blue);
    ASSERT_TRUE(large.save(path("large.png"), "PNG"));
    {
        CeilingForTest ceiling(mebibyte);
        CvSourceImage image(path("large.png"));
        EXPECT_FALSE(image.isValid());
        // The limit is counted in MiB, so a 1 MiB ceiling gives 1.
        EXPECT_EQ(QImageReader::allocationLimit(), 1);
        // The refused load raises exactly one shell warning.
        EXPECT_EQ(shell.warnings.size(), 1);
    }
    {
        CeilingForTest ceiling(3 * gibibyte);
        CvSourceImage image(path("large.png"));
        EXPECT_TRUE(image.isValid());
        // 3 GiB is 3 * 1024 MiB.
        EXPECT_EQ(QImageReader::allocationLimit(), 3 * 1024);
    }
    {
        // Half a MiB rounds down to 0 whole MiB, which the toolkit would read as no limit, so the
        // expected limit is 1.
        CeilingForTest ceiling(mebibyte / 2);
        CvSourceImage image(path("large.png"));
        EXPECT_EQ(QImageReader::allocationLimit(), 1);
    }
}

} // namespace

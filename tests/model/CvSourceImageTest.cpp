/*
 * Checks that CvSourceImage::exifOrientationMatrix turns a file's EXIF orientation into a
 * QTransform that moves stored pixels to their upright places. Each test writes a synthetic JPEG
 * from JpegBuilder, or another kind of file, into a temporary folder. It then applies the returned
 * transform to a small image whose pixels encode their own coordinates and compares where each
 * pixel lands with the uprightPosition table. Files with no usable orientation must give the
 * identity transform: other formats, values 0 or 9, truncated or empty files, a missing path and a
 * folder. A real JPEG decoded by Qt checks the same transform end to end.
 */
#include "model/CvSourceImage.h"
#include "tests/model/JpegBuilder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>
#include <tuple>
#include <vector>

using exiftest::ByteOrder;
using exiftest::JpegBuilder;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The path is returned even when writing fails. ADD_FAILURE records the failure without stopping
// the test, and a short write counts as a failure too.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// Overload for the builders' byte vectors: wraps them in a QByteArray and passes them to the
// overload above.
QString writeFile(const QTemporaryDir &folder, const QString &name, const Bytes &bytes)
{
    return writeFile(
        folder, name,
        QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

// Where pixel (x, y) of a stored w x h image belongs once the image is upright.
QPoint uprightPosition(int orientation, int x, int y, int w, int h)
{
    // Example with w = 3, h = 2 and orientation 6: stored (0, 0) goes to (1, 0) and stored (2, 1)
    // goes to (0, 2), because the upright image is h wide. Cases 5 to 8 swap the axes. Value 1 and
    // every value outside 2 to 8 leave the pixel in place.
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {h - 1 - y, x};
    case 7:
        return {h - 1 - y, w - 1 - x};
    case 8:
        return {y, w - 1 - x};
    default:
        return {x, y};
    }
}

// Every pixel tells its own position.
QImage numberedImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    // Red holds x * 10 and green holds y * 10, so each pixel of a small image has its own colour.
    // Blue and alpha are fixed.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 10, 77, 255));
    return image;
}

// True when `transform` moves every pixel of a small image where `orientation` says.
::testing::AssertionResult turnsLike(const QTransform &transform, int orientation)
{
    // A 3 x 2 image is not square, so a transform that swaps the axes wrongly already fails the
    // size check. For example, orientation 6 must give 2 x 3.
    const int w = 3;
    const int h = 2;
    const QImage upright = numberedImage(w, h).transformed(transform);
    const bool swapped = orientation >= 5;
    const QSize size = swapped ? QSize(h, w) : QSize(w, h);
    if (upright.size() != size)
        return ::testing::AssertionFailure()
            << "size " << upright.width() << " x " << upright.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QPoint to = uprightPosition(orientation, x, y, w, h);
            // The whole ARGB value is compared at the mapped position, and the failure message
            // names the first pixel that landed in the wrong place.
            if (upright.pixel(to) != qRgba(x * 10, y * 10, 77, 255))
                return ::testing::AssertionFailure()
                    << "pixel (" << x << ", " << y << ") is not at (" << to.x() << ", " << to.y()
                    << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

class OrientationMatrixTest : public ::testing::TestWithParam<std::tuple<int, ByteOrder>>
{
};

TEST_P(OrientationMatrixTest, TurnsThePixelsAsTheTableSays)
{
    // Each instance gets one of the orientations 1 to 8 in one of the two byte orders, 16 cases in
    // all.
    const auto [orientation, order] = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path
        = writeFile(folder, "photo.jpg", JpegBuilder::withOrientation(orientation, order));
    EXPECT_TRUE(turnsLike(CvSourceImage::exifOrientationMatrix(path), orientation));
}

// Range(1, 9) excludes 9, so it covers 1 to 8. The generator names the cases "Intel1" up to
// "Motorola8".
INSTANTIATE_TEST_SUITE_P(
    AllValues, OrientationMatrixTest,
    ::testing::Combine(::testing::Range(1, 9),
                       ::testing::Values(ByteOrder::Intel, ByteOrder::Motorola)),
    [](const auto &info) {
        return std::string(std::get<1>(info.param) == ByteOrder::Intel ? "Intel" : "Motorola")
            + std::to_string(std::get<0>(info.param));
    });

TEST(CvSourceImageTest, FilesWithoutAUsableOrientationGiveTheIdentity)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // The PNG and BMP are encoded in memory through QBuffer, so the files are real images of those
    // formats and not just files with other extensions.
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(numberedImage(3, 2).save(&pngBuffer, "PNG"));
    QByteArray bmp;
    QBuffer bmpBuffer(&bmp);
    bmpBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(numberedImage(3, 2).save(&bmpBuffer, "BMP"));
    // Keeps only the first 40 bytes of a complete orientation-6 JPEG.
    Bytes truncated = JpegBuilder::withOrientation(6, ByteOrder::Intel);
    truncated.resize(40);

    const std::vector<std::pair<QString, QString>> files = {
        {"no exif", writeFile(folder, "plain.jpg", JpegBuilder::withoutExif())},
        {"png", writeFile(folder, "image.png", png)},
        {"bmp", writeFile(folder, "image.bmp", bmp)},
        {"orientation 9",
         writeFile(folder, "nine.jpg", JpegBuilder::withOrientation(9, ByteOrder::Intel))},
        {"orientation 0",
         writeFile(folder, "zero.jpg", JpegBuilder::withOrientation(0, ByteOrder::Intel))},
        {"truncated", writeFile(folder, "cut.jpg", truncated)},
        {"empty", writeFile(folder, "empty.jpg", Bytes())},
        {"missing", folder.filePath("absent.jpg")},
        {"folder", folder.path()},
    };
    // All cases share one expectation, so SCOPED_TRACE is what names the failing file in the
    // output.
    for (const auto &[name, path] : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(CvSourceImage::exifOrientationMatrix(path).isIdentity());
    }
}

TEST(CvSourceImageTest, EachFileIsTurnedByItsOwnOrientationOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString three
        = writeFile(folder, "three.jpg", JpegBuilder::withOrientation(3, ByteOrder::Intel));
    const QString six
        = writeFile(folder, "six.jpg", JpegBuilder::withOrientation(6, ByteOrder::Motorola));
    const QString none = writeFile(folder, "none.jpg", JpegBuilder::withoutExif());
    // Three files are read in turn by the same static call. A matching result for each shows that
    // no orientation carries over from one file to the next.
    EXPECT_TRUE(turnsLike(CvSourceImage::exifOrientationMatrix(three), 3));
    EXPECT_TRUE(turnsLike(CvSourceImage::exifOrientationMatrix(six), 6));
    EXPECT_TRUE(CvSourceImage::exifOrientationMatrix(none).isIdentity());
}

TEST(CvSourceImageTest, NonAsciiFileNamesAreRead)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file name holds non-ASCII characters given as UTF-8 escapes, so the path must survive
    // conversion to the platform's file-name encoding.
    const QString path = writeFile(folder, QString::fromUtf8("B\xC3\xBCro \xE6\xBC\xA2.jpg"),
                                   JpegBuilder::withOrientation(8, ByteOrder::Intel));
    EXPECT_TRUE(turnsLike(CvSourceImage::exifOrientationMatrix(path), 8));
}

TEST(CvSourceImageTest, DecodedJpegTurnsUpright)
{
    // An 8 x 4 picture, red on the left and blue on the right, stored as a real JPEG with an EXIF
    // block that asks for a quarter turn clockwise.
    QImage stored(8, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            stored.setPixel(x, y, x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 keeps the colours close to the originals, so the thresholds below hold.
    ASSERT_TRUE(stored.save(&buffer, "JPEG", 100));
    const Bytes app1
        = JpegBuilder().exif(JpegBuilder::orientationBlock(6, ByteOrder::Motorola)).bytes();
    // Inserting at offset 2 places the APP1 section right after the two-byte start-of-image
    // marker, ahead of the sections Qt wrote.
    jpeg.insert(2, QByteArray(reinterpret_cast<const char *>(app1.data()), qsizetype(app1.size())));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = writeFile(folder, "turned.jpg", jpeg);
    QImage loaded;
    ASSERT_TRUE(loaded.load(path));
    // The loaded image keeps its stored 8 x 4 size, so the turn comes only from the matrix applied
    // next.
    ASSERT_EQ(loaded.size(), QSize(8, 4));

    const QImage upright = loaded.transformed(CvSourceImage::exifOrientationMatrix(path));
    // A quarter turn clockwise sends stored (x, y) to (3 - y, x) in a 4 x 8 image. Red columns 0
    // to 3 therefore fill rows 0 to 3, and (1, 1) sits in red while (2, 6) sits in blue. The loose
    // thresholds allow for JPEG blur.
    ASSERT_EQ(upright.size(), QSize(4, 8));
    // The left half goes to the top.
    EXPECT_GT(qRed(upright.pixel(1, 1)), 200);
    EXPECT_LT(qBlue(upright.pixel(1, 1)), 60);
    EXPECT_GT(qBlue(upright.pixel(2, 6)), 200);
    EXPECT_LT(qRed(upright.pixel(2, 6)), 60);
}

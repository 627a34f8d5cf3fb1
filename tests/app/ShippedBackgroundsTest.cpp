/*
 * Checks the backdrop library shipped beside the program executable. It must hold at least twelve
 * JPEG files, each under 700 KiB with a long side of 2000 pixels, and no two may look alike when
 * their 64 × 48 thumbnails are compared pairwise.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <cmath>

#include <gtest/gtest.h>

namespace {

constexpr int kFewest = 12;
constexpr int kLongSide = 2000;
// 700 × 1024 = 716,800 bytes.
constexpr qint64 kMostBytes = 700 * 1024;
/// Thumbnails of two different backdrops differ by more than this on average (0 to 255).
constexpr double kLeastDifference = 6.0;

/// The library folder the build puts beside the program.
QDir shippedLibrary()
{
    return QDir(QFileInfo(QStringLiteral(GLIM_APP_EXECUTABLE)).absolutePath()
                + QStringLiteral("/backgrounds"));
}

/// The mean absolute difference of two equally sized RGB images, over all channels.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Dividing by three channels per pixel keeps the result on the 0 to 255 scale of a single
    // channel. Both images must share a size, since only a's dimensions are walked.
    return sum / (3.0 * a.width() * a.height());
}

TEST(ShippedBackgroundsTest, TheProgramHasALibraryOfDistinctBackdropsBesideIt)
{
    const QDir library = shippedLibrary();
    ASSERT_TRUE(library.exists()) << library.path().toStdString();
    const QFileInfoList files = library.entryInfoList(QDir::Files, QDir::Name);
    EXPECT_GE(files.size(), kFewest);

    QList<QImage> thumbnails;
    for (const QFileInfo &file : files) {
        const std::string name = file.fileName().toStdString();
        EXPECT_EQ(file.suffix(), QStringLiteral("jpg")) << name;
        EXPECT_LE(file.size(), kMostBytes) << name;
        QImageReader reader(file.absoluteFilePath());
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << name << ": " << reader.errorString().toStdString();
        EXPECT_EQ(std::max(image.width(), image.height()), kLongSide) << name;
        // Each file is squeezed to the same 64 × 48 RGB32 size, ignoring aspect ratio, so any two
        // can be compared pixel for pixel whatever their orientation.
        thumbnails.append(image.scaled(64, 48, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32));
    }
    // Each unordered pair is compared once. Thumbnails and files share indices because each file
    // was either appended or ended the test at the ASSERT.
    for (int i = 0; i < thumbnails.size(); ++i) {
        for (int j = i + 1; j < thumbnails.size(); ++j) {
            EXPECT_GT(meanDifference(thumbnails[i], thumbnails[j]), kLeastDifference)
                << files[i].fileName().toStdString() << " and "
                << files[j].fileName().toStdString();
        }
    }
}

} // namespace

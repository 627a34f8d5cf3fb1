/*
 * Tests how CvSourceImage holds its pixels. Copies get their own buffers, and copyPixelsFrom
 * writes back into the copy's existing storage. Images built from a PixelView show the caller's
 * bytes without copying. Deep images rebuild their display image only after markPixmapStale. The
 * workspace image is reduced by the working resolution, rounding up. croppedPixmap bounds the
 * pixels whose alpha is non-zero. The static helpers describe QImages to the engine. Kinds builds
 * one image of each kind for loops over all three.
 */
#include "model/CvSourceImage.h"
#include "model/GmModel.h"
#include "tests/model/FakeEngine.h"
#include "tests/model/ImageFiles.h"
#include "tests/model/ModelFixtures.h"
#include "testsupport/ShellServicesStub.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <memory>

using namespace imagefiles;

namespace {

// The three kinds, each 4 x 3 and opaque, made the way the program makes them.
struct Kinds
{
    // The deep PNG has 16-bit channels. The toolkit PNG is plain RGB32. The buffer image views
    // this struct's own 4×3 RGBA bytes with a stride of 16 (4 pixels × 4 bytes).
    Kinds()
    {
        EXPECT_TRUE(folder.isValid());
        const QString deepPath = folder.filePath("deep.png");
        EXPECT_TRUE(writePng16(
            deepPath, 4, 3,
            pixels16(4, 3,
                     [](int x, int y) {
                         return Rgba16 {std::uint16_t(x * 5000), std::uint16_t(y * 9000), 7, 65535};
                     }),
            Alpha::Without));
        QImage toolkitImage(4, 3, QImage::Format_RGB32);
        toolkitImage.fill(qRgb(30, 60, 90));
        const QString toolkitPath = folder.filePath("toolkit.png");
        EXPECT_TRUE(toolkitImage.save(toolkitPath));
        // An i·3 byte ramp, wrapping past 255, so pixels differ. The second loop then sets every
        // fourth byte, the alpha, to 255 so the image is opaque.
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<unsigned char>(i * 3);
        for (std::size_t i = 3; i < buffer.size(); i += 4)
            buffer[i] = 255;
        images.push_back(std::make_unique<CvSourceImage>(toolkitPath));
        images.push_back(std::make_unique<CvSourceImage>(deepPath));
        images.push_back(std::make_unique<CvSourceImage>(
            CvSourceImage::PixelView {4, 3, buffer.data(), 16}, QStringLiteral("in.png")));
    }
    // Members are destroyed in reverse order, so images is released before the buffer bytes it
    // views and before the folder holding its files.
    QTemporaryDir folder;
    std::vector<unsigned char> buffer = std::vector<unsigned char>(4 * 3 * 4);
    std::vector<std::unique_ptr<CvSourceImage>> images;
};

// Counts whole rows including padding, because stride is in bytes.
std::size_t bytesOf(const NyImage &image)
{
    return std::size_t(image.stride) * std::size_t(image.height);
}

QByteArray contentOf(const NyImage &image)
{
    return QByteArray(static_cast<const char *>(image.pixels), qsizetype(bytesOf(image)));
}

} // namespace

TEST(CvSourceImageBufferTest, CopiesNeverSharePixelsAndCopyPixelsFromRestores)
{
    ShellServicesStub shell;
    Kinds kinds;
    for (const auto &source : kinds.images) {
        SCOPED_TRACE(source->kind());
        ASSERT_TRUE(source->isValid());
        CvSourceImage blend(*source);
        ASSERT_TRUE(blend.isValid());
        EXPECT_EQ(blend.kind(), source->kind());
        EXPECT_EQ(blend.fileName(), source->fileName());
        const QByteArray original = contentOf(source->engineImage());

        // The copy's engine buffer must not be the source's, checked for every kind including the
        // buffer-backed one.
        const NyImage target = blend.engineImage();
        ASSERT_NE(target.pixels, source->engineImage().pixels);
        EXPECT_EQ(contentOf(target), original);
        // Zeroing the copy and marking it stale makes image() rebuild from zeros. The source must
        // keep its opaque pixels.
        std::memset(target.pixels, 0, bytesOf(target));
        blend.markPixmapStale();
        EXPECT_EQ(contentOf(source->engineImage()), original);
        EXPECT_EQ(qAlpha(blend.image().pixel(1, 1)), 0);
        EXPECT_EQ(qAlpha(source->image().pixel(1, 1)), 255);

        // Restoring copies the bytes back into the same storage and leaves the display current, so
        // isPixmapStale() turns false.
        blend.copyPixelsFrom(*source);
        EXPECT_EQ(contentOf(blend.engineImage()), original);
        EXPECT_EQ(blend.image().pixel(1, 1), source->image().pixel(1, 1));
        EXPECT_FALSE(blend.isPixmapStale());
        EXPECT_EQ(blend.engineImage().pixels, target.pixels) << "restored into its own storage";
    }
}

TEST(CvSourceImageBufferTest, BufferImagesShowTheCallersBytesWithoutCopying)
{
    ShellServicesStub shell;
    std::vector<unsigned char> bytes(8 * 2 * 4, 0);
    // Stride 32 is 8 pixels × 4 bytes.
    CvSourceImage image(CvSourceImage::PixelView {8, 2, bytes.data(), 32},
                        QStringLiteral("in.png"));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.kind(), CvSourceImage::Buffer8);
    EXPECT_EQ(image.image().constBits(), bytes.data());
    // Pixel 3 starts at byte 4·3. Its first byte is blue and its fourth is alpha, so the pixel
    // reads as opaque blue 200.
    bytes[4 * 3 + 0] = 200; // blue of pixel (3, 0)
    bytes[4 * 3 + 3] = 255;
    EXPECT_EQ(image.image().pixel(3, 0), qRgba(0, 0, 200, 255));
    EXPECT_EQ(image.engineImage().pixels, bytes.data());
    EXPECT_EQ(image.engineImage().format, NyFormatRgba8);
}

TEST(CvSourceImageBufferTest, DeepImagesRefreshTheirDisplayWhenStale)
{
    ShellServicesStub shell;
    Kinds kinds;
    CvSourceImage &deep = *kinds.images[1];
    const NyImage buffer = deep.engineImage();
    auto *first = static_cast<std::uint16_t *>(buffer.pixels);
    // In engine order the first 16-bit value is the blue of pixel (0, 0).
    first[0] = 65535; // blue of pixel (0, 0)
    // The display image is not rebuilt until markPixmapStale is called, so the old blue remains.
    EXPECT_NE(qBlue(deep.image().pixel(0, 0)), 255) << "not stale: no rebuild";
    deep.markPixmapStale();
    EXPECT_EQ(qBlue(deep.image().pixel(0, 0)), 255);
    EXPECT_EQ(qBlue(deep.displayPixmap().toImage().pixel(0, 0)), 255);
    EXPECT_FALSE(deep.isPixmapStale());
}

// At resolution 4, 1001×999 reduces to ceil(1001/4) × ceil(999/4) = 251×250, and the last pixel
// still holds source pixels.
TEST(CvSourceImageBufferTest, WorkspaceImageAtResolutionFourIsRoundedUp)
{
    ShellServicesStub shell;
    std::vector<unsigned char> bytes(std::size_t(1001) * 999 * 4, 255);
    CvSourceImage image(CvSourceImage::PixelView {1001, 999, bytes.data(), 1001 * 4},
                        QStringLiteral("in.png"));
    GmModel::instance().chooseResolution(12000000);
    ASSERT_EQ(GmModel::instance().workingResolution(), 4);
    image.ensureWorkspaceImage();
    EXPECT_EQ(image.workspaceImage().size(), QSize(251, 250));
    EXPECT_EQ(image.workspacePixmap().size(), QSize(251, 250));
    EXPECT_EQ(image.workspaceView().width, 251);
    EXPECT_EQ(image.workspaceView().pixels, image.workspaceImage().constBits());
    EXPECT_EQ(image.workspaceImage().pixel(250, 249), qRgba(255, 255, 255, 255));

    // ensureWorkspaceImage must run again after the resolution changes. At resolution 1 the
    // workspace image shares the display image's bits, and the view points at the caller's bytes.
    GmModel::instance().chooseResolution(0);
    image.ensureWorkspaceImage();
    EXPECT_EQ(image.workspaceImage().constBits(), image.image().constBits()) << "shared at 1";
    EXPECT_EQ(image.workspaceView().pixels, bytes.data());
}

TEST(CvSourceImageBufferTest, AFailedReductionLeavesTheWorkspaceImageOutside)
{
    ShellServicesStub shell;
    FakeEngine engine;
    // Makes the engine's scale call return NyErrException.
    engine.scriptStatus("NyScaleImage", {NyErrException});
    std::vector<unsigned char> bytes(std::size_t(64) * 64 * 4, 255);
    CvSourceImage image(CvSourceImage::PixelView {64, 64, bytes.data(), 64 * 4},
                        QStringLiteral("in.png"));
    GmModel::instance().chooseResolution(8000002);
    image.ensureWorkspaceImage();
    GmModel::instance().chooseResolution(0);
    const QImage &work = image.workspaceImage();
    // The reduced size is still 64/4 = 16, but with the scale failing every pixel stays 0.
    ASSERT_EQ(work.size(), QSize(16, 16));
    for (int y = 0; y < work.height(); ++y)
        for (int x = 0; x < work.width(); ++x)
            ASSERT_EQ(work.pixel(x, y), 0u);
}

TEST(CvSourceImageBufferTest, CroppedPixmapHoldsExactlyTheVisiblePixels)
{
    ShellServicesStub shell;
    std::vector<unsigned char> bytes(std::size_t(40) * 30 * 4, 0);
    CvSourceImage image(CvSourceImage::PixelView {40, 30, bytes.data(), 160},
                        QStringLiteral("c.png"));
    // With every alpha 0 there is no visible pixel, so the pixmap is null.
    EXPECT_TRUE(image.croppedPixmap().isNull());
    bytes[(20 * 40 + 10) * 4 + 3] = 255;
    EXPECT_EQ(image.croppedPixmap().size(), QSize(1, 1));
    bytes[(25 * 40 + 3) * 4 + 3] = 1;
    // Alpha 1 counts as visible. The box then spans x 3..10 and y 20..25, which is 8×6.
    EXPECT_EQ(image.croppedPixmap().size(), QSize(8, 6));
}

TEST(CvSourceImageBufferTest, EngineRecordsOfToolkitImages)
{
    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setOffset(QPoint(7, 9));
    const NyMaskRect mask = CvSourceImage::engineImageOf(indexed);
    EXPECT_EQ(mask.x, 7);
    EXPECT_EQ(mask.y, 9);
    EXPECT_EQ(mask.mask.width, 5);
    // QImage rows are padded to 4 bytes, so 5 index bytes take a stride of 8. The image offset
    // becomes the mask position.
    EXPECT_EQ(mask.mask.stride, 8);
    EXPECT_EQ(mask.mask.format, NyFormatStatus);
    EXPECT_EQ(mask.mask.pixels, indexed.constBits());

    QImage argb(3, 2, QImage::Format_ARGB32);
    const QImage shared = argb;
    // argb and shared use implicit sharing. The writable record detaches argb first, so engine
    // writes do not reach shared, while engineBufferOf points straight at the image's bits.
    const NyImage writable = CvSourceImage::writableEngineBufferOf(argb);
    EXPECT_EQ(writable.format, NyFormatRgba8);
    EXPECT_NE(writable.pixels, shared.constBits()) << "detached before the engine writes";
    EXPECT_EQ(CvSourceImage::engineBufferOf(shared).pixels, shared.constBits());
}

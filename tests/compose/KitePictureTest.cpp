// The composition end to end on a photograph: a cut-out of the kite, with its alpha from a drawn
// ellipse, placed on a 1200 x 900 canvas over a photographed background and saved as the final
// JPEG at the default 80 KB target.

#include "compose/ComposeFixtures.h"
#include "compose/CutOutObject.h"
#include "compose/GlimObject.h"
#include "compose/ProcessorFinalImage.h"
#include "testsupport/EllipseCutOut.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <iostream>
#include <string>

namespace {

using composefixtures::DocumentTest;

constexpr int kTargetBytes = 80 * 1024;
/// A fitting file lies at most this far below the target, unless no quality step lands there.
constexpr double kTolerance = 0.02;

/// The kite photograph made transparent outside an ellipse and cropped to it, as the masking
/// side hands a cut-out over (cropped to its pixels with alpha above 0).
QPixmap kiteCutOut()
{
    const QImage kite(QString::fromUtf8(GLIM_TESTDATA_DIR "/kite-2560x1600.jpg"));
    const QImage cutOut = testsupport::ellipseCutOut(kite, QRect(420, 180, 1700, 1240));
    return cutOut.isNull() ? QPixmap() : QPixmap::fromImage(cutOut);
}

/// The qualities the search encoded: when the kept file lies more than the tolerance below the
/// target, the search must have stopped because the next quality up was already too large.
bool qualityStepsStraddleTheBand(const QVector<int> &tried)
{
    return tried.size() >= 2 && tried.at(tried.size() - 2) == tried.last() + 1;
}

TEST(KitePictureTest, SavedJpegFitsEightyKilobytesAndDecodesToThePictureShown)
{
    const QPixmap cutOutPixmap = kiteCutOut();
    const QImage photo(QString::fromUtf8(GLIM_TESTDATA_DIR "/cups-2560x1600.jpg"));
    if (cutOutPixmap.isNull() || photo.isNull())
        GTEST_SKIP() << "test photographs not found in " GLIM_TESTDATA_DIR;
    const QPixmap background = QPixmap::fromImage(
        photo.scaled(1200, 900, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));

    GlimObject *document = GlimObject::instance();
    QGraphicsScene scene;
    CompositionSettings inputs;
    QByteArray bytes;
    QImage shown;
    {
        CutOutObject cutOut(&scene);
        QObject::connect(&cutOut, &CutOutObject::generatedImageOffsetChanged, &cutOut,
                         [&](QPointF offset) { inputs.cutoutOffset = offset; });
        QObject::connect(&cutOut, &CutOutObject::generatedImageChanged, &cutOut,
                         [&](QImage image) { inputs.cutout = image; });
        document->setCanvasRect(QRectF(-600, -450, 1200, 900));
        document->backgroundChanged(background);
        cutOut.updateImage(cutOutPixmap);

        QTemporaryDir folder;
        const QString path = folder.filePath("kite.jpg");
        ASSERT_TRUE(document->saveFinalImage(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        shown = document->finalPixmap().toImage();
    }
    delete document;

    EXPECT_LE(bytes.size(), kTargetBytes);
    const QImage saved = QImage::fromData(bytes, "JPEG");
    ASSERT_EQ(saved.size(), QSize(1200, 900));
    EXPECT_EQ(shown.convertToFormat(saved.format()), saved);
    // The kite reaches the centre of the picture; the corners show the background.
    EXPECT_NE(saved.pixel(600, 450), saved.pixel(5, 5));

    // The same inputs through a pipeline of our own tell which qualities the search tried.
    ProcessorFinalImage pipeline;
    inputs.canvasRect = QRectF(-600, -450, 1200, 900);
    inputs.canvasCentre = QPointF(600, 450);
    inputs.maxFileSize = 80;
    inputs.background = background.toImage();
    pipeline.settings = inputs;
    pipeline.startRun();
    ASSERT_TRUE(pipeline.wait(60000));
    ASSERT_EQ(pipeline.jpegBytes(), bytes);
    const QVector<int> &tried = pipeline.triedQualities();
    std::string qualities;
    for (int quality : tried)
        qualities += std::to_string(quality) + " ";
    if (bytes.size() < (1.0 - kTolerance) * kTargetBytes) {
        EXPECT_TRUE(qualityStepsStraddleTheBand(tried))
            << bytes.size() << " bytes after the qualities " << qualities;
    }
    std::cout << "[          ] kite on 1200 x 900: " << bytes.size() << " bytes, qualities "
              << qualities << std::endl;
}

} // namespace

/*
 * Builds the final product picture on the worker thread: run() makes the canvas and then calls
 * sharpenedCutout(), the highlight painter, blurredBackground(), paintCanvas() and
 * encodeAndDeliver() in that order. Each step checks the abort flag first. Once the flag is
 * raised, a step passes its input on unchanged or returns, so an abort at any point ends the run
 * without a result. Nested processors relay this thread's abort through waitWithAbort().
 * startRun() clears the results before each start, and the picture, its bytes and hasResult_ are
 * set only when a run delivers.
 */
#include "compose/ProcessorFinalImage.h"

#include "compose/HighlightPainter.h"
#include "compose/processors/ProcessorGauss.h"
#include "compose/processors/ProcessorJPEG.h"
#include "compose/processors/ProcessorSharpen.h"

#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <climits>

namespace {

/// The canvas fill: as a 32-bit RGB pixel it reads as the opaque colour 0xFF000003.
constexpr uint kCanvasFill = 3;
constexpr qint64 kBytesPerKilobyte = 1024;

/// The target size in bytes, kept within the range of the JPEG search's int.
int targetBytes(int kilobytes)
{
    // Widening to qint64 before the multiply keeps large settings from overflowing. 3000 kB gives
    // 3 072 000 bytes, while 3 000 000 kB would give 3 072 000 000 and is clamped to 2 147 483
    // 647.
    return int(std::clamp<qint64>(qint64(kilobytes) * kBytesPerKilobyte, INT_MIN, INT_MAX));
}

} // namespace

ProcessorFinalImage::ProcessorFinalImage(QObject *parent) : AbortableThread(parent) { }

ProcessorFinalImage::~ProcessorFinalImage()
{
    // Aborting before the wait makes a running run stop at its next check; otherwise the
    // destructor would block until the whole run finished.
    abort();
    wait();
}

void ProcessorFinalImage::startRun()
{
    hasResult_ = false;
    finalImage_ = QImage();
    jpegBytes_.clear();
    triedQualities_.clear();
    clearAbort();
    start();
}

void ProcessorFinalImage::run()
{
    // qRound of the canvas size: a 99.6 x 0.4 rect gives 100 x 0, which the next check rejects.
    QImage canvas(qRound(settings.canvasRect.width()), qRound(settings.canvasRect.height()),
                  QImage::Format_RGB32);
    // Raising the abort flag here ends the run through the same check every later step makes, so
    // started() is not emitted for an unusable canvas.
    if (canvas.isNull() || canvas.width() < 1 || canvas.height() < 1 || settings.cutout.isNull())
        abort();
    if (isAborted())
        return;
    emit started();
    canvas.fill(kCanvasFill);

    QImage foreground = sharpenedCutout();
    if (!isAborted())
        foreground = HighlightPainter::renderHighlights(settings.highlightPoints, foreground,
                                                        settings.fullyHighlitImage);
    const QImage background = blurredBackground();
    paintCanvas(canvas, foreground, background);
    encodeAndDeliver(canvas);
}

QImage ProcessorFinalImage::sharpenedCutout()
{
    // A sigma of 0 or an earlier abort returns the cut-out itself, so the later steps still get a
    // valid image.
    if (settings.sharpenValue == 0 || isAborted())
        return settings.cutout;
    tessel::ProcessorSharpen sharpen;
    sharpen.amount = float(settings.sharpenValue);
    return runNested(sharpen, settings.cutout, QImage::Format_ARGB32);
}

QImage ProcessorFinalImage::blurredBackground()
{
    if (settings.compressBackground == 0 || isAborted())
        return settings.background;
    tessel::ProcessorGauss<1, 1, 1, 1> blur;
    blur.sigma = float(settings.compressBackground);
    return runNested(blur, settings.background, QImage::Format_RGB32);
}

QImage ProcessorFinalImage::runNested(tessel::ProcessorThread &processor, const QImage &source,
                                      QImage::Format format)
{
    // The destination is allocated here because the processor writes into it through a pointer.
    // Both images are locals that outlive the wait below.
    QImage result(source.size(), format);
    processor.source = &source;
    processor.destination = &result;
    processor.start();
    // The callers check the abort flag before using a result made while an abort arrived.
    tessel::waitWithAbort(this, &processor);
    return result;
}

void ProcessorFinalImage::paintCanvas(QImage &canvas, const QImage &foreground,
                                      const QImage &background)
{
    if (isAborted())
        return;
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    const QPointF centre = settings.canvasCentre;
    // Layers are drawn back to front, so each one covers the ones before it. Offsets are relative
    // to the canvas centre: centre (400, 300) with cutoutOffset (-150, -200) puts the cut-out's
    // top-left at (250, 100).
    const struct
    {
        const QImage &image;
        QPointF topLeft;
    } layers[] = {
        {background, QPointF(0, 0)},
        {settings.shadow, centre + settings.shadowOffset},
        {foreground, centre + settings.cutoutOffset},
        {settings.logo, centre + settings.logoOffset},
    };
    for (const auto &layer : layers) {
        // Checked between layers, so an abort stops painting without drawing the remaining layers.
        if (isAborted())
            return;
        // A null layer, such as no shadow or no logo, is skipped.
        if (!layer.image.isNull())
            painter.drawImage(layer.topLeft, layer.image);
    }
}

void ProcessorFinalImage::encodeAndDeliver(const QImage &canvas)
{
    if (isAborted())
        return;
    QImage decoded(canvas.size(), canvas.format());
    tessel::ProcessorJPEG jpeg;
    jpeg.source = &canvas;
    jpeg.destination = &decoded;
    jpeg.targetSize = targetBytes(settings.maxFileSize);
    jpeg.start();
    tessel::waitWithAbort(this, &jpeg);
    // Stored before the abort check, so the qualities tried are kept even for a run aborted during
    // encoding.
    triedQualities_ = jpeg.triedQualities();
    if (isAborted())
        return;
    // Without bytes there is nothing that a save could write or the view could show.
    if (jpeg.jpegBytes.isEmpty()) {
        qWarning("Final image: no JPEG quality could be encoded; the picture is not delivered");
        return;
    }
    // The results are stored before the signal, so the getters agree with what finalImageDone()
    // carries.
    finalImage_ = decoded;
    jpegBytes_ = jpeg.jpegBytes;
    hasResult_ = true;
    emit finalImageDone(finalImage_, jpegBytes_);
}

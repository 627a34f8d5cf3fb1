/*
 * Holds the composition document: one lazily created instance that collects every input of the
 * final picture in settings_ and has finalImageThread_ turn them into the final image and its JPEG
 * bytes. Each input setter stores its value and calls scheduleFinalImage(), which aborts any
 * running pass and arms a 500 ms timer; its expiry runs recompose(), which hands the worker a copy
 * of the settings. Results return through finalImageDone() and are announced with updateImage().
 */
#include "compose/GlimObject.h"

#include "workspace/HelpText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>

namespace {

GlimObject *g_instance = nullptr;

constexpr int kDefaultMaxFileSize = 80;
constexpr int kRecomposeDelayMs = 500;
constexpr int kSmallestMaxFileSize = 10;
constexpr int kLargestMaxFileSize = 4000;
const char *const kMaxFileSizeHelpPage = "composing_pictures/setting_image_size.htm";

// Lists of different lengths count as unequal: std::equal with both ranges compares their sizes
// too.
bool sameHighlights(const QList<HighlightPoint> &a, const QList<HighlightPoint> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const HighlightPoint &p, const HighlightPoint &q) {
                          return p.pos == q.pos && p.size == q.size && p.intensity == q.intensity;
                      });
}

/// Whether two compositions give the same final picture, input by input: the canvas centre
/// follows the canvas rectangle, the highlight layer shows only through dabs (it is remade in
/// the background after every new cut-out, dabs or not), and a missing shadow has no place (the
/// shadow tool follows every new cut-out with one, shadow or not).
bool sameComposition(const CompositionSettings &a, const CompositionSettings &b)
{
    const bool noDabs = a.highlightPoints.isEmpty() && b.highlightPoints.isEmpty();
    const bool noShadow = a.shadow.isNull() && b.shadow.isNull();
    return a.canvasRect == b.canvasRect && a.maxFileSize == b.maxFileSize
        && a.sharpenValue == b.sharpenValue && a.compressBackground == b.compressBackground
        && a.cutoutOffset == b.cutoutOffset && (noShadow || a.shadowOffset == b.shadowOffset)
        && a.logoOffset == b.logoOffset && sameHighlights(a.highlightPoints, b.highlightPoints)
        && a.background == b.background && a.cutout == b.cutout
        && (noDabs || a.fullyHighlitImage == b.fullyHighlitImage) && a.shadow == b.shadow
        && a.logo == b.logo;
}

void reportFailedSave(const QString &fileName)
{
    QMessageBox::critical(
        nullptr, GlimObject::tr("Failed to save"),
        GlimObject::tr("Could not save to filename %1. Please try saving to a different filename.")
            .arg(fileName),
        QMessageBox::Ok);
}

} // namespace

GlimObject *GlimObject::instance()
{
    // Created on first use without a parent; instance() after the destructor has run makes a new
    // one.
    if (g_instance == nullptr)
        g_instance = new GlimObject;
    return g_instance;
}

GlimObject::GlimObject()
{
    settings_.maxFileSize = kDefaultMaxFileSize;
    connect(&finalImageThread_, &ProcessorFinalImage::finalImageDone, this,
            &GlimObject::finalImageDone);
    connect(&finalImageThread_, &ProcessorFinalImage::started, this,
            &GlimObject::startedImageProcessing);
}

GlimObject::~GlimObject()
{
    // The worker is stopped and joined before the members it reads are destroyed.
    finalImageThread_.abort();
    finalImageThread_.wait();
    if (g_instance == this)
        g_instance = nullptr;
}

void GlimObject::backgroundChanged(QPixmap background)
{
    settings_.background = background.toImage();
    scheduleFinalImage();
}

void GlimObject::setCanvasRect(QRectF rect)
{
    if (rect == settings_.canvasRect)
        return;
    const QRectF oldRect = settings_.canvasRect;
    settings_.canvasRect = rect;
    // Centre in canvas coordinates from the size alone: an 800 x 600 canvas gives (400, 300)
    // wherever it lies.
    settings_.canvasCentre = QPointF(rect.width() * 0.5, rect.height() * 0.5);
    // The old rectangle goes with the new so listeners can rescale by the ratio, as CutOutObject
    // does.
    emit canvasChanged(rect, oldRect);
    scheduleFinalImage();
}

void GlimObject::setMaxFileSize(int kilobytes)
{
    if (kilobytes == settings_.maxFileSize)
        return;
    settings_.maxFileSize = kilobytes;
    emit maxFileSizeChanged(kilobytes);
    scheduleFinalImage();
}

void GlimObject::setBackgroundImageSize(QSize size)
{
    if (size == backgroundImageSize_)
        return;
    backgroundImageSize_ = size;
    emit backgroundImageSizeChanged(size);
}

void GlimObject::cutoutChanged(QImage cutout)
{
    settings_.cutout = cutout;
    scheduleFinalImage();
}

void GlimObject::fullyHighlitImageChanged(QImage layer)
{
    settings_.fullyHighlitImage = layer;
    scheduleFinalImage();
}

void GlimObject::cutoutPixmapOffsetChanged(QPointF offset)
{
    settings_.cutoutOffset = offset;
    scheduleFinalImage();
}

void GlimObject::shadowUpdated(QPixmap shadow, QPointF offset)
{
    settings_.shadow = shadow.toImage();
    settings_.shadowOffset = offset;
    scheduleFinalImage();
}

void GlimObject::logoUpdated(QImage logo, QPointF offset)
{
    settings_.logo = logo;
    settings_.logoOffset = offset;
    scheduleFinalImage();
}

void GlimObject::setSharpenValue(int sigma)
{
    if (sigma == settings_.sharpenValue)
        return;
    settings_.sharpenValue = sigma;
    scheduleFinalImage();
}

void GlimObject::setCompressBackground(int sigma)
{
    if (sigma == settings_.compressBackground)
        return;
    settings_.compressBackground = sigma;
    scheduleFinalImage();
}

void GlimObject::highlightPointsChanged(QList<HighlightPoint> points)
{
    settings_.highlightPoints = points;
    scheduleFinalImage();
}

void GlimObject::cutoutShown(QPixmap cutout)
{
    // Only the first non-null cut-out after construction or reset() records the reference for
    // changedSinceSave().
    if (!cutout.isNull() && !openedSettings_)
        openedSettings_ = settings_;
}

void GlimObject::scheduleFinalImage()
{
    // A running pass works on outdated settings, so it is aborted at once.
    finalImageThread_.abort();
    // Later changes do not restart the timer: the first change of a burst fixes the 500 ms, and
    // every change up to then is taken into the one pass.
    if (timerId_ == -1)
        timerId_ = startTimer(kRecomposeDelayMs, Qt::PreciseTimer);
}

void GlimObject::timerEvent(QTimerEvent *)
{
    recompose();
}

void GlimObject::recompose()
{
    // Killed first because a startTimer() timer repeats, and so that saveFinalImage() can call
    // this directly.
    if (timerId_ != -1) {
        killTimer(timerId_);
        timerId_ = -1;
    }
    // Waits for an aborted pass to end before its settings are replaced.
    finalImageThread_.wait();
    finalImageThread_.settings = settings_;
    // Marks the coming result as belonging to the present composition; reset() clears the mark.
    threadResultIsCurrent_ = true;
    finalImageThread_.startRun();
}

void GlimObject::finalImageDone(QImage image, QByteArray jpeg)
{
    takeOverResult(image, jpeg);
}

void GlimObject::takeOverResult(const QImage &image, const QByteArray &jpeg)
{
    finalPixmap_ = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    finalJpeg_ = jpeg;
    emit updateImage();
}

bool GlimObject::saveFinalImage(const QString &fileName)
{
    // A pending schedule is run now instead of waiting for the timer, so the saved bytes include
    // every change made so far.
    if (timerId_ != -1)
        recompose();
    finalImageThread_.wait();
    // The result is taken from the worker directly because its queued finalImageDone may not have
    // been delivered yet.
    if (threadResultIsCurrent_ && finalImageThread_.hasResult())
        takeOverResult(finalImageThread_.finalImage(), finalImageThread_.jpegBytes());

    if (finalJpeg_.isEmpty()) {
        QMessageBox::critical(nullptr, tr("Failed to save"),
                              tr("There is no final picture to save yet."), QMessageBox::Ok);
        return false;
    }
    QSaveFile file(fileName);
    // When no temporary file can be made beside the target, the bytes go straight into the target.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        reportFailedSave(fileName);
        return false;
    }
    // Flush here: the toolkit's commit does not notice a failed flush of buffered bytes and would
    // replace the earlier file with a truncated one.
    const bool written = file.write(finalJpeg_) == finalJpeg_.size() && file.flush();
    // Cancelling makes commit() fail and leaves the earlier file in place.
    if (!written)
        file.cancelWriting();
    if (!file.commit() || !written) {
        // A full disk or a size limit: the user must not take the picture for saved.
        reportFailedSave(fileName);
        return false;
    }
    // The composition just saved becomes the reference for changedSinceSave().
    savedSettings_ = settings_;
    return true;
}

bool GlimObject::changedSinceSave() const
{
    // Saved settings win over those recorded at the first cut-out; with neither the document
    // counts as unchanged.
    const std::optional<CompositionSettings> &reference
        = savedSettings_ ? savedSettings_ : openedSettings_;
    return reference.has_value() && !sameComposition(*reference, settings_);
}

void GlimObject::reset()
{
    if (timerId_ != -1) {
        killTimer(timerId_);
        timerId_ = -1;
    }
    finalImageThread_.abort();
    finalImageThread_.wait();
    // A run that completed before the abort may still have its result queued; it belongs to
    // the composition being reset.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // A later result counts as stale until recompose() marks one current again.
    threadResultIsCurrent_ = false;
    savedSettings_.reset();
    openedSettings_.reset();
    // When the size differs this emits maxFileSizeChanged and schedules a new pass.
    setMaxFileSize(kDefaultMaxFileSize);
    takeOverResult(QImage(), QByteArray());
}

QWidget *GlimObject::maxFileSizeWidget()
{
    auto *label = new QLabel(tr("Max File Size:"));
    auto *spinBox = new QSpinBox;
    spinBox->setRange(kSmallestMaxFileSize, kLargestMaxFileSize);
    spinBox->setSuffix(tr("KB"));
    // Without keyboard tracking the value is taken on Enter or focus loss, not on every digit, so
    // typing 1500 does not trigger passes for 15 and 150.
    spinBox->setKeyboardTracking(false);
    spinBox->setValue(settings_.maxFileSize);
    connect(spinBox, &QSpinBox::valueChanged, this, &GlimObject::setMaxFileSize);
    // The two connections do not loop: setMaxFileSize() ignores an equal value and the spin box
    // emits nothing when set to its current value.
    connect(this, &GlimObject::maxFileSizeChanged, spinBox, &QSpinBox::setValue);

    // The row has no parent; the caller takes ownership of it.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addWidget(spinBox);
    row->setToolTip(tr("Set the maximum file size of the resulting image"));
    row->setWhatsThis(tr("<p><b>Set Image Size - Maximum File Size</b></p><p>Set the maximum "
                         "desired image file size in kilobytes.</p>")
                      + cv::learnMoreParagraph(QString::fromLatin1(kMaxFileSizeHelpPage)));
    return row;
}

#pragma once

#include "compose/CompositionSettings.h"
#include "compose/HighlightPoint.h"
#include "compose/ProcessorFinalImage.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSize>

#include <optional>

class QWidget;

/// The composition document: every input of the final product picture, and the picture itself.
///
/// The composition tools and canvas items push their state in through the slots; every slot
/// that changes an input aborts the running final-image computation and, unless a 500 ms timer
/// is already pending, starts one (it is never restarted, so a burst of changes gives one
/// recomposition 500 ms after its first change). When the timer fires the document waits for the
/// aborted run, copies the settings into the final-image thread (ProcessorFinalImage) and starts
/// it; a completed run's decoded picture and JPEG bytes become the final picture, announced by
/// updateImage(). The target file size (`maxFileSize`, kilobytes) starts at 80.
///
/// One document per process, made on first use by instance() and kept for the rest of the run
/// (deleting it clears the instance, so the next instance() makes a fresh one). It lives on the
/// GUI thread, and every member is for the GUI thread only. saveFinalImage() and reset() block
/// until the final-image thread has finished.
class GlimObject : public QObject
{
    Q_OBJECT

public:
    /// The one document, created on first use (no parent object).
    static GlimObject *instance();
    /// Aborts the final-image thread, waits for it and clears the instance.
    ~GlimObject() override;

    /// The canvas rectangle in scene coordinates ((0, 0, 0, 0) until a canvas is set).
    QRectF canvasRect() const { return settings_.canvasRect; }
    /// The background image's size as the background tool reported it (-1 x -1 at first).
    QSize backgroundImageSize() const { return backgroundImageSize_; }
    /// The last completed final picture (null when there is none).
    QPixmap finalPixmap() const { return finalPixmap_; }
    /// The JPEG bytes of the last completed final picture, as they are saved (empty when none).
    QByteArray finalJpeg() const { return finalJpeg_; }

    /// Writes the JPEG bytes of the final picture of the current settings to `fileName`: a
    /// pending recomposition runs at once and is waited for. The file is replaced only once every
    /// byte has been written (a writable file in a folder that allows no new files is written in
    /// place). Returns false with a critical message box "Failed to save" when there is no final
    /// picture yet (nothing is written), when the file cannot be opened, or when the writing fails
    /// (an existing file then keeps its old contents).
    bool saveFinalImage(const QString &fileName);

    /// Whether an input of the composition differs from what the last successful save of the
    /// current image wrote or, before the first save, from the composition the image opened with
    /// (see cutoutShown()). Images are compared by their pixels, and a shadow's place counts only
    /// where there is a shadow. False until the image has shown its cut-out, since reset()
    /// forgets both compositions.
    bool changedSinceSave() const;

    /// A new "Max File Size:" row (label and spin box, 10 .. 4000 KB) that shows and sets
    /// `maxFileSize`; every row stays in step with the document. The caller owns it.
    QWidget *maxFileSizeWidget();

signals:
    void canvasChanged(QRectF newRect, QRectF oldRect);
    void maxFileSizeChanged(int kilobytes);
    /// A recomposition has begun to paint.
    void startedImageProcessing();
    /// The final pixmap and JPEG bytes were replaced.
    void updateImage();
    void backgroundImageSizeChanged(QSize size);

public slots:
    void backgroundChanged(QPixmap background);
    /// Ignored when `rect` equals the current canvas; otherwise also sets the canvas centre to
    /// half the width and height and emits canvasChanged(new, old).
    void setCanvasRect(QRectF rect);
    /// Ignored when unchanged; otherwise emits maxFileSizeChanged().
    void setMaxFileSize(int kilobytes);
    /// Ignored when unchanged; otherwise emits backgroundImageSizeChanged(). Never recomposes.
    void setBackgroundImageSize(QSize size);
    void cutoutChanged(QImage cutout);
    void fullyHighlitImageChanged(QImage layer);
    void cutoutPixmapOffsetChanged(QPointF offset);
    void shadowUpdated(QPixmap shadow, QPointF offset);
    void logoUpdated(QImage logo, QPointF offset);
    /// Ignored when unchanged.
    void setSharpenValue(int sigma);
    /// Ignored when unchanged.
    void setCompressBackground(int sigma);
    void highlightPointsChanged(QList<HighlightPoint> points);
    /// The program has shown a new cut-out of the document on the canvas (null when the image
    /// closed). The first one after reset() (or since the document was made) completes the
    /// composition the image opened with: what the program set up for it, before the user
    /// changes anything. Later ones change nothing here.
    void cutoutShown(QPixmap cutout);
    /// Drops a pending recomposition, stops the running one (its undelivered result included),
    /// sets the target size back to 80 KB, clears the final picture (emitting updateImage()) and
    /// forgets the saved and the opened composition. The other inputs stay; their tools clear
    /// them.
    void reset();

protected:
    /// The recomposition step (the 500 ms timer's expiry).
    void timerEvent(QTimerEvent *event) override;

private slots:
    void finalImageDone(QImage image, QByteArray jpeg);

private:
    GlimObject();

    void scheduleFinalImage();
    /// Kills a pending timer, waits for the thread, copies the settings in and starts it.
    void recompose();
    void takeOverResult(const QImage &image, const QByteArray &jpeg);

    int timerId_ = -1;
    QSize backgroundImageSize_ {-1, -1};
    ProcessorFinalImage finalImageThread_;
    CompositionSettings settings_;
    /// The inputs of the last successful save; unset before one and after reset().
    std::optional<CompositionSettings> savedSettings_;
    /// The inputs when the current image first showed its cut-out; unset before that and after
    /// reset().
    std::optional<CompositionSettings> openedSettings_;
    QPixmap finalPixmap_;
    QByteArray finalJpeg_;
    /// True while the thread's stored result belongs to the current composition: set at each
    /// start, cleared by reset().
    bool threadResultIsCurrent_ = false;
};

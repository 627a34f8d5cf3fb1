#pragma once

#include "compose/CompositionSettings.h"
#include "compose/processors/AbortableThread.h"
#include "compose/processors/ProcessorThread.h"

#include <QByteArray>
#include <QImage>
#include <QVector>

/// The worker thread that turns the composition's inputs into the final product picture.
///
/// One run: make a canvas of the rounded canvas size filled with the opaque colour 0xFF000003;
/// sharpen the cut-out (`sharpenValue` is the unsharp mask's sigma; 0 leaves it), apply the
/// highlight dabs, blur the background (`compressBackground` is the blur's sigma; 0 leaves it);
/// paint background (at the canvas's top-left corner), shadow, cut-out and logo unscaled at
/// `canvasCentre` + their offsets; search the JPEG quality for `maxFileSize` x 1024 bytes; and
/// hand over the decoded JPEG with its bytes through finalImageDone(). A run that finds no canvas
/// (a side rounding below 1) or no cut-out delivers nothing and emits neither signal.
///
/// Threads: the owner (the composition document, on the GUI thread) writes `settings` and calls
/// startRun() only while the thread is not running, and reads the results only after wait().
/// abort() may come from any thread: the run stops at its next check (nested processors are
/// aborted within 100 ms) and delivers nothing. Only the owner clears the abort flag, in
/// startRun() just before the start, so an abort that arrives once the run has been started is
/// never lost. Only images and plain data leave the thread; the owner makes the pixmap.
class ProcessorFinalImage : public tessel::AbortableThread
{
    Q_OBJECT

public:
    explicit ProcessorFinalImage(QObject *parent = nullptr);
    /// Aborts and waits for a running run.
    ~ProcessorFinalImage() override;

    /// The inputs of the next run.
    CompositionSettings settings;

    /// Forgets the last result, clears the abort flag and starts a run on `settings` at the
    /// inherited priority. Owner's thread, only while not running.
    void startRun();

    /// Whether the last run delivered a picture; its picture and bytes (null and empty when it
    /// did not). Read only while not running.
    bool hasResult() const { return hasResult_; }
    QImage finalImage() const { return finalImage_; }
    QByteArray jpegBytes() const { return jpegBytes_; }
    /// The JPEG qualities the last run encoded, in order (empty when it did not encode).
    const QVector<int> &triedQualities() const { return triedQualities_; }

signals:
    /// The run found a canvas and a cut-out and begins to paint (emitted from the worker
    /// thread; unlike QThread::started it is not emitted by runs that deliver nothing from the
    /// outset).
    void started();
    /// The decoded final picture and the JPEG bytes it was decoded from.
    void finalImageDone(QImage image, QByteArray jpeg);

protected:
    void run() override;

private:
    QImage sharpenedCutout();
    QImage blurredBackground();
    /// Runs `processor` (parameters set) from `source` into a new image of the source's size and
    /// `format`, waiting for it with abort polls.
    QImage runNested(tessel::ProcessorThread &processor, const QImage &source,
                     QImage::Format format);
    void paintCanvas(QImage &canvas, const QImage &foreground, const QImage &background);
    void encodeAndDeliver(const QImage &canvas);

    bool hasResult_ = false;
    QImage finalImage_;
    QByteArray jpegBytes_;
    QVector<int> triedQualities_;
};

#pragma once

#include "compose/processors/ProcessorThread.h"

#include <QByteArray>
#include <QVector>

namespace tessel {

/// Encodes the source as a JPEG whose quality is searched so that the file fits a target size.
///
/// The search starts at quality 50 and moves by halving steps (50, 25, 12, 6, 3, 1, 1, ...),
/// down after an encoding larger than `targetSize`, up otherwise. It stops when an encoding is no
/// larger than the target and less than 2 % below it, when the quality leaves 0 .. 100, or when a
/// step up by one follows a step down by one (the lower quality's bytes are kept). It makes at
/// most ten encodings and keeps the bytes of the last one: at most `targetSize` whenever some
/// quality fits; when even quality 0 is larger, the quality-0 encoding. A target of 0 bytes can
/// never be met, so it keeps the smallest encoding, quality 0. The target is compared as an
/// unsigned number (a negative target behaves as a huge one). An encoding failure leaves the
/// bytes empty and the search moves up.
///
/// Unless aborted, the kept bytes are decoded into the destination at the end; when there are no
/// bytes or they do not decode, the destination stays as it was. The abort flag is checked before
/// the search and after each encoding.
class ProcessorJPEG : public ProcessorThread
{
public:
    explicit ProcessorJPEG(QObject *parent = nullptr);
    /// Aborts and waits for a running search.
    ~ProcessorJPEG() override;

    /// The file size to reach, in bytes.
    int targetSize = 0;
    /// Output: the JPEG bytes of the last encoding (empty when none succeeded).
    QByteArray jpegBytes;

    /// The qualities encoded by the last run, in order; the last one is that of `jpegBytes`.
    /// Read it only once the thread has finished.
    const QVector<int> &triedQualities() const { return triedQualities_; }

protected:
    void run() override;

private:
    /// Replaces `jpegBytes` with the source encoded at `quality`; empty on failure.
    void encode(int quality);

    QVector<int> triedQualities_;
};

} // namespace tessel

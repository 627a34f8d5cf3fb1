#pragma once

#include "compose/processors/AbortableThread.h"

#include <QImage>

namespace tessel {

/// Base of the image processors: a worker thread that reads `source` and writes `destination`.
///
/// The creator fills in the fields, starts the thread once, waits for it (or for its `finished`
/// signal) and only then reads the destination. Both images belong to the creator, must outlive
/// the run and must not be touched by the creator between start and finish. They may be one
/// object, or two objects that share their pixels: the first write to the destination detaches
/// it, so the source stays intact. After an abort the destination must not be used.
class ProcessorThread : public AbortableThread
{
public:
    explicit ProcessorThread(QObject *parent = nullptr);
    ~ProcessorThread() override;

    /// Where the result goes; a null pointer makes the run do nothing.
    QImage *destination = nullptr;
    /// What is processed; a null pointer makes the run do nothing.
    const QImage *source = nullptr;

protected:
    /// True for the formats whose pixels are four 8-bit channels with no padding.
    static bool hasFourBytePixels(const QImage &image);

    /// The source as four bytes per pixel: a shared copy when it already is, otherwise converted
    /// to 32-bit ARGB. A null image when the source is null or missing.
    QImage fourByteSource() const;

    /// Makes the destination fit `input` for byte-wise writing: when it has another size or
    /// another format (channel order and alpha kind count, not only the pixel size) it is
    /// replaced by a new image of `input`'s size and format. Returns false (and changes nothing)
    /// when there is no destination.
    bool fitDestinationTo(const QImage &input);

    /// Aborts and waits for the run; the most derived processor calls it from its destructor so
    /// that destroying a running processor never leaves its run using freed members.
    void stopAndWait();
};

} // namespace tessel

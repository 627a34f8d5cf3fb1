#include "compose/processors/ProcessorThread.h"

namespace tessel {

ProcessorThread::ProcessorThread(QObject *parent) : AbortableThread(parent) { }

ProcessorThread::~ProcessorThread() = default;

bool ProcessorThread::hasFourBytePixels(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return true;
    default:
        return false;
    }
}

QImage ProcessorThread::fourByteSource() const
{
    if (source == nullptr || source->isNull())
        return QImage();
    if (hasFourBytePixels(*source))
        return *source;
    return source->convertToFormat(QImage::Format_ARGB32);
}

bool ProcessorThread::fitDestinationTo(const QImage &input)
{
    if (destination == nullptr)
        return false;
    // The bytes are written in the input's layout: a destination of another format, even another
    // four-byte one, would read them with its channels swapped or its alpha misread.
    if (destination->size() != input.size() || destination->format() != input.format())
        *destination = QImage(input.size(), input.format());
    return true;
}

void ProcessorThread::stopAndWait()
{
    abort();
    wait();
}

} // namespace tessel

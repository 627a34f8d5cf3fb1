#pragma once

// Shared pieces of the effect tests: cut-out pictures with known alpha and a receiver that
// collects signals on the GUI thread whichever thread emits them.

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

namespace effectsfixtures {

/// A transparent ARGB32 picture with the given rectangles opaque in `colour`.
inline QImage cutOut(int width, int height, const QList<QRect> &opaque,
                     QColor colour = QColor(200, 60, 40))
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (const QRect &rect : opaque) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                image.setPixelColor(x, y, colour);
    }
    return image;
}

/// One emission of an image with its position.
struct PlacedImage
{
    QImage image;
    QPoint offset;
};

/// Collects (image, point) emissions through queued connections, so that a signal emitted on a
/// worker thread is recorded on the GUI thread.
class ImageCollector : public QObject
{
public:
    template<class Sender, class Signal> void listen(Sender *sender, Signal signal)
    {
        connect(
            sender, signal, this,
            [this](const QImage &image, const QPoint &offset) {
                received.append({image, offset});
            },
            Qt::QueuedConnection);
    }

    QList<PlacedImage> received;
};

inline int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace effectsfixtures

#include "compose/GlimObject.h"
#include "compose/GlimWidget.h"
#include "workspace/GmTool.h"

#include <QApplication>

namespace effectsfixtures {

/// Makes `tool` the current tool whether or not its action is enabled (no image is loaded in
/// these tests).
inline void makeCurrent(GmTool *tool)
{
    QMetaObject::invokeMethod(tool, "selectToolSlot", Qt::DirectConnection);
}

} // namespace effectsfixtures

#pragma once

// Shared pieces of the composition tests: small pictures, a fresh composition document per test,
// and waiting on the event loop.

#include "compose/GlimObject.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QtTest/QTest>

#include <functional>

namespace composefixtures {

inline QImage solidImage(int width, int height, QColor colour,
                         QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

inline QPixmap solidPixmap(int width, int height, QColor colour)
{
    return QPixmap::fromImage(solidImage(width, height, colour));
}

/// Runs the event loop until `done` holds or `timeoutMs` has passed; returns `done`'s last value.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

/// Gives each test a composition document of its own: the one instance is deleted afterwards,
/// so the next test's first GlimObject::instance() makes a fresh one.
class DocumentTest : public ::testing::Test
{
protected:
    void TearDown() override { delete GlimObject::instance(); }

    static GlimObject *document() { return GlimObject::instance(); }

    /// Sets a canvas of the given size centred on the scene origin, as the size tool does.
    static void setCanvas(qreal width, qreal height)
    {
        document()->setCanvasRect(QRectF(-width / 2, -height / 2, width, height));
    }
};

} // namespace composefixtures

#pragma once

// Shared pieces of the composition tests: small pictures, a fresh composition document per test,
// waiting on the event loop and a watcher that answers message boxes.

#include "compose/GlimObject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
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

/// While it lives, answers every message box that opens (with its default button) and records
/// the boxes' titles and texts.
class MessageBoxWatcher
{
public:
    MessageBoxWatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            titles.append(box->windowTitle());
            texts.append(box->text());
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer timer_;
};

} // namespace composefixtures

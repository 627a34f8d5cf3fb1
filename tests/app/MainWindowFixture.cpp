/*
 * Gives tests a main window in a chosen launch mode, plus helpers to find its menus, actions and
 * palette entries, write pictures, open them and drop files on the canvas. The constructor
 * installs a browser hook that only records URLs. `makeWindow` creates the application object,
 * then the window. Teardown goes the other way: it deletes the window, then the application
 * object, and removes the hook last. `openAndWait` and `destroyWindow` both rely on
 * `waitForIdleQueue`, so work still queued never runs into a window that is being opened or
 * deleted.
 */
#include "app/MainWindowFixture.h"

#include "app/FileHandler.h"
#include "model/GmStatusArray.h"
#include "model/SegmentationStuff.h"
#include "workspace/CvWorkspace.h"
#include "workspace/GmZoomWidget.h"
#include "workspace/ToolBarPalette.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabBar>
#include <QWidgetAction>

MainWindowFixture::MainWindowFixture()
{
    services.title = QStringLiteral("Glim! It");
    // The hook returns true, so callers see the open as successful while the URL is only kept in
    // `openedUrls`.
    WebBrowser::setHandler([this](const QUrl &url) {
        openedUrls.append(url);
        return true;
    });
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes before the application object it was built with, and the hook is removed
    // last.
    destroyWindow();
    app.reset();
    WebBrowser::setHandler(WebBrowser::Handler());
}

void MainWindowFixture::makeWindow(int mode)
{
    services.mode = mode;
    app = std::make_unique<CvAppStandAlone>(mode);
    window = new CvMainWindow;
}

bool MainWindowFixture::waitForIdleQueue(int milliseconds)
{
    return QTest::qWaitFor(
        [] {
            NymaskThread *queue = NymaskThread::instance();
            // A missing queue counts as idle, so this returns at once before any queue exists.
            return !queue || (!queue->isBusy() && queue->queuedCount() == 0);
        },
        milliseconds);
}

void MainWindowFixture::destroyWindow()
{
    if (!window)
        return;
    // The image is closed and the queue drained first, so no queued command is still running when
    // the window is deleted.
    GmModel::instance().closeImage();
    waitForIdleQueue();
    // Deleting through the QPointer nulls `window`, so a second call returns early.
    delete window.data();
    // No event loop runs in the test, so objects posted for deferred deletion are destroyed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAction *MainWindowFixture::action(const QString &text) const
{
    // The search is recursive, and the first match wins; texts include their mnemonic ampersand,
    // as in "&Save".
    for (QAction *candidate : window->findChildren<QAction *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

QStringList MainWindowFixture::menuBarTitles() const
{
    QStringList titles;
    for (QAction *entry : window->menuBar()->actions())
        titles.append(entry->text());
    return titles;
}

QStringList MainWindowFixture::entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *entry : menu->actions())
        texts.append(entry->isSeparator() ? QStringLiteral("-") : entry->text());
    return texts;
}

QMenu *MainWindowFixture::menu(const QString &title) const
{
    for (QAction *entry : window->menuBar()->actions()) {
        if (entry->text() == title)
            return entry->menu();
    }
    return nullptr;
}

QStringList MainWindowFixture::paletteTexts() const
{
    QStringList texts;
    auto *palette = window->findChild<ToolBarPalette *>();
    for (QAction *entry : palette->actions()) {
        // Widget actions hold the caption labels, not buttons, so they are skipped along with
        // separators.
        if (!entry->isSeparator() && !qobject_cast<QWidgetAction *>(entry))
            texts.append(entry->text());
    }
    return texts;
}

void MainWindowFixture::showTab(ImageView::ViewTab tab)
{
    window->imageView()->switchToAllowedTab(tab, tab);
}

QString MainWindowFixture::writePicture(const QString &name, QSize size) const
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, x < size.width() / 2 ? qRgb(20, 60, 200) : qRgb(240, 200, 30));
    }
    const QString path = folders.path(name);
    picture.save(path);
    return path;
}

bool MainWindowFixture::openAndWait(const QString &path)
{
    // The spy exists before loading starts, so a signal emitted during `loadImage` itself is not
    // missed.
    QSignalSpy begun(&GmModel::instance(), &GmModel::sessionHasBegun);
    window->fileHandlerObject()->loadImage(path);
    // Each wait may take up to 30 seconds, and the queue is only awaited after the session has
    // begun.
    return QTest::qWaitFor([&] { return !begun.isEmpty(); }, 30000) && waitForIdleQueue();
}

void MainWindowFixture::dropOnCanvas(const QString &path)
{
    GmZoomWidget *canvas = window->imageView()->workspacePage()->zoomCanvas();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = canvas->rect().center();
    // A real drag sends the enter event first, and the canvas must accept it before a drop is
    // meaningful.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &enter);
    // ASSERT returns from this void function, so no drop is sent when the drag is refused.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
}

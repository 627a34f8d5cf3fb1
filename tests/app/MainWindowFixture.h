#pragma once

#include "app/CvAppStandAlone.h"
#include "app/CvMainWindow.h"
#include "app/ShellTestFolders.h"
#include "app/WebBrowser.h"
#include "model/GmModel.h"
#include "model/NymaskThread.h"

#include "testsupport/ShellServicesStub.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

/// The main window in a launch mode with an application object that has not run (the test's own
/// QApplication stands in), private settings and folders, stub shell services and a browser hook
/// that records instead of opening anything.
class MainWindowFixture : public ::testing::Test
{
protected:
    MainWindowFixture();
    ~MainWindowFixture() override;

    /// Builds the window in `mode`.
    void makeWindow(int mode = CvApp::Interactive);
    /// Closes the document, drains the queue and deletes the window (when it still exists).
    void destroyWindow();
    /// Waits until the command queue has nothing running or queued.
    static bool waitForIdleQueue(int milliseconds = 30000);

    /// The window's action (or menu entry) with `text`, searched among the window's children.
    QAction *action(const QString &text) const;
    /// The titles of the menus in the menu bar.
    QStringList menuBarTitles() const;
    /// The texts of `menu`'s entries, "-" for a separator.
    static QStringList entryTexts(const QMenu *menu);
    QMenu *menu(const QString &title) const;
    /// Texts of the palette's actions on the current tab (caption labels excluded).
    QStringList paletteTexts() const;
    /// Switches to the view tab `tab`.
    void showTab(ImageView::ViewTab tab);
    /// Writes an opaque picture of `size` to `name` below the test folder; returns its path.
    QString writePicture(const QString &name, QSize size = QSize(96, 64)) const;
    /// Opens `path` through the file handler and waits for the engine session to begin.
    bool openAndWait(const QString &path);
    /// Drops `path` on the masking canvas, as a file dragged from a file manager; fails the test
    /// when the canvas refuses the drag.
    void dropOnCanvas(const QString &path);

    ShellTestFolders folders;
    ShellServicesStub services;
    std::unique_ptr<CvAppStandAlone> app;
    QPointer<CvMainWindow> window;
    QList<QUrl> openedUrls;
};

/*
 * Checks that the main window's toolbars have object names, so saving the window state logs no Qt
 * warning about objectName. Warnings are captured only while saveState runs, through a temporary
 * message handler that appends to a file-level list.
 */
#include "app/MainWindowFixture.h"

#include "workspace/ToolBarPalette.h"

#include <QToolBar>

namespace {

QStringList warnings;

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

class ToolBarNamesTest : public MainWindowFixture
{
};

TEST_F(ToolBarNamesTest, EveryToolBarIsNamedSoTheWindowStateSavesWithoutComplaint)
{
    makeWindow();
    auto *palette = window->findChild<ToolBarPalette *>();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->objectName(), QString("ToolBar:Palette"));
    for (const QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (bar->parentWidget() == window) {
            EXPECT_FALSE(bar->objectName().isEmpty()) << bar->windowTitle().toStdString();
        }
    }

    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    window->saveState();
    // Restored straight after saveState, so only that call's warnings are collected and later
    // tests log normally.
    qInstallMessageHandler(previous);
    for (const QString &warning : std::as_const(warnings))
        EXPECT_FALSE(warning.contains("objectName")) << warning.toStdString();
}

} // namespace

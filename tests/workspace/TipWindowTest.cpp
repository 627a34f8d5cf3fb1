/*
 * Tests the tip panel that shows help text for whatever the mouse rests on, and the browser that
 * displays that text and opens its links. TipWindow is driven through static calls that act on its
 * current instance: showTip rewrites list markup and shows HTML, setText shows a plain message,
 * and help events sent to widgets show the widget's, an ancestor's or a tab's help text with its
 * action shortcut added. Each test builds a fresh window; once it is destroyed, instance() returns
 * null while the statics stay callable. A menu watcher shows an entry's help after a hover delay,
 * and link clicks are captured by a URL recorder.
 */
#include "workspace/TipWindow.h"

#include "workspace/Browser.h"
#include "workspace/HelpText.h"
#include "workspace/UrlRecorder.h"

#include "testsupport/ShellServicesStub.h"
#include "workspace/ShowMenuActionWhatsThis.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QWhatsThis>
#include <gtest/gtest.h>
#include <memory>

namespace {

class TipWindowTest : public ::testing::Test
{
protected:
    // Held in a unique_ptr so a test can destroy the window early and check that the instance goes
    // away.
    TipWindowTest() : tip(std::make_unique<TipWindow>(&owner, &menu, "Ctrl+T")) { }

    QString shownText() const { return browser()->toPlainText(); }
    QString shownHtml() const { return browser()->toHtml(); }
    Browser *browser() const { return tip->findChild<Browser *>(); }

    /// Sends a help event of `type` at `pos` through the application, as the toolkit does when
    /// the mouse rests on `target`.
    static bool sendHelp(QObject *target, QEvent::Type type, QPoint pos = QPoint(1, 1))
    {
        // The same point serves as both the local and the global position. For the tab bar, the
        // local position is what picks the tab.
        QHelpEvent event(type, pos, pos);
        // sendEvent delivers synchronously, so the panel is updated by the time it returns. Its
        // result tells whether the event was handled, which the what's-this test checks.
        return QApplication::sendEvent(target, &event);
    }

    QWidget owner;
    QMenu menu;
    std::unique_ptr<TipWindow> tip;
};

/// The HTML that a text browser makes of `html`, for comparing shown texts.
QString rendered(const QString &html)
{
    // Both expected and shown HTML pass through a QTextDocument, so comparisons do not depend on
    // how the HTML was written.
    QTextDocument document;
    document.setHtml(html);
    return document.toHtml();
}

TEST_F(TipWindowTest, ListMarkupIsRewrittenCaseInsensitively)
{
    struct Case
    {
        const char *given;
        const char *shown;
    };
    // UL tags are dropped and LI tags kept, bullet entities become list items, and mixed-case tags
    // are matched as well.
    const Case cases[] = {
        {"<p>Tools</p><UL><li>one<br/><LI>two</Ul>", "<p>Tools</p><li>one</li><li>two"},
        {"<p>Steps: &bull; paint &BULL; erase</p>", "<p>Steps: <li>paint <li>erase</p>"},
        {"<p><i>Note</I> well</p>", "<p><i>Note</i>well</p>"},
    };
    for (const Case &c : cases) {
        TipWindow::showTip(c.given);
        EXPECT_EQ(shownHtml(), rendered(c.shown)) << c.given;
        // Also requires that the rewrite actually changed the rendered result.
        EXPECT_NE(shownHtml(), rendered(c.given)) << c.given;
    }
}

TEST_F(TipWindowTest, ShortcutGoesBeforeTheFirstParagraphEndOnly)
{
    struct Case
    {
        const char *html;
        const char *keys;
        bool inserted;
        const char *result;
    };
    // The shortcut goes before the first lowercase "</p>" only. In the second case the uppercase
    // "</P>" is skipped and " (Ctrl+T)" lands before the next "</p>". With only "</P>", or an
    // empty key sequence, the HTML is unchanged and the call returns false.
    const Case cases[] = {
        {"<p><b>Tip</b></p><p>More</p>", "Ctrl+T", true, "<p><b>Tip</b> (Ctrl+T)</p><p>More</p>"},
        {"<p><b>Tip</b></P><p>More</p>", "Ctrl+T", true, "<p><b>Tip</b></P><p>More (Ctrl+T)</p>"},
        {"<P><b>Tip</b></P>", "Ctrl+T", false, "<P><b>Tip</b></P>"},
        {"<p><b>Tip</b></p>", "", false, "<p><b>Tip</b></p>"},
        {"<p><b>Delete Local Brush</b></p>", "Shift+D", true,
         "<p><b>Delete Local Brush</b> (Shift+D)</p>"},
    };
    for (const Case &c : cases) {
        QString html = c.html;
        EXPECT_EQ(TipWindow::addShortcutToTip(QKeySequence(c.keys), html), c.inserted) << c.html;
        EXPECT_EQ(html, QString(c.result));
    }
}

TEST_F(TipWindowTest, RestingOnAWidgetShowsItsTextWithItsActionShortcutOnce)
{
    QToolButton button(&owner);
    QAction action("Pan");
    action.setShortcut(QKeySequence("H"));
    button.setDefaultAction(&action);
    button.setWhatsThis("<p><b>Pan</b></p><p>Drag the image.</p>");

    // The bold title takes " (H)" from the button's default action, and each paragraph becomes one
    // line.
    sendHelp(&button, QEvent::ToolTip);
    EXPECT_EQ(shownText(), QString("Pan (H)\nDrag the image."));

    // A second rest on the same button shows nothing new ...
    button.setWhatsThis("<p>Changed</p>");
    // A second rest on the same widget is ignored, even though its help text has changed.
    sendHelp(&button, QEvent::ToolTip);
    EXPECT_EQ(shownText(), QString("Pan (H)\nDrag the image."));

    // ... until a message came in between.
    TipWindow::setText("Command message");
    EXPECT_EQ(shownText(), QString("Command message"));
    sendHelp(&button, QEvent::ToolTip);
    EXPECT_EQ(shownText(), QString("Changed (H)"));
}

TEST_F(TipWindowTest, AWidgetWithoutTextUsesItsNearestAncestorsButNotPastItsWindow)
{
    QWidget panel(&owner);
    panel.setWhatsThis("<p>Panel help</p>");
    QPushButton inner(&panel);
    // The button has no help text of its own, so the panel's help text is shown.
    sendHelp(&inner, QEvent::ToolTip);
    EXPECT_EQ(shownText(), QString("Panel help"));

    TipWindow::setText("before");
    QWidget lonely;
    QPushButton orphan(&lonely);
    // The search stops at the button's own window, which has no help text, so the earlier message
    // stays.
    sendHelp(&orphan, QEvent::ToolTip);
    EXPECT_EQ(shownText(), QString("before"));
}

TEST_F(TipWindowTest, TabBarShowsTheTabUnderTheMouse)
{
    QTabBar bar(&owner);
    bar.addTab("1. Delete Background");
    bar.addTab("2. Compose Picture");
    bar.setTabWhatsThis(0, "<p>First</p>");
    bar.setTabWhatsThis(1, "<p>Second</p>");
    bar.resize(600, 40);
    bar.show();

    sendHelp(&bar, QEvent::ToolTip, bar.tabRect(1).center());
    EXPECT_EQ(shownText(), QString("Second"));
    sendHelp(&bar, QEvent::ToolTip, bar.tabRect(0).center());
    EXPECT_EQ(shownText(), QString("First"));
    // Resting on the same tab again shows it again: tab bars are never remembered.
    TipWindow::setText("x");
    sendHelp(&bar, QEvent::ToolTip, bar.tabRect(0).center());
    EXPECT_EQ(shownText(), QString("First"));
    // The empty part of the bar leaves the text alone.
    sendHelp(&bar, QEvent::ToolTip, QPoint(590, 20));
    EXPECT_EQ(shownText(), QString("First"));
}

TEST_F(TipWindowTest, WhatsThisModeEndsAndNoPopupIsShown)
{
    QPushButton button(&owner);
    button.setWhatsThis("<p>Button help</p>");
    QWhatsThis::enterWhatsThisMode();
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    // The event is reported handled and What's This mode ends; the text goes to the panel instead
    // of a popup.
    EXPECT_TRUE(sendHelp(&button, QEvent::WhatsThis));
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(shownText(), QString("Button help"));
}

TEST_F(TipWindowTest, ActionTipsAndStaticsWithoutAWindow)
{
    QAction action("Tip");
    action.setShortcut(QKeySequence("Ctrl+T"));
    action.setWhatsThis("<p><b>Tip</b></p>");
    TipWindow::showActionTip(&action);
    EXPECT_EQ(shownText(), QString("Tip (Ctrl+T)"));

    QAction silent("Silent");
    // An action without help text leaves the shown text unchanged.
    TipWindow::showActionTip(&silent);
    EXPECT_EQ(shownText(), QString("Tip (Ctrl+T)"));

    tip.reset();
    EXPECT_EQ(TipWindow::instance(), nullptr);
    // With no window these calls must simply return.
    TipWindow::showTip("<p>nobody</p>");
    TipWindow::setText("nobody");
    TipWindow::showActionTip(&action);
}

TEST_F(TipWindowTest, WindowIsATipPanelWithItsShortcut)
{
    EXPECT_EQ(TipWindow::instance(), tip.get());
    EXPECT_EQ(tip->windowTitle(), QString("Tip"));
    EXPECT_EQ(tip->objectName(), QString("DockWidget:Tip"));
    EXPECT_EQ(tip->toolTip(), QString("Tip (Ctrl+T)"));
    EXPECT_EQ(tip->minimumHeight(), 120);
    // The toggle action is added to the menu given to the constructor.
    EXPECT_TRUE(menu.actions().contains(tip->toggleViewAction()));
}

TEST_F(TipWindowTest, MenuEntryTipAfterRestingSevenHundredMilliseconds)
{
    QMenu fileMenu;
    QAction *open = fileMenu.addAction("Open");
    open->setWhatsThis("<p>Open help</p>");
    QAction *save = fileMenu.addAction("Save");
    save->setWhatsThis("<p>Save help</p>");
    save->setShortcut(QKeySequence("Ctrl+S"));

    ShowMenuActionWhatsThis hover;
    hover.watchMenu(&fileMenu);
    TipWindow::setText("start");

    emit fileMenu.aboutToShow();
    emit fileMenu.hovered(open);
    // 300 ms on Open and then a hover on Save restarts the wait. After 500 ms on Save nothing is
    // shown, and after 900 ms it is, so the delay falls between those two times.
    QTest::qWait(300);
    emit fileMenu.hovered(save);
    QTest::qWait(500);
    EXPECT_EQ(shownText(), QString("start")); // 500 ms on Save: still waiting
    QTest::qWait(400);
    EXPECT_EQ(shownText(), QString("Save help (Ctrl+S)"));

    // Closing the menu before the wait ends shows nothing.
    TipWindow::setText("again");
    emit fileMenu.hovered(open);
    // Hiding the menu cancels the pending tip, and the watcher is no longer active.
    emit fileMenu.aboutToHide();
    QTest::qWait(900);
    EXPECT_EQ(shownText(), QString("again"));
    EXPECT_FALSE(hover.isActive());
}

TEST_F(TipWindowTest, MenuEntryThatDiesWhileWaitingShowsNothing)
{
    auto fileMenu = std::make_unique<QMenu>();
    QAction *open = fileMenu->addAction("Open");
    open->setWhatsThis("<p>Open help</p>");
    ShowMenuActionWhatsThis hover;
    hover.watchMenu(fileMenu.get());
    TipWindow::setText("start");
    emit fileMenu->aboutToShow();
    emit fileMenu->hovered(open);
    // The menu is destroyed during the wait; 800 ms is past the delay, and still nothing is shown.
    fileMenu.reset();
    QTest::qWait(800);
    EXPECT_EQ(shownText(), QString("start"));
}

} // namespace

namespace {

TEST(BrowserTest, HelpPagesResolveAgainstTheHelpRootAndOtherLinksOpenAsTheyAre)
{
    ShellServicesStub services;
    services.help = "file:///opt/product/Help";
    // Records the URLs that would be opened for the listed schemes, so the test can inspect them
    // instead of launching anything.
    UrlRecorder recorder({"file", "http", "https"});
    Browser browser;
    browser.setHtml("<p>kept</p>");

    // A relative page is resolved against the help root, an absolute URL is opened as given, and
    // an empty URL opens nothing. None of these navigations replaces the browser's content.
    browser.setSource(QUrl("deleting_backgrounds/deleting_backgrounds.htm"));
    browser.setSource(QUrl("https://example.org/page.htm"));
    browser.setSource(QUrl());

    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened.at(0),
              QUrl("file:///opt/product/Help/deleting_backgrounds/deleting_backgrounds.htm"));
    EXPECT_EQ(recorder.opened.at(1), QUrl("https://example.org/page.htm"));
    EXPECT_EQ(browser.toPlainText(), QString("kept"));
}

TEST(BrowserTest, ClickedLearnMoreLinkOpensTheHelpPage)
{
    ShellServicesStub services;
    UrlRecorder recorder({"file"});
    Browser browser;
    browser.setHtml("<p>" + cv::htmlLink("Learn More", "composing_the_picture.htm") + "</p>");
    browser.resize(300, 100);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    const QTextCursor found = browser.document()->find("Learn");
    QTextCursor cursor(found);
    const QRect at = browser.cursorRect(cursor);
    // Clicks 2 pixels right of the cursor before "Learn", which lands inside the link text.
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at.center() + QPoint(2, 0));
    ASSERT_EQ(recorder.opened.size(), 1);
    // The opened URL is the help root joined with "/" and the page name.
    EXPECT_EQ(recorder.opened.first(), QUrl(services.help + "/composing_the_picture.htm"));
}

} // namespace

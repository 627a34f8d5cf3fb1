/*
 * Tests how CvApp's update and news checks handle pages served by a local HTTP server. SetUp gives
 * the app a plain widget as its main window and a browser handler that records URLs instead of
 * opening them. It then creates both requests pointing at the server. Each test serves a page,
 * queues answers for the message boxes, fetches, and then checks the boxes seen, the URLs opened,
 * the settings written and the requests that reached the server. Parameterised suites cover each
 * way of declining an update, each news answer and a range of HTTP statuses.
 */
#include "app/CvApp.h"

#include "app/NetworkTestFixture.h"
#include "app/ProductInfo.h"
#include "app/VendorInfo.h"
#include "app/WebBrowser.h"
#include "testsupport/CaseNames.h"
#include "testsupport/ModalDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Route = LocalHttpServer::Route;
// Shorthand for the server's route builder, called as page(status, reason, body).
const auto page = &LocalHttpServer::page;

const QString UpdatePath = QStringLiteral("current/glim.1.0.2-win.htm");
const QString NewsPath = QStringLiteral("news/latest_news.htm");
// A marker that is no button's text, so answerBoxes presses Escape instead of a button when it
// meets it.
const QString Escape = QStringLiteral("<Escape>");

/// Makes `dialogs` answer the application's message boxes in order: each answer is a button's
/// text, or `Escape`.
void answerBoxes(ModalDialogs &dialogs, const QStringList &answers)
{
    for (const QString &answer : answers) {
        if (answer == Escape)
            dialogs.pressEscape();
        else
            dialogs.press(answer);
    }
}

class UpdateCheckTest : public NetworkTestFixture
{
protected:
    void SetUp() override
    {
        NetworkTestFixture::SetUp();
        // The app's main window is the fixture's own widget, so expectBox can require it as every
        // box's parent and each test can check its visibility.
        CvApp::setMainWindowFactory([this] { return m_window.get(); });
        // Each URL the app asks to open is recorded in m_opened and must be on the vendor's host.
        WebBrowser::setHandler([this](const QUrl &url) {
            // Pages go to the maker's site and are never opened here.
            EXPECT_EQ(url.host(), QUrl(VendorInfo::instance->webAddress).host());
            m_opened << url.toString();
            return true;
        });
        m_app = std::make_unique<CvApp>(ProductInfo::instance, CvApp::Interactive);
        m_app->createMainWindow();
        m_window->show();
        expectLocal(m_server.url(UpdatePath));
        // Both requests point at the local server; a test that needs no news request calls
        // createRequests again with an empty news URL.
        m_app->createRequests(m_server.url(UpdatePath), m_server.url(NewsPath), m_limits);
    }

    void TearDown() override
    {
        // The app is destroyed first, while the factory and browser handler it was given are still
        // set.
        m_app.reset();
        WebBrowser::setHandler({});
        CvApp::setMainWindowFactory({});
        NetworkTestFixture::TearDown();
    }

    /// Fetches the page of `request` unforced and waits until its handling (boxes included) ends.
    void fetch(HttpRequest *request)
    {
        ASSERT_NE(request, nullptr);
        bool handled = false;
        QObject::connect(request, &HttpRequest::httpStatusCode, request, [&] { handled = true; });
        const int before = m_server.requestCount();
        request->get(false);
        // Waits for the status signal and for the server to count a new request, so a fetch that
        // never reached the server does not pass.
        ASSERT_TRUE(waitUntil([&] { return handled && m_server.requestCount() > before; }));
        // A short grace period after the signal lets the handling that follows it, such as the
        // boxes, finish.
        spin(50);
    }

    QDateTime silencedUntil(const QString &name)
    {
        // The silence end is stored as seconds since the epoch under the given name plus
        // SupressUntil; an unset value gives an invalid QDateTime, which the tests read as not
        // silenced.
        const QVariant value = readSetting(name + "SupressUntil");
        return value.isValid() ? QDateTime::fromSecsSinceEpoch(value.toLongLong()) : QDateTime();
    }

    static void expectDayAhead(const QDateTime &until)
    {
        const QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
        ASSERT_TRUE(until.isValid());
        // Allows five seconds between the app writing the setting and this check. For example, a
        // setting written at 10:00:00 and checked at 10:00:03 is 3 seconds off tomorrow's time, so
        // it passes.
        EXPECT_LE(qAbs(until.secsTo(tomorrow)), 5);
    }

    void expectBox(const ModalDialogs::Seen &seen, const QString &title, const QString &text,
                   const QStringList &buttons)
    {
        EXPECT_EQ(seen.title, title);
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.buttons, buttons);
        EXPECT_EQ(seen.parent, m_window.get());
        // Every box must be parented to the main window and have a fixed size.
        EXPECT_TRUE(seen.flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    }

    std::unique_ptr<QWidget> m_window = std::make_unique<QWidget>();
    std::unique_ptr<CvApp> m_app;
    QStringList m_opened;
};

const QString Title = QStringLiteral("Glim! It");
const QString OutOfDateTitle = QStringLiteral("Glim! It - New version available");
const QString OutOfDateText = QStringLiteral(
    "Your copy of Glim! It is out of date.\nPlease download the latest version now.");
const QString NewsTitle = QStringLiteral("Glim! It - News Update");
const QString NewsText = QStringLiteral("Would you like to read the latest Glim! It news now?");

TEST_F(UpdateCheckTest, OutOfDateDownloadNowOpensTheDownloadPageAndClosesTheWindow)
{
    m_server.setRoute(UpdatePath, page(200, "OK", "<html><b>notuptodate</b></html>"));
    ModalDialogs answerer;
    // Two boxes are expected: the offer is answered Download Now, and the exit notice is answered
    // OK.
    answerBoxes(answerer, {"Download Now", "OK"});

    fetch(m_app->updateRequest());

    ASSERT_EQ(answerer.seen().size(), 2);
    expectBox(answerer.seen()[0], OutOfDateTitle, OutOfDateText,
              {"Download Now", "Remind Me Later"});
    expectBox(answerer.seen()[1], "Glim! It - Exiting",
              "The download page will be loaded into your web browser,\nand Glim! It will exit "
              "automatically ready for you to install the latest version.",
              {"OK"});
    EXPECT_EQ(m_opened, QStringList({m_app->downloadPageUrl()}));
    EXPECT_EQ(m_app->downloadPageUrl(),
              VendorInfo::instance->webAddress + "/current/glim-download.htm");
    EXPECT_FALSE(m_window->isVisible());
    // Choosing to download writes no silence time.
    EXPECT_FALSE(silencedUntil("Update").isValid());
}

/// A way of not downloading: the button pressed, or Escape.
struct DeclineCase
{
    const char *name;
    QString answer;
};
GLIM_CASE_NAME(DeclineCase, name);

/// Every way of not downloading silences the update request for a day.
class UpdateDeclineTest : public UpdateCheckTest, public ::testing::WithParamInterface<DeclineCase>
{
};

TEST_P(UpdateDeclineTest, SilencesTheUpdateForADay)
{
    m_server.setRoute(UpdatePath, page(200, "OK", "notuptodate"));
    ModalDialogs answerer;
    answerBoxes(answerer, {GetParam().answer});

    fetch(m_app->updateRequest());

    ASSERT_EQ(answerer.seen().size(), 1);
    expectBox(answerer.seen()[0], OutOfDateTitle, OutOfDateText,
              {"Download Now", "Remind Me Later"});
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(m_window->isVisible());
    expectDayAhead(silencedUntil("Update"));
    EXPECT_TRUE(logContains("Update supressed until "));

    // The next unforced fetch stays home.
    m_app->updateRequest()->get(false);
    // The update is silenced, so this second unforced fetch sends nothing and the server's count
    // stays at the one earlier fetch.
    spin(100);
    EXPECT_EQ(m_server.requestCount(), 1);
}

// The test names are built from the answer without spaces, because a parameter name may not
// contain any.
INSTANTIATE_TEST_SUITE_P(Answers, UpdateDeclineTest,
                         ::testing::Values(DeclineCase {"Remind Me Later",
                                                        QStringLiteral("Remind Me Later")},
                                           DeclineCase {"Escape", Escape}),
                         [](const ::testing::TestParamInfo<DeclineCase> &info) {
                             return info.param.answer == Escape ? std::string("Escape")
                                                                : std::string("RemindMeLater");
                         });

TEST_F(UpdateCheckTest, CurrentVersionShowsNothing)
{
    // The page has NotUpToDate only in a different letter case, and the lower-case marker that the
    // other tests serve is absent, so no box appears.
    m_server.setRoute(UpdatePath,
                      page(200, "OK", "<html>up to date (NotUpToDate is not it)</html>"));
    ModalDialogs answerer;
    fetch(m_app->updateRequest());
    EXPECT_TRUE(answerer.seen().empty());
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(silencedUntil("Update").isValid());
}

TEST_F(UpdateCheckTest, CheckForUpdateOpensTheUpdatePageWithoutFetching)
{
    // Only the page is opened; no request goes to the server.
    m_app->checkForUpdate();
    spin(50);
    EXPECT_EQ(m_opened, QStringList({m_app->updatePageUrl()}));
    EXPECT_EQ(m_app->updatePageUrl(),
              VendorInfo::instance->webAddress + "/current/glim.1.0.2-win.htm");
    EXPECT_EQ(m_server.requestCount(), 0);
}

/// One news page offered to the user.
struct NewsCase
{
    const char *label;
    QString stored; // the cached part before the fetch
    QString answer; // the button pressed; empty when no box may appear
    bool pageOpened;
    // The expected NewsCache setting after the fetch.
    QString cachedAfter;
    // Whether a news silence one day ahead is expected.
    bool silenced;
};

GLIM_CASE_NAME(NewsCase, label);

class NewsAnswerTest : public UpdateCheckTest, public ::testing::WithParamInterface<NewsCase>
{
};

// The served body has a doctype line and a trailing newline. The cached value is only the html
// element (NewsPart), and that is what the stored value is compared against.
const QByteArray NewsBody = "<!doctype html>\n<html><p>Spring backgrounds</p></html>\n";
const QString NewsPart = QStringLiteral("<html><p>Spring backgrounds</p></html>");

TEST_P(NewsAnswerTest, AnswerDecidesPageCacheAndSilence)
{
    const NewsCase &c = GetParam();
    writeSetting("NewsCache", c.stored);
    m_server.setRoute(NewsPath, page(200, "OK", NewsBody));
    ModalDialogs answerer;
    answerBoxes(answerer, c.answer.isEmpty() ? QStringList() : QStringList(c.answer));

    fetch(m_app->newsRequest());

    if (c.answer.isEmpty()) {
        EXPECT_TRUE(answerer.seen().empty());
    } else {
        ASSERT_EQ(answerer.seen().size(), 1);
        expectBox(answerer.seen()[0], NewsTitle, NewsText, {"Yes", "Remind Me Later"});
    }
    EXPECT_EQ(m_opened, c.pageOpened ? QStringList({m_app->newsPageUrl()}) : QStringList());
    EXPECT_EQ(readSetting("NewsCache").toString(), c.cachedAfter);
    if (c.silenced) {
        expectDayAhead(silencedUntil("News"));
    } else {
        EXPECT_FALSE(silencedUntil("News").isValid());
    }
}

// When the stored part equals the fetched part, no box is offered. Escape and Remind Me Later keep
// whatever was cached and set the silence. Yes opens the page and caches the new part.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewsAnswerTest,
    ::testing::Values(
        NewsCase {"YesOpensAndCaches", "", "Yes", true, NewsPart, false},
        NewsCase {"RemindLaterSilencesAndCachesNothing", "", "Remind Me Later", false, "", true},
        NewsCase {"EscapeIsRemindLater", "<html>old</html>", Escape, false, "<html>old</html>",
                  true},
        NewsCase {"ChangedPageIsOffered", "<html>old</html>", "Yes", true, NewsPart, false},
        NewsCase {"UnchangedPartGivesNoBox", NewsPart, "", false, NewsPart, false}),
    [](const ::testing::TestParamInfo<NewsCase> &info) { return std::string(info.param.label); });

TEST_F(UpdateCheckTest, CheckForNewsOpensThePageAndCachesWithoutAsking)
{
    m_server.setRoute(NewsPath, page(200, "OK", NewsBody));
    ModalDialogs answerer;

    // Opens the news page at once, and still fetches it so that the cache is updated, without
    // asking.
    m_app->checkForNews();

    EXPECT_EQ(m_opened, QStringList({m_app->newsPageUrl()}));
    ASSERT_TRUE(waitUntil([&] { return readSetting("NewsCache").toString() == NewsPart; }));
    EXPECT_TRUE(answerer.seen().empty());
    EXPECT_EQ(m_server.paths(), QStringList({"/" + NewsPath}));
}

TEST_F(UpdateCheckTest, WithoutNewsPageThereIsNoNewsRequest)
{
    // With an empty news URL there is no news request, and checkForNews then neither opens a page
    // nor fetches.
    m_app->createRequests(m_server.url(UpdatePath), QString(), m_limits);
    EXPECT_EQ(m_app->newsRequest(), nullptr);
    ASSERT_NE(m_app->updateRequest(), nullptr);
    m_app->checkForNews();
    spin(50);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(m_server.requestCount(), 0);
}

/// The news status decides whether news is available.
struct StatusCase
{
    int status;
    bool available;
};

GLIM_CASE_NAME(StatusCase, status);

class NewsStatusTest : public UpdateCheckTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(NewsStatusTest, StatusBelow400MeansNewsIsAvailable)
{
    const StatusCase &c = GetParam();
    // The cache already holds the served part, so even a 200 response offers no box.
    writeSetting("NewsCache", NewsPart);
    m_server.setRoute(NewsPath, page(c.status, c.status == 200 ? "OK" : "Other", NewsBody));
    // Set to the opposite of the expected result, so the assertion on hasNewsPage shows that the
    // fetch itself changed it.
    m_app->setHasNewsPage(!c.available);
    QSignalSpy availability(m_app.get(), &CvApp::newsAvailability);
    ModalDialogs answerer;

    fetch(m_app->newsRequest());

    ASSERT_EQ(availability.size(), 1);
    EXPECT_EQ(availability.at(0).at(0).toBool(), c.available);
    EXPECT_EQ(m_app->hasNewsPage(), c.available);
    EXPECT_TRUE(answerer.seen().empty());
    // The non-200 log line is expected for every status other than 200, including 399, which still
    // counts as available.
    EXPECT_EQ(logContains("Http request for " + m_app->newsRequest()->url()
                          + " return no error but non-200 status code "),
              c.status != 200);
}

// 399 and 400 sit on either side of the availability limit.
INSTANTIATE_TEST_SUITE_P(Statuses, NewsStatusTest,
                         ::testing::Values(StatusCase {200, true}, StatusCase {399, true},
                                           StatusCase {400, false}, StatusCase {404, false},
                                           StatusCase {503, false}),
                         [](const ::testing::TestParamInfo<StatusCase> &info) {
                             return std::to_string(info.param.status);
                         });

TEST_F(UpdateCheckTest, StartUpOrderAsksAboutNewsAfterTheUpdateAnswer)
{
    m_server.setRoute(UpdatePath, page(200, "OK", "notuptodate"));
    m_server.setRoute(NewsPath, page(200, "OK", NewsBody));
    ModalDialogs answerer;
    answerBoxes(answerer, {"Remind Me Later", "Remind Me Later"});

    // Both requests start together, yet the news box must wait until the update box has been
    // answered.
    m_app->updateRequest()->get(false);
    m_app->newsRequest()->get(false);

    // The news silence is the last thing written, so the test waits for it together with all the
    // answers.
    ASSERT_TRUE(
        waitUntil([&] { return answerer.allAnswered() && silencedUntil("News").isValid(); }));
    EXPECT_EQ(m_server.paths(), QStringList({"/" + UpdatePath, "/" + NewsPath}));
    ASSERT_EQ(answerer.seen().size(), 2);
    EXPECT_EQ(answerer.seen()[0].title, OutOfDateTitle);
    EXPECT_EQ(answerer.seen()[1].title, NewsTitle);
    expectDayAhead(silencedUntil("Update"));
}

} // namespace

/*
 * Tests HttpRequest against the network fixture's LocalHttpServer. Each get emits httpStatusCode
 * for an answer, and for a 200 answer it emits response, whose connected slot returns whether it
 * accepts the text. Settings named after the request, such as "NewsCache" and
 * "UpdateSupressUntil", hold the cached html part of the answer and a suppression time in seconds
 * since the epoch. Table cases cover caching, failures (statuses, refused connections, timeouts,
 * body caps, redirects) and ordering, where a News request waits until an Update request has
 * ended. Tests wait with waitUntil and use fixed spins only to show that nothing further happens.
 */
#include "app/HttpRequest.h"

#include "app/NetworkTestFixture.h"
#include "testsupport/CaseNames.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Route = LocalHttpServer::Route;
using Delivery = LocalHttpServer::Delivery;
using Length = LocalHttpServer::Length;
// page is used as a plain function to build routes: status code, reason phrase and body.
const auto page = &LocalHttpServer::page;

// Given without a leading slash, while the server's paths() records it with one.
const QString PagePath = QStringLiteral("news/latest_news.htm");

/// What a test's slot saw of one `response` emission.
struct Emission
{
    QString text;
    // The flag delivered with the emission, expected to match the force argument of get.
    bool forced = false;
};

class HttpRequestTest : public NetworkTestFixture
{
protected:
    /// Connects a slot that records every emission and answers `accept`.
    void record(HttpRequest &request, bool accept = true)
    {
        // The lambda reads m_accept when the signal is emitted, and its return value becomes the
        // answer to response. Because the request is the context object, the connection ends when
        // the request is deleted.
        m_accept = accept;
        QObject::connect(&request, &HttpRequest::response, &request,
                         [this](const QString &text, bool forced) {
                             m_emissions.push_back({text, forced});
                             return m_accept;
                         });
    }

    /// Fetches once and waits until the server has answered and the request has handled it.
    void fetch(HttpRequest &request, bool force)
    {
        // The count from before this call makes the wait stand for this fetch's request, not an
        // earlier one.
        const int before = m_server.requestCount();
        // The spy is created before get so that a status emitted quickly is not missed.
        QSignalSpy statuses(&request, &HttpRequest::httpStatusCode);
        request.get(force);
        ASSERT_TRUE(waitUntil([&] { return m_server.requestCount() > before; }));
        ASSERT_TRUE(waitUntil([&] { return !statuses.isEmpty(); }));
        // The emission (when there is one) follows the status in the same handling.
        spin(20);
    }

    // The cache key is the request name plus "Cache", for example "NewsCache".
    QString cached(const QString &name) { return readSetting(name + "Cache").toString(); }

    std::vector<Emission> m_emissions;
    bool m_accept = true;
};

TEST_F(HttpRequestTest, AnswerIsEmittedWithTheForcedFlagAndItsStatus)
{
    m_server.setRoute(PagePath, page(200, "OK", "<html>hello</html>"));
    auto request = makeRequest(m_server.url(PagePath), "News", HttpRequest::NoAnswerCache);
    record(*request);
    QSignalSpy statuses(request.get(), &HttpRequest::httpStatusCode);

    // The first pass (not forced) expects one emission and the forced pass a second one. With
    // NoAnswerCache the unchanged page is emitted both times, each with its own flag.
    for (const bool force : {false, true}) {
        fetch(*request, force);
        ASSERT_EQ(m_emissions.size(), force ? 2u : 1u);
        EXPECT_EQ(m_emissions.back().text, "<html>hello</html>");
        EXPECT_EQ(m_emissions.back().forced, force);
    }
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses.at(0).at(0).toInt(), 200);
    // Both passes reach the server, so forcing does not bypass the fetch.
    EXPECT_EQ(m_server.paths(), QStringList({"/" + PagePath, "/" + PagePath}));
    EXPECT_TRUE(cached("News").isEmpty()) << "no cache without CacheAnswers";
}

TEST_F(HttpRequestTest, BodyEndsAtItsFirstZeroByteAndIsReadAsUtf8)
{
    // The explicit length keeps the zero byte and "tail" in the body, which the constructor would
    // otherwise cut off at the zero byte.
    m_server.setRoute(PagePath, page(200, "OK", QByteArray("<html>caf\xc3\xa9</html>\0tail", 24)));
    auto request = makeRequest(m_server.url(PagePath), "News", HttpRequest::CacheAnswers);
    record(*request);
    fetch(*request, false);
    ASSERT_EQ(m_emissions.size(), 1u);
    EXPECT_EQ(m_emissions[0].text, QString::fromUtf8("<html>caf\xc3\xa9</html>"));
}

/// One news page served to a request whose cache already holds `stored`.
struct CacheCase
{
    const char *label;
    QByteArray body;
    // What the cache setting holds before the fetch.
    QString stored;
    bool force;
    // The slot's answer, which decides whether a new part is stored.
    bool slotAccepts;
    bool emitted;
    QString cachedAfter;
};

GLIM_CASE_NAME(CacheCase, label);

class HttpRequestCacheTest : public HttpRequestTest, public ::testing::WithParamInterface<CacheCase>
{
};

TEST_P(HttpRequestCacheTest, HtmlPartDecidesEmissionAndStore)
{
    const CacheCase &c = GetParam();
    // The cache is written before the request is made, so the request finds it.
    writeSetting("NewsCache", c.stored);
    m_server.setRoute(PagePath, page(200, "OK", c.body));
    auto request = makeRequest(m_server.url(PagePath), "News", HttpRequest::CacheAnswers);
    record(*request, c.slotAccepts);

    fetch(*request, c.force);

    EXPECT_EQ(m_emissions.size(), c.emitted ? 1u : 0u);
    if (c.emitted && !m_emissions.empty()) {
        // The whole body is emitted, while the cache keeps only the html part.
        EXPECT_EQ(m_emissions[0].text, QString::fromUtf8(c.body));
    }
    EXPECT_EQ(cached("News"), c.cachedAfter);
}

const QString NewsPart = QStringLiteral("<html><p>news</p></html>");

// The part runs from the first "<html>" up to the end of the first following "</html>", and the
// match is case sensitive. A missing opening tag starts the part at the beginning and a missing
// closing tag runs it to the end. An unchanged part is quiet unless forced, and a declined answer
// stores nothing. For example, "head <html><p>news</p></html> tail" stores NewsPart.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRequestCacheTest,
    ::testing::Values(
        CacheCase {"NewPageAccepted", "head <html><p>news</p></html> tail", "", false, true, true,
                   NewsPart},
        CacheCase {"NewPageDeclined", "head <html><p>news</p></html> tail", "", false, false, true,
                   ""},
        CacheCase {"UnchangedPartIsQuiet", "other head <html><p>news</p></html> other tail",
                   NewsPart, false, true, false, NewsPart},
        CacheCase {"UnchangedPartForced", "<html><p>news</p></html>", NewsPart, true, true, true,
                   NewsPart},
        CacheCase {"ChangedPartOffered", "<html><p>newer</p></html>", NewsPart, false, true, true,
                   "<html><p>newer</p></html>"},
        CacheCase {"NoOpeningTagStartsAtTheBeginning", "<p>news</p></html> tail", "", false, true,
                   true, "<p>news</p></html>"},
        CacheCase {"NoClosingTagRunsToTheEnd", "head <html><p>news", "", false, true, true,
                   "<html><p>news"},
        CacheCase {"FirstTagsCount", "<html>a</html><html>b</html>", "", false, true, true,
                   "<html>a</html>"},
        CacheCase {"CaseMatters", "<HTML>x</HTML>", "", false, true, true, "<HTML>x</HTML>"}),
    [](const ::testing::TestParamInfo<CacheCase> &info) { return std::string(info.param.label); });

TEST_F(HttpRequestTest, SilencedRequestStaysHomeUnlessForced)
{
    const QDateTime inAnHour = QDateTime::currentDateTime().addSecs(3600);
    // Stored as unsigned seconds since the epoch, the form the request reads its suppression time
    // in.
    writeSetting("UpdateSupressUntil", static_cast<uint>(inAnHour.toSecsSinceEpoch()));
    m_server.setRoute(PagePath, page(200, "OK", "<html>notuptodate</html>"));
    auto request = makeRequest(m_server.url(PagePath), "Update", HttpRequest::NoAnswerCache);
    record(*request);

    request->get(false);
    spin(200);
    EXPECT_EQ(m_server.requestCount(), 0);
    EXPECT_TRUE(m_emissions.empty());
    // Round-tripping through seconds drops the milliseconds, so the text matches the logged
    // threshold.
    const QString threshold = QDateTime::fromSecsSinceEpoch(inAnHour.toSecsSinceEpoch()).toString();
    EXPECT_TRUE(logContains("Update Current : ")) << logLines().join('\n').toStdString();
    EXPECT_TRUE(logContains(" Threshold: " + threshold)) << logLines().join('\n').toStdString();

    // Forcing ignores the suppression and fetches once.
    fetch(*request, true);
    EXPECT_EQ(m_server.requestCount(), 1);
    EXPECT_EQ(m_emissions.size(), 1u);
}

TEST_F(HttpRequestTest, PastSilenceLetsTheRequestOut)
{
    const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
    writeSetting("UpdateSupressUntil", static_cast<uint>(anHourAgo.toSecsSinceEpoch()));
    m_server.setRoute(PagePath, page(200, "OK", "<html>fine</html>"));
    auto request = makeRequest(m_server.url(PagePath), "Update", HttpRequest::NoAnswerCache);
    record(*request);
    fetch(*request, false);
    EXPECT_EQ(m_emissions.size(), 1u);
}

TEST_F(HttpRequestTest, SupressSetsCalendarDaysAhead)
{
    auto request = makeRequest(m_server.url(PagePath), "News", HttpRequest::CacheAnswers);
    const QDateTime before = QDateTime::currentDateTime();
    // The setting read back must lie between one day after the time just before the call and one
    // day after the time just after it.
    request->supress(1);
    const QDateTime after = QDateTime::currentDateTime();

    const qint64 until = readSetting("NewsSupressUntil").toLongLong();
    EXPECT_GE(until, before.addDays(1).toSecsSinceEpoch());
    EXPECT_LE(until, after.addDays(1).toSecsSinceEpoch());
    EXPECT_TRUE(
        logContains("News supressed until " + QDateTime::fromSecsSinceEpoch(until).toString()));

    // The suppression set just now keeps an unforced get from reaching the server.
    request->get(false);
    spin(200);
    EXPECT_EQ(m_server.requestCount(), 0);
}

/// A page that does not give an answer: what the log says and which status (if any) arrived.
struct FailureCase
{
    const char *label;
    Route route;
    bool refused;
    QString logged;
    int status; // 0: no status emitted
};

GLIM_CASE_NAME(FailureCase, label);

class HttpRequestFailureTest : public HttpRequestTest,
                               public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(HttpRequestFailureTest, IsLoggedAndEmitsNoAnswerAndSetsNoSilence)
{
    const FailureCase &c = GetParam();
    // The short timeout keeps the held route from stalling the test.
    m_limits.transferTimeoutMs = ShortTimeoutMs;
    m_server.setRoute(PagePath, c.route);
    // This route exists so that a followed redirect would show up in paths().
    m_server.setRoute("elsewhere.htm", page(200, "OK", "<html>notuptodate</html>"));
    const QString url = c.refused ? LocalHttpServer::refusedUrl(PagePath) : m_server.url(PagePath);
    auto request = makeRequest(url, "Update", HttpRequest::NoAnswerCache);
    record(*request);
    QSignalSpy statuses(request.get(), &HttpRequest::httpStatusCode);
    // The expected log line is the fixed prefix, the url and the case's own text.
    const QString failure = "Http request for " + url + c.logged;

    request->get(false);

    ASSERT_TRUE(waitUntil([&] { return logContains(failure); }))
        << logLines().join('\n').toStdString();
    // The short spin after the log line catches any emission that would come later.
    spin(50);
    EXPECT_TRUE(m_emissions.empty());
    // A failure writes no suppression time.
    EXPECT_FALSE(readSetting("UpdateSupressUntil").isValid());
    if (c.status == 0) {
        EXPECT_TRUE(statuses.isEmpty());
    } else {
        ASSERT_EQ(statuses.size(), 1);
        EXPECT_EQ(statuses.at(0).at(0).toInt(), c.status);
    }
    EXPECT_FALSE(m_server.paths().contains("/elsewhere.htm")) << "redirects are not followed";
    // Each get logs exactly one failure line.
    EXPECT_EQ(logCount("Http request for "), 1);
}

Route heldForEver()
{
    Route route;
    // The server does not answer a held route until releaseHeld, so only a timeout or a release
    // ends the request.
    route.delivery = Delivery::Hold;
    return route;
}

Route oversized(Length length)
{
    // The body is about 8,000 bytes, past the 4,096-byte cap, and Length chooses whether its
    // length is declared.
    Route route = page(200, "OK", "<html>" + QByteArray(8000, 'x') + "</html>");
    route.length = length;
    return route;
}

Route redirect()
{
    Route route = page(302, "Found", "");
    route.location = "/elsewhere.htm";
    return route;
}

// Non-200 answers emit their status once and are logged with the code and phrase. Refused
// connections, timeouts and oversized bodies emit no status at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRequestFailureTest,
    ::testing::Values(
        FailureCase {"NotFound", page(404, "Not Found", "<html>gone</html>"), false,
                     " return no error but non-200 status code 404 - Not Found", 404},
        FailureCase {"ServerError", page(500, "Internal Server Error", ""), false,
                     " return no error but non-200 status code 500 - Internal Server Error", 500},
        FailureCase {"RedirectIsNotFollowed", redirect(), false,
                     " return no error but non-200 status code 302 - Found", 302},
        FailureCase {"RefusedPort", {}, true, " failed with error ", 0},
        FailureCase {"NoAnswerEndsByTimeout", heldForEver(), false,
                     " failed with error no answer within 300 ms", 0},
        FailureCase {"DeclaredBodyOverCap", oversized(Length::Declared), false,
                     " failed with error body larger than 4096 bytes", 0},
        FailureCase {"UndeclaredBodyOverCap", oversized(Length::Undeclared), false,
                     " failed with error body larger than 4096 bytes", 0}),
    [](const ::testing::TestParamInfo<FailureCase> &info) {
        return std::string(info.param.label);
    });

TEST_F(HttpRequestTest, OnlyWebAddressesAreFetched)
{
    const QString path = m_folders.path("page.htm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html>notuptodate</html>");
    file.close();
    // A local file: nothing is contacted either way.
    auto request = std::make_unique<HttpRequest>(QUrl::fromLocalFile(path).toString(), "Update",
                                                 HttpRequest::NoAnswerCache, m_limits);
    record(*request);
    request->get(true);
    spin(200);
    EXPECT_TRUE(m_emissions.empty());
    EXPECT_TRUE(logContains("failed with error not an http or https address"));
}

/// The update request's end (any kind) releases the deferred news request.
struct OrderCase
{
    const char *label;
    Route update;
    bool refused;
};

GLIM_CASE_NAME(OrderCase, label);

class HttpRequestOrderTest : public HttpRequestTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(HttpRequestOrderTest, NewsWaitsForTheUpdateRequestToEnd)
{
    const OrderCase &c = GetParam();
    // The update route is held, so the update stays outstanding until it is released.
    Route held = c.update;
    held.delivery = Delivery::Hold;
    m_server.setRoute("update.htm", held);
    m_server.setRoute(PagePath, page(200, "OK", "<html>news</html>"));
    const QString updateUrl
        = c.refused ? LocalHttpServer::refusedUrl("update.htm") : m_server.url("update.htm");
    auto update = makeRequest(updateUrl, "Update", HttpRequest::NoAnswerCache);
    auto news = makeRequest(m_server.url(PagePath), "News", HttpRequest::CacheAnswers);
    record(*news);

    update->get(false);
    news->get(false);
    if (!c.refused) {
        ASSERT_TRUE(waitUntil([&] { return m_server.requestCount() == 1; }));
        // Waiting more than two defer intervals lets the news request be queued at least twice,
        // while only the update has reached the server.
        spin(2 * HttpRequest::DeferIntervalMs + 100);
        EXPECT_EQ(m_server.paths(), QStringList({"/update.htm"})) << "news went out too early";
        EXPECT_GE(
            logCount("Http request for " + news->url() + " queued in HttpRequest::deferGet()"), 2);
        // Releasing the held answer ends the update and so lets the news request out. In the
        // refused case the update ends at once with an error.
        m_server.releaseHeld();
    }

    ASSERT_TRUE(waitUntil([&] { return m_emissions.size() == 1; }));
    EXPECT_EQ(m_server.paths().last(), "/" + PagePath);
    EXPECT_EQ(m_emissions[0].text, "<html>news</html>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpRequestOrderTest,
    ::testing::Values(OrderCase {"UpdateAnswered", page(200, "OK", "<html>uptodate</html>"), false},
                      OrderCase {"UpdateNotFound", page(404, "Not Found", ""), false},
                      OrderCase {"UpdateRefused", {}, true}),
    [](const ::testing::TestParamInfo<OrderCase> &info) { return std::string(info.param.label); });

TEST_F(HttpRequestTest, NewsGoesOutAfterAHungUpdateRequestTimesOut)
{
    // The update is never answered, so only its timeout ends it and releases the news request.
    m_limits.transferTimeoutMs = ShortTimeoutMs;
    m_server.setRoute("update.htm", heldForEver());
    m_server.setRoute(PagePath, page(200, "OK", "<html>news</html>"));
    auto update = makeRequest(m_server.url("update.htm"), "Update", HttpRequest::NoAnswerCache);
    auto news = makeRequest(m_server.url(PagePath), "News", HttpRequest::CacheAnswers);
    record(*news);

    update->get(false);
    news->get(false);

    ASSERT_TRUE(waitUntil([&] { return m_emissions.size() == 1; }));
    EXPECT_TRUE(logContains("Http request for " + update->url() + " failed with error "));
}

TEST_F(HttpRequestTest, DeletingARequestWithItsReplyOutstandingIsQuiet)
{
    m_limits.transferTimeoutMs = ShortTimeoutMs;
    m_server.setRoute(PagePath, heldForEver());
    auto request = makeRequest(m_server.url(PagePath), "News", HttpRequest::CacheAnswers);
    record(*request);
    request->get(false);
    ASSERT_TRUE(waitUntil([&] { return m_server.requestCount() == 1; }));
    // The request is deleted while its reply is outstanding, and the spin runs past the timeout.
    // Neither an emission nor a failure line is expected.
    request.reset();
    spin(ShortTimeoutMs + 100);
    EXPECT_TRUE(m_emissions.empty());
    EXPECT_EQ(logCount("Http request for "), 0);

    // The shared client is free again for the next request.
    m_server.setRoute(PagePath, page(200, "OK", "<html>next</html>"));
    // If the deleted request still held the client, this wait for a first emission would time out.
    auto next = makeRequest(m_server.url(PagePath), "News", HttpRequest::CacheAnswers);
    record(*next);
    next->get(false);
    ASSERT_TRUE(waitUntil([&] { return m_emissions.size() == 1; }));
}

} // namespace

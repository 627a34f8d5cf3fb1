/*
 * Fetches one URL per object through a single shared network manager, with a settings-backed
 * silence period and an optional answer cache. get() waits while any reply of the shared manager
 * is unfinished, polling through deferGet; unless forced, it then skips the fetch while the stored
 * silence time lies ahead. Otherwise it starts a GET with a transfer timeout, manual redirects and
 * a body-size watch. Every object hears the manager's finished signal and handles only its own
 * reply: getFinished checks errors and status, then handleAnswer emits response unless the cached
 * html part is unchanged.
 */
#include "app/HttpRequest.h"

#include "app/AppLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// Settings keys are the request's name followed by this text, so requests with different names
// keep separate values.
const QString SupressUntilKey = QStringLiteral("SupressUntil");
const QString CacheKey = QStringLiteral("Cache");
const QString HtmlOpen = QStringLiteral("<html>");
const QString HtmlClose = QStringLiteral("</html>");
constexpr int HttpOk = 200;

void writeLog(const QString &line)
{
    if (AppLogger *log = AppLogger::instance())
        log->writeLine(line);
}

/// True for the errors that mean no complete HTTP answer arrived: the network layer (refused,
/// closed, timed out, cancelled...) and a malformed answer. The other errors stand for an HTTP
/// status (400 included, which the toolkit files as a protocol error) and are judged by it.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // The network-layer values of QNetworkReply's error enum lie between 1 and 99.
    const int code = error;
    return (code > 0 && code < 100) || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolFailure;
}

/// The body as text: up to its first zero byte, read as UTF-8.
QString bodyText(const QByteArray &body)
{
    // Example: a body "ok\0rest" gives "ok".
    const qsizetype zero = body.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? body : body.left(zero));
}

} // namespace

HttpRequest::HttpRequest(const QString &url, const QString &name, AnswerCache cache)
    : HttpRequest(url, name, cache, Limits())
{
}

HttpRequest::HttpRequest(const QString &url, const QString &name, AnswerCache cache, Limits limits)
    : m_url(url), m_name(name), m_cache(cache), m_limits(limits)
{
    // Every object is connected to the shared manager, so each one receives all finished replies;
    // getFinished skips those that are not its own.
    connect(sharedClient(), &QNetworkAccessManager::finished, this, &HttpRequest::getFinished);
}

HttpRequest::~HttpRequest()
{
    if (!m_reply)
        return;
    // Nothing of this object may run while its reply is torn down.
    disconnect(m_reply, nullptr, this, nullptr);
    // Disconnecting first keeps the finished signal that abort() raises from reaching this object
    // while it is being destroyed.
    if (QNetworkAccessManager *client = sharedClient())
        disconnect(client, nullptr, this, nullptr);
    m_reply->abort();
    m_reply->deleteLater();
}

QNetworkAccessManager *HttpRequest::sharedClient()
{
    // The QPointer notices when the manager goes away with the application object, and a new one
    // is created on the next call.
    static QPointer<QNetworkAccessManager> client;
    if (!client) {
        Q_ASSERT(QCoreApplication::instance());
        client = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return client;
}

void HttpRequest::get(bool force)
{
    // Stored so that a deferred retry repeats the same forced or unforced request.
    m_forced = force;
    if (anotherRequestPending()) {
        deferGet();
        return;
    }
    if (!force && isSilenced())
        return;
    startFetch();
}

void HttpRequest::supress(uint days)
{
    const QDateTime until = QDateTime::currentDateTime().addDays(days);
    const qint64 seconds
        = std::clamp<qint64>(until.toSecsSinceEpoch(), 0, std::numeric_limits<uint>::max());
    m_settings.setValue(m_name + SupressUntilKey, static_cast<uint>(seconds));
    m_settings.sync();
    writeLog(m_name + QStringLiteral(" supressed until ") + until.toString());
}

void HttpRequest::deferGet()
{
    if (!anotherRequestPending()) {
        get(m_forced);
        return;
    }
    // While this object's own fetch is outstanding, its reply keeps the manager busy, so polling
    // stops instead of queueing a second fetch.
    if (m_requestMade)
        return;
    // The timer belongs to this object, so polling ends when the object is destroyed.
    QTimer::singleShot(DeferIntervalMs, this, &HttpRequest::deferGet);
    writeLog(QStringLiteral("Http request for %1 queued in HttpRequest::deferGet()").arg(m_url));
}

bool HttpRequest::anotherRequestPending() const
{
    // The manager's direct children are its replies, including those of other HttpRequest objects.
    const QList<QNetworkReply *> replies
        = sharedClient()->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    return std::any_of(replies.cbegin(), replies.cend(),
                       [](const QNetworkReply *reply) { return !reply->isFinished(); });
}

bool HttpRequest::isSilenced()
{
    // Another run may have changed the store since this object last read it.
    m_settings.sync();
    const QDateTime now = QDateTime::currentDateTime();
    // A missing key defaults to the current time, and now < now is false, so a name that was never
    // silenced is not silenced.
    const uint untilSeconds
        = m_settings.value(m_name + SupressUntilKey, static_cast<uint>(now.toSecsSinceEpoch()))
              .toUInt();
    const QDateTime until = QDateTime::fromSecsSinceEpoch(untilSeconds);
    writeLog(m_name + QStringLiteral(" Current : ") + now.toString()
             + QStringLiteral(" Threshold: ") + until.toString());
    return now < until;
}

void HttpRequest::startFetch()
{
    const QUrl url(m_url);
    if (!url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        writeLog(QStringLiteral("Http request for %1 failed with error %2")
                     .arg(m_url, QStringLiteral("not an http or https address")));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_limits.transferTimeoutMs);
    // The answer must come from the page's own server: a redirect is a non-200 answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    m_bodyTooLarge = false;
    m_requestMade = true;
    m_reply = sharedClient()->get(request);
    watchBodySize(m_reply);
}

void HttpRequest::watchBodySize(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) {
                if (reply != m_reply || m_bodyTooLarge)
                    return;
                // total is -1 when the size is unknown, so only received counts then; a declared
                // size above the limit aborts before the body arrives.
                if (received > m_limits.maxBodyBytes || total > m_limits.maxBodyBytes) {
                    m_bodyTooLarge = true;
                    reply->abort();
                }
            });
}

void HttpRequest::getFinished(QNetworkReply *reply)
{
    if (!reply || reply != m_reply)
        return;
    m_reply = nullptr;
    // deleteLater only takes effect later, so the reply can still be read below.
    reply->deleteLater();
    // Read before any signal goes out: a slot may run a nested event loop.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!acceptStatus(reply))
        return;
    handleAnswer(bodyText(body));
}

bool HttpRequest::acceptStatus(QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The size flag is tested first because the abort it caused also shows up as a cancellation; a
    // missing status code means no HTTP answer arrived.
    if (m_bodyTooLarge || !status.isValid() || isTransportError(reply->error())) {
        writeLog(QStringLiteral("Http request for %1 failed with error %2")
                     .arg(m_url, transportErrorText(reply)));
        return false;
    }
    const int code = status.toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // A slot connected to httpStatusCode may delete this object; the QPointer detects that before
    // any member is touched.
    const QPointer<HttpRequest> alive(this);
    emit httpStatusCode(code);
    if (!alive)
        return false;
    // Only 200 is accepted; with manual redirects, a 301 or 302 ends here as a failure.
    if (code != HttpOk) {
        writeLog(
            QStringLiteral("Http request for %1 return no error but non-200 status code %2 - %3")
                .arg(m_url)
                .arg(code)
                .arg(reason));
        return false;
    }
    return true;
}

QString HttpRequest::transportErrorText(QNetworkReply *reply) const
{
    if (m_bodyTooLarge)
        return QStringLiteral("body larger than %1 bytes").arg(m_limits.maxBodyBytes);
    // Nothing but the transfer timeout cancels a reply that is still watched.
    if (reply->error() == QNetworkReply::OperationCanceledError
        || reply->error() == QNetworkReply::TimeoutError)
        return QStringLiteral("no answer within %1 ms").arg(m_limits.transferTimeoutMs);
    return reply->errorString();
}

void HttpRequest::handleAnswer(const QString &text)
{
    // Copied before emitting, because a slot may call get() and change m_forced.
    const bool forced = m_forced;
    const QString part = m_cache == CacheAnswers ? htmlPart(text) : QString();
    // An unforced answer whose html part matches the cached one produces no response signal.
    if (m_cache == CacheAnswers && !forced
        && part == m_settings.value(m_name + CacheKey).toString()) {
        m_requestMade = false;
        return;
    }
    const QPointer<HttpRequest> alive(this);
    // The slot's return value decides whether this answer's part is cached, so an answer that was
    // not accepted is offered again next time.
    const bool accepted = emit response(text, forced);
    if (!alive)
        return;
    if (m_cache == CacheAnswers && accepted) {
        m_settings.setValue(m_name + CacheKey, part);
        m_settings.sync();
    }
    m_requestMade = false;
}

QString HttpRequest::htmlPart(const QString &text) const
{
    // Example: "ab<html>x</html>z" gives "<html>x</html>". With no "<html>" the part starts at 0;
    // with no "</html>" after the start, it runs to the end of the text.
    const qsizetype open = text.indexOf(HtmlOpen);
    const qsizetype start = open < 0 ? 0 : open;
    const qsizetype close = text.indexOf(HtmlClose);
    if (close < start)
        return text.mid(start);
    return text.mid(start, close + HtmlClose.size() - start);
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

/// One cached GET of a web page, used for the update and the news checks.
///
/// Every request goes through one process-wide `QNetworkAccessManager` (`sharedClient`), made on
/// first use; the application object must exist by then. Only one object fetches at a time: while
/// another reply on the shared client is unfinished, `get` defers itself in steps of
/// `DeferIntervalMs`, so the news request waits for the update request. The request goes to the
/// URL's own scheme, host and port; redirects are not followed (an answer other than 200 is a
/// failure), and only "http" and "https" URLs are fetched.
///
/// An unforced `get` does nothing while the request is silenced: until the moment stored under
/// name + "SupressUntil" (seconds since 1970, UTC) in the default settings store. `supress` sets
/// that moment some days ahead.
///
/// When an answer arrives with status 200, its body (cut at its first zero byte, read as UTF-8)
/// is emitted with `response`. With `CacheAnswers`, the part from the first "<html>" to the first
/// "</html>" is compared with the one stored under name + "Cache": an unforced fetch of an
/// unchanged part emits nothing, and the part is stored when the connected slot returns true.
///
/// Failures never reach the user: a transport error (refused or unknown host, no answer within
/// the transfer timeout, a body larger than the size cap) or a status other than 200 is written
/// to the log and emits no `response`; no silence is set. `httpStatusCode` is emitted for every
/// answer that arrived without transport error.
///
/// GUI thread only. The object has no parent; its owner deletes it (an unfinished reply is then
/// aborted without any signal).
class HttpRequest : public QObject
{
    Q_OBJECT

public:
    /// Whether the html part of accepted answers is kept under name + "Cache".
    enum AnswerCache { NoAnswerCache, CacheAnswers };

    /// How long a transfer may stay silent before it is aborted, in milliseconds.
    static constexpr int DefaultTransferTimeoutMs = 30000;
    /// The largest body accepted, in bytes; a longer one aborts the transfer.
    static constexpr qint64 DefaultMaxBodyBytes = 1024 * 1024;
    /// The wait between two attempts of a deferred fetch, in milliseconds.
    static constexpr int DeferIntervalMs = 500;

    /// Bounds of one transfer; the defaults suit the web site's small pages.
    struct Limits
    {
        int transferTimeoutMs = DefaultTransferTimeoutMs;
        qint64 maxBodyBytes = DefaultMaxBodyBytes;
    };

    /// `url` is the page to fetch, `name` the settings key prefix ("Update" or "News").
    HttpRequest(const QString &url, const QString &name, AnswerCache cache);
    HttpRequest(const QString &url, const QString &name, AnswerCache cache, Limits limits);
    ~HttpRequest() override;

    QString url() const { return m_url; }
    QString name() const { return m_name; }

    /// The one client that carries every request of the process; made on first use as a child
    /// of the application object.
    static QNetworkAccessManager *sharedClient();

signals:
    /// The whole page text and the forced flag of the fetch. With `CacheAnswers`, a true result
    /// of the connected slot stores the page's html part as seen.
    bool response(const QString &text, bool forced);
    /// The HTTP status of every answer that arrived without transport error.
    void httpStatusCode(int code);

public slots:
    /// Starts a fetch; with `force` the silence is ignored and an unchanged page is emitted too.
    void get(bool force);
    void get() { get(false); }
    /// Silences unforced fetches for `days` calendar days from now.
    void supress(uint days);

private slots:
    void deferGet();
    void getFinished(QNetworkReply *reply);

private:
    bool anotherRequestPending() const;
    bool isSilenced();
    void startFetch();
    void watchBodySize(QNetworkReply *reply);
    bool acceptStatus(QNetworkReply *reply);
    QString transportErrorText(QNetworkReply *reply) const;
    void handleAnswer(const QString &text);
    QString htmlPart(const QString &text) const;

    const QString m_url;
    const QString m_name;
    const AnswerCache m_cache;
    const Limits m_limits;
    /// The outstanding reply, or null once it has finished.
    QPointer<QNetworkReply> m_reply;
    /// A request was made and did not end with an answer handed on; a deferred fetch then waits
    /// for a new `get` instead of queueing behind others.
    bool m_requestMade = false;
    /// The outstanding reply was aborted because its body outgrew the cap.
    bool m_bodyTooLarge = false;
    QSettings m_settings;
    bool m_forced = false;
};

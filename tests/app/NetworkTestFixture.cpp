#include "app/NetworkTestFixture.h"

#include "app/AppLogger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QThread>

namespace {

/// A log line is "hh:mm:ss.zzz " followed by its text.
constexpr int TimePrefixLength = 13;

} // namespace

void NetworkTestFixture::SetUp()
{
    m_logger = std::make_unique<AppLogger>();
    ASSERT_FALSE(m_logger->filePath().isEmpty());
}

void NetworkTestFixture::TearDown()
{
    // url({}) names the server's root; only its port is used, to build the one address that every
    // recorded host must equal.
    const QString local = QStringLiteral("127.0.0.1:%1").arg(QUrl(m_server.url({})).port());
    for (const QString &host : m_server.hosts())
        EXPECT_EQ(host, local);
    m_logger.reset();
}

std::unique_ptr<HttpRequest> NetworkTestFixture::makeRequest(const QString &url,
                                                             const QString &name,
                                                             HttpRequest::AnswerCache cache)
{
    expectLocal(url);
    return std::make_unique<HttpRequest>(url, name, cache, m_limits);
}

void NetworkTestFixture::expectLocal(const QString &url)
{
    EXPECT_EQ(QUrl(url).host(), QStringLiteral("127.0.0.1")) << url.toStdString();
}

bool NetworkTestFixture::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // done is tested again after each round, before the deadline is checked, so a condition met
    // during the last round still counts as met.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void NetworkTestFixture::spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

QStringList NetworkTestFixture::logLines() const
{
    QFile file(m_logger->filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    // Blank lines are skipped, and each kept line loses its 13-character time prefix; an
    // unreadable file yields an empty list.
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        texts << line.mid(TimePrefixLength);
    return texts;
}

bool NetworkTestFixture::logContains(const QString &text) const
{
    return logCount(text) > 0;
}

int NetworkTestFixture::logCount(const QString &text) const
{
    const QStringList lines = logLines();
    return static_cast<int>(std::count_if(
        lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(text); }));
}

void NetworkTestFixture::writeSetting(const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.setValue(key, value);
    // sync writes the value out at once, so another QSettings object, such as one in the code
    // under test, can read it.
    settings.sync();
}

QVariant NetworkTestFixture::readSetting(const QString &key)
{
    QSettings settings;
    settings.sync();
    return settings.value(key);
}

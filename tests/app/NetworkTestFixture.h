#pragma once

#include "app/AppLogger.h"
#include "app/HttpRequest.h"
#include "app/LocalHttpServer.h"
#include "app/ShellTestFolders.h"
#include "testsupport/QtPrinters.h"

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

/// Common ground of the update and news tests: a private home with its own settings store and
/// log, a local HTTP server, and small transfer limits so that an oversized transfer ends at
/// once. The timeout is generous (the suites run beside others on a busy machine); the tests of
/// a hung transfer lower it to `ShortTimeoutMs`.
class NetworkTestFixture : public ::testing::Test
{
protected:
    static constexpr int ShortTimeoutMs = 300;
    static constexpr int TimeoutMs = 4000;
    static constexpr qint64 SmallBodyCap = 4096;
    static constexpr int WaitMs = 10000;

    void SetUp() override;
    void TearDown() override;

    /// A request for the server's page `path`; every address handed out is checked to be local.
    std::unique_ptr<HttpRequest> makeRequest(const QString &url, const QString &name,
                                             HttpRequest::AnswerCache cache);

    /// Runs the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = WaitMs);
    /// Runs the event loop for `ms` milliseconds.
    static void spin(int ms);

    /// The texts of the log lines (without their time prefix) written since the test began.
    QStringList logLines() const;
    /// True when some log line contains `text`.
    bool logContains(const QString &text) const;
    int logCount(const QString &text) const;

    /// Writes a value to the test's settings store and saves it.
    static void writeSetting(const QString &key, const QVariant &value);
    static QVariant readSetting(const QString &key);

    static void expectLocal(const QString &url);

    ShellTestFolders m_folders;
    LocalHttpServer m_server;
    HttpRequest::Limits m_limits {TimeoutMs, SmallBodyCap};

private:
    std::unique_ptr<AppLogger> m_logger;
};

#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/// Keeps the toolkit warnings (qWarning) raised while it lives, from any thread, and puts the
/// previous message handler back when it goes. One at a time.
class WarningCapture
{
public:
    WarningCapture() : previous_(qInstallMessageHandler(&WarningCapture::keep))
    {
        QMutexLocker lock(&mutex());
        kept().clear();
    }
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;

    /// The warnings so far, oldest first.
    QStringList lines() const
    {
        QMutexLocker lock(&mutex());
        return kept();
    }

private:
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
    static QStringList &kept()
    {
        static QStringList lines;
        return lines;
    }
    static void keep(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtWarningMsg)
            return;
        QMutexLocker lock(&mutex());
        kept().append(text);
    }

    QtMessageHandler previous_;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

/// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the update and news tests.
///
/// Each connection carries one GET; the server answers it from the route of its path (404 for an
/// unknown path) and closes the connection. A held route keeps the connection open without an
/// answer until `releaseHeld` (or for ever). Lives on the GUI thread of the test.
class LocalHttpServer : public QObject
{
public:
    enum class Delivery { Answer, Hold };
    enum class Length { Declared, Undeclared };

    struct Route
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        Delivery delivery = Delivery::Answer;
        Length length = Length::Declared;
        QByteArray location;
    };

    LocalHttpServer();

    /// A route that answers at once with `status`, `reason` and `body` (its length declared).
    static Route page(int status, const QByteArray &reason, const QByteArray &body);

    /// "http://127.0.0.1:<port>/" + path.
    QString url(const QString &path) const;
    void setRoute(const QString &path, const Route &route);
    /// Answers every held connection with its route's answer.
    void releaseHeld();

    /// The paths of the requests received so far, in order.
    QStringList paths() const { return m_paths; }
    /// The Host header of every request received so far.
    QStringList hosts() const { return m_hosts; }
    int requestCount() const { return m_paths.size(); }

    /// An address of 127.0.0.1 on which nothing listens: connecting is refused.
    static QString refusedUrl(const QString &path);

private:
    void accept();
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Route &route);

    QMap<QString, Route> m_routes;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QPointer<QTcpSocket>, Route>> m_held;
    QStringList m_paths;
    QStringList m_hosts;
    // Last, so that its connections (and their handlers) go before the state they use.
    QTcpServer m_server;
};

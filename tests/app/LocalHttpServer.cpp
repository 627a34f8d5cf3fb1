/*
 * Serves canned HTTP answers on the loopback interface at a port the system picks. `accept` ties
 * each new socket's reads to `readRequest`, which buffers data until the headers end, then records
 * the path and Host header and picks the route. The socket is answered at once, or parked in
 * `m_held` until `releaseHeld`. `answer` writes the status line, headers and body, then closes the
 * socket, which deletes itself once disconnected; its buffer is dropped when it is destroyed.
 */
#include "app/LocalHttpServer.h"

#include <QHostAddress>

#include <utility>

namespace {

const QByteArray HeaderEnd = "\r\n\r\n";

} // namespace

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system choose a free port; `url` reads it back through `serverPort`.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
}

LocalHttpServer::Route LocalHttpServer::page(int status, const QByteArray &reason,
                                             const QByteArray &body)
{
    Route route;
    route.status = status;
    route.reason = reason;
    route.body = body;
    return route;
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(path);
}

void LocalHttpServer::setRoute(const QString &path, const Route &route)
{
    // The request line carries the path with its leading slash, so `setRoute("a", ...)` matches
    // "GET /a".
    m_routes.insert(QLatin1Char('/') + path, route);
}

void LocalHttpServer::releaseHeld()
{
    // The held list is emptied before answering, and a socket already deleted shows as a null
    // QPointer and is skipped.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, route] : held) {
        if (socket)
            answer(socket, route);
    }
}

QString LocalHttpServer::refusedUrl(const QString &path)
{
    // A port that was just free: binding and releasing it leaves nobody listening there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path);
}

void LocalHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Dropping the buffer on destruction stops a later socket at the same address from
        // inheriting stale bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
    }
}

void LocalHttpServer::readRequest(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf(HeaderEnd);
    // The headers are not complete yet, so the data read so far stays buffered until the next
    // readyRead; any request body is ignored.
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // For "GET /a HTTP/1.1", the second word "/a" is the path.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    const QString path = QString::fromLatin1(requestLine.value(1));
    QString host;
    for (const QByteArray &line : lines) {
        // The header name is matched without regard to case, and `mid(5)` skips "host:"; if the
        // header repeats, the last one wins.
        if (line.toLower().startsWith("host:"))
            host = QString::fromLatin1(line.mid(5).trimmed());
    }
    buffer.clear();
    m_paths.append(path);
    m_hosts.append(host);

    Route route;
    if (m_routes.contains(path))
        route = m_routes.value(path);
    else
        route = page(404, "Not Found", "<html>missing</html>");
    if (route.delivery == Delivery::Hold) {
        m_held.append({socket, route});
        return;
    }
    answer(socket, route);
}

void LocalHttpServer::answer(QTcpSocket *socket, const Route &route)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
    head += "Content-Type: text/html\r\nConnection: close\r\n";
    // Without Content-Length, the client can only find the end of the body when the connection
    // closes.
    if (route.length == Length::Declared)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    if (!route.location.isEmpty())
        head += "Location: " + route.location + "\r\n";
    socket->write(head + "\r\n" + route.body);
    // `disconnectFromHost` waits for the pending data to be written before closing.
    socket->disconnectFromHost();
}

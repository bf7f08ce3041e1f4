#include "WebServer.h"

#include "AccessGate.h"
#include "ControlSession.h"
#include "HttpConnection.h"
#include "MatrixService.h"
#include "ServiceLimits.h"
#include "ServiceLog.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A client that is sent more than this and does not read it is dropped, as on the control port.
bool roomToSend(QWebSocket *socket, qint64 size)
{
    return !ServiceLimits::overUnsent(socket->bytesToWrite(), size);
}

// QtWebSockets closes a WebSocket by itself for a message too big, a protocol error or a frame
// cut short for too long, and says why only in the close code and reason: they are logged, as a
// warning unless the close is a routine one (a client that leaves says "going away", and so does
// QtWebSockets when a frame stays cut short).
void logClose(const QWebSocket *socket, const QString &peer)
{
    const QWebSocketProtocol::CloseCode code = socket->closeCode();
    const QString text = QStringLiteral("web %1 closed with code %2 (%3)")
                             .arg(peer)
                             .arg(int(code))
                             .arg(socket->closeReason().isEmpty() ? QStringLiteral("no reason given") : socket->closeReason());
    if (code == QWebSocketProtocol::CloseCodeNormal || code == QWebSocketProtocol::CloseCodeGoingAway)
        qCInfo(lcService).noquote() << text;
    else
        qCWarning(lcService).noquote() << text;
}

} // namespace

// The page sits in a static library, whose resources the linker keeps only when they are asked for
// (Q_INIT_RESOURCE must be called outside any namespace).
static void keepWebPage()
{
    Q_INIT_RESOURCE(webremote);
}

WebServer::WebServer(MatrixService &service, QObject *parent)
    : QObject(parent), service(service), access(service.access()), tcp(new QTcpServer(this)),
      webSockets(new QWebSocketServer(QStringLiteral("matrixd"), QWebSocketServer::NonSecureMode, this))
{
    keepWebPage();
    connect(tcp, &QTcpServer::newConnection, this, &WebServer::acceptTcp);
    connect(webSockets, &QWebSocketServer::newConnection, this, &WebServer::acceptWebSocket);
}

// The WebSockets go first: each still uses its TCP socket, which this server owns.
WebServer::~WebServer()
{
    qDeleteAll(findChildren<QWebSocket *>(QString(), Qt::FindDirectChildrenOnly));
}

bool WebServer::listen(const QHostAddress &address, quint16 port)
{
    if (!WebAccess::isLoopbackAddress(address) && !access.hasToken()) {
        error = tr("web port %1:%2: off the loopback address it needs an access token").arg(address.toString()).arg(port);
        return false;
    }
    if (tcp->listen(address, port))
        return true;
    error = tr("web port %1:%2: %3").arg(address.toString()).arg(port).arg(tcp->errorString());
    return false;
}

bool WebServer::portInUse() const
{
    return tcp->serverError() == QAbstractSocket::AddressInUseError;
}

quint16 WebServer::serverPort() const
{
    return tcp->serverPort();
}

void WebServer::count(QObject *client)
{
    ++clients;
    connect(client, &QObject::destroyed, this, [this] { --clients; });
}

void WebServer::acceptTcp()
{
    while (QTcpSocket *socket = tcp->nextPendingConnection()) {
        if (clients >= ServiceLimits::MaxClients) {
            qCWarning(lcService).noquote() << "refused" << socket->peerAddress().toString() << "on the web port: already"
                                           << ServiceLimits::MaxClients << "clients";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new HttpConnection(socket, access, service, this);
        count(connection);
        connect(connection, &HttpConnection::webSocketRequested, this, &WebServer::upgrade);
    }
}

// The WebSocket does not own the TCP socket it is made over: this server keeps it until it closes.
void WebServer::upgrade(QTcpSocket *socket, const Caller &caller)
{
    socket->setParent(this);
    upgrading.insert(socket, caller);
    connect(socket, &QObject::destroyed, this, [this, socket] { upgrading.remove(socket); });
    webSockets->handleConnection(socket);
}

void WebServer::acceptWebSocket()
{
    while (QWebSocket *socket = webSockets->nextPendingConnection())
        serveWebSocket(socket, callerOf(socket));
}

// Who showed the token when the handshake was read: the WebSocket is made over that TCP socket,
// found by its two ends.
Caller WebServer::callerOf(const QWebSocket *socket) const
{
    for (auto it = upgrading.cbegin(); it != upgrading.cend(); ++it) {
        if (it.key()->peerPort() == socket->peerPort() && it.key()->peerAddress() == socket->peerAddress())
            return it.value();
    }
    return {socket->peerAddress(), {}, {}};
}

// One message per request and per announcement, as the control port's lines.
void WebServer::serveWebSocket(QWebSocket *socket, const Caller &caller)
{
    socket->setParent(this);
    count(socket);
    socket->setReadBufferSize(ServiceLimits::MaxUnreadInput);
    socket->setMaxAllowedIncomingMessageSize(ServiceLimits::MaxLineLength);
    socket->setMaxAllowedIncomingFrameSize(ServiceLimits::MaxLineLength);
    const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    const auto sink = [socket, peer](const QJsonObject &message) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        if (!roomToSend(socket, text.size())) {
            qCWarning(lcService).noquote() << "dropped web" << peer << "because it does not read what it is sent ("
                                           << socket->bytesToWrite() << "bytes unsent)";
            socket->abort();
            return;
        }
        socket->sendTextMessage(text);
        // Now, not once the event loop comes back: QtWebSockets handles every request that has
        // arrived, and waits for the rest of a frame cut short, before it returns, so answers would
        // pile up here past the limit even for a client that reads them.
        socket->flush();
    };
    auto *session = new ControlSession(QStringLiteral("web %1").arg(peer), caller, sink, ControlSession::Feed::StateAndChanges, service,
                                       socket);
    connect(session, &ControlSession::closeRequested, socket, [socket, peer](const QString &why) {
        qCWarning(lcService).noquote() << "closed web" << peer << "because" << why;
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, why);
    });
    connect(socket, &QWebSocket::textMessageReceived, session, [session](const QString &text) { session->handleMessage(text.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, session, &ControlSession::handleMessage);
    connect(socket, &QWebSocket::disconnected, socket, [socket, peer] { logClose(socket, peer); });
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
}

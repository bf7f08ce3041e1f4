#include "HttpConnection.h"

#include "ControlSession.h"
#include "AccessRole.h"
#include "MatrixService.h"
#include "ServiceLimits.h"
#include "ServiceLog.h"
#include "StateJson.h"
#include "WebAccess.h"

#include "protocol/Backoff.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

// GCC, with the sanitizers' instrumentation, takes the parser's optional content length for
// unset where Beast reads it only once set (a false alarm inside Beast's own header).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#pragma GCC diagnostic pop

#include <sstream>

namespace {

namespace http = boost::beast::http;

constexpr int CommandNameMax = 32;
constexpr const char *PairPath = "/api/pair";
constexpr int PairCookieSeconds = 400 * 24 * 3600; // the longest browsers keep a cookie
// The page tries the service again after these waits, so a restarted service is found soon.
constexpr Backoff PageReconnect{500, 5000};
const QByteArray PageReconnectSlot = QByteArrayLiteral("[/*reconnect steps*/]");

QByteArray headerValue(const http::request<http::string_body> &message, http::field field)
{
    const auto value = message[field];
    return QByteArray(value.data(), int(value.size()));
}

// The page, compiled into the program: one file, so that a page opened with ?token= needs
// nothing more that would have to carry it.
QString resourceFor(const QString &path)
{
    if (path == QLatin1String("/") || path == QLatin1String("/index.html"))
        return QStringLiteral(":/web/index.html");
    return QString();
}

// The page as served: the waits of its reconnect filled in.
QByteArray servedPage(QByteArray page)
{
    QStringList steps;
    for (int ms : PageReconnect.steps())
        steps << QString::number(ms);
    return page.replace(PageReconnectSlot, '[' + steps.join(QLatin1Char(',')).toLatin1() + ']');
}

// A read's arguments in its address (GET /api/log?since=…) as the command's JSON body; the token
// is access, not an argument.
QByteArray queryAsBody(const QUrlQuery &query)
{
    QJsonObject arguments;
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first != QLatin1String("token"))
            arguments.insert(item.first, item.second);
    }
    return QJsonDocument(arguments).toJson(QJsonDocument::Compact);
}

} // namespace

struct HttpConnection::Request
{
    QByteArray method;
    QString path;
    WebAccess::Request access;
    QByteArray body;
    QUrlQuery query;
    bool upgrade = false;
    bool keepAlive = false;
    qint64 unread = 0; // a WebSocket handshake is left in the socket for the WebSocket server
};

// The parser of one request, kept from read to read: what it took is not given to it again, and
// while it waits for the end of a header it goes on looking for it where it stopped.
struct HttpConnection::Reading
{
    Reading()
    {
        parser.eager(true);
        parser.header_limit(ServiceLimits::MaxLineLength);
        parser.body_limit(ServiceLimits::MaxLineLength);
    }
    bool atUpgrade() const { return parser.is_header_done() && boost::beast::websocket::is_upgrade(parser.get()); }

    http::request_parser<http::string_body> parser;
};

HttpConnection::HttpConnection(QTcpSocket *socket, const WebAccess &access, MatrixService &service, int headerLimitMs,
                               QObject *parent)
    : QObject(parent), socket(socket), access(access), service(service), idle(new QTimer(this)), headerDeadline(new QTimer(this)),
      peer(QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()))
{
    socket->setParent(this);
    socket->setReadBufferSize(ServiceLimits::MaxUnreadInput);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, this, &HttpConnection::close);
    headerDeadline->setSingleShot(true);
    headerDeadline->setInterval(headerLimitMs);
    connect(headerDeadline, &QTimer::timeout, this, &HttpConnection::onHeaderLate);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    idle->start(ServiceLimits::HttpIdleMs);
    headerDeadline->start(); // a connection that sends nothing is a header that does not come
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::onReadyRead()
{
    if (draining) {
        socket->readAll();
        return;
    }
    while (!waiting && socket && socket->isOpen() && socket->bytesAvailable() > 0) {
        if (outputFull()) {
            // What the client sends meanwhile waits in the socket, whose buffer is bounded.
            if (!paused)
                idle->start(ServiceLimits::StalledMs);
            paused = true;
            return;
        }
        Request request;
        if (!parse(request))
            return;
        keepAlive = request.keepAlive;
        serve(request);
        if (request.upgrade && socket) // refused, so the handshake is this connection's to drop
            socket->read(request.unread);
    }
}

// The client took some of its answers: it reads, slowly perhaps.
void HttpConnection::onBytesWritten()
{
    if (!paused)
        return;
    idle->start(ServiceLimits::StalledMs);
    if (outputFull())
        return;
    paused = false;
    idle->start(ServiceLimits::HttpIdleMs);
    onReadyRead();
}

bool HttpConnection::outputFull() const
{
    return ServiceLimits::overUnsent(socket->bytesToWrite());
}

bool HttpConnection::parse(Request &request)
{
    if (!reading) {
        reading.reset(new Reading);
        if (!headerDeadline->isActive())
            headerDeadline->start();
    }
    auto &parser = reading->parser;
    boost::system::error_code error;
    // What the parser took is read at once, so a peek starts where it goes on; a WebSocket
    // handshake is only peeked, as it stays unread for the WebSocket server. The parser takes the
    // header whole, then the body as it comes; no header or body is longer than a peek.
    while (!error && !parser.is_done() && !reading->atUpgrade()) {
        const QByteArray bytes = socket->peek(ServiceLimits::MaxLineLength);
        const std::size_t taken = bytes.isEmpty() ? 0 : parser.put(boost::asio::buffer(bytes.constData(), bytes.size()), error);
        if (taken == 0 && !error)
            error = http::error::need_more;
        if (reading->atUpgrade())
            request.unread = qint64(taken);
        else
            socket->read(qint64(taken));
    }
    if (parser.is_header_done() || (error && error != http::error::need_more))
        headerDeadline->stop();
    if (error == http::error::need_more)
        return false;
    const std::unique_ptr<Reading> done = std::move(reading); // the next request gets a parser of its own
    if (error) {
        keepAlive = false;
        draining = true; // the rest of a request refused half-read may still be on its way
        refuse(error == http::error::body_limit || error == http::error::header_limit ? 413 : 400,
               tr("not an HTTP request: %1").arg(QString::fromStdString(error.message())));
        return false;
    }
    take(*done, request);
    return true;
}

void HttpConnection::take(const Reading &done, Request &request) const
{
    const auto &message = done.parser.get();
    const QByteArray target(message.target().data(), int(message.target().size()));
    const int question = target.indexOf('?');
    request.method = QByteArray(message.method_string().data(), int(message.method_string().size()));
    request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    const QUrlQuery query(QString::fromUtf8(question < 0 ? QByteArray() : target.mid(question + 1)));
    request.access = {socket->localAddress(), headerValue(message, http::field::host), headerValue(message, http::field::origin),
                      headerValue(message, http::field::authorization),
                      query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded).toUtf8(),
                      headerValue(message, http::field::cookie), socket->peerAddress()};
    request.query = query;
    request.body = QByteArray::fromStdString(message.body());
    request.upgrade = done.atUpgrade();
    request.keepAlive = message.keep_alive();
}

void HttpConnection::serve(const Request &request)
{
    QString why;
    const WebAccess::Verdict verdict = access.check(request.access, caller, why);
    // Pairing is how a device without a token gets one.
    if (request.path == QLatin1String(PairPath) && verdict != WebAccess::Verdict::OtherOrigin && verdict != WebAccess::Verdict::Blocked)
        return request.method == "POST" ? servePairing(request) : refuse(405, tr("a pairing code is sent with POST"));
    switch (verdict) {
    case WebAccess::Verdict::OtherOrigin:
        keepAlive = false;
        return refuse(403, tr("requests from another site's page are refused"));
    case WebAccess::Verdict::NeedsToken:
        // A browser that opens the page is asked for a pairing code; a program gets the reason.
        if (request.method == "GET" && !resourceFor(request.path).isEmpty())
            return serveResource(QStringLiteral(":/web/signin.html"));
        keepAlive = false;
        return refuse(401, why + tr(" (or pair this device: open this address in a browser)"));
    case WebAccess::Verdict::Blocked:
        keepAlive = false;
        return refuse(429, why);
    case WebAccess::Verdict::Allowed:
        break;
    }
    const QString apiPrefix = QStringLiteral("/api/");
    if (request.path == QLatin1String("/ws"))
        return request.upgrade ? handOver() : refuse(426, tr("/ws is a WebSocket"));
    if (request.upgrade)
        return refuse(404, tr("the WebSocket is at /ws"));
    if (request.path.startsWith(apiPrefix)) {
        const QString command = request.path.mid(apiPrefix.size());
        if (command == QLatin1String("state") && request.method == "GET")
            return respondJson(200, StateJson::state(service.state(), 0));
        if (command == QLatin1String("log") && request.method == "GET")
            return serveCommand(command, queryAsBody(request.query));
        if (request.method != "POST")
            return refuse(405, tr("a command is sent with POST"));
        return serveCommand(command, request.body);
    }
    if (request.method != "GET")
        return refuse(405, tr("only GET here"));
    serveFile(request.path);
}

void HttpConnection::serveFile(const QString &path)
{
    const QString resource = resourceFor(path);
    if (resource.isEmpty())
        return refuse(404, tr("nothing at %1").arg(path.left(CommandNameMax)));
    serveResource(resource);
}

void HttpConnection::serveResource(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(404, tr("nothing at %1").arg(resource));
    respond({200, "text/html; charset=utf-8", servedPage(file.readAll()), {}});
}

// {"code":"123456","name":"Stage tablet"}: a paired device gets its token as an HttpOnly cookie,
// which the page's script never sees and the browser shows with every request and the WebSocket.
void HttpConnection::servePairing(const Request &request)
{
    const QJsonObject asked = QJsonDocument::fromJson(request.body).object();
    const QString code = asked.value(QStringLiteral("code")).toString();
    const QString name = asked.value(QStringLiteral("name")).toString().trimmed();
    const Pairing::Result result = service.pairing().pairDevice(service.access(), request.access.peerAddress, code, name);
    switch (result.status) {
    case Pairing::Result::Paired: break;
    case Pairing::Result::BadName: return refuse(400, result.error);
    case Pairing::Result::Refused: return refuse(403, result.error);
    case Pairing::Result::Blocked: return refuse(429, result.error);
    case Pairing::Result::Failed: return refuse(500, result.error);
    }
    const QByteArray cookie = QByteArray(WebAccess::CookieName) + '=' + result.token
                              + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + QByteArray::number(PairCookieSeconds);
    QJsonObject answer = StateJson::answer(QJsonValue(), true, QString());
    answer.insert(QStringLiteral("name"), name);
    answer.insert(QStringLiteral("role"), AccessRole::name(AccessRole::Operator));
    respond({200, "application/json", QJsonDocument(answer).toJson(QJsonDocument::Compact), cookie});
}

// The same command table as the control port; the answer object becomes the response.
void HttpConnection::serveCommand(const QString &command, const QByteArray &body)
{
    if (!ControlSession::commandNames().contains(command))
        return refuse(404, tr("unknown command \"%1\"").arg(command.left(CommandNameMax)));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body.trimmed().isEmpty() ? QByteArray("{}") : body, &parseError);
    if (!doc.isObject())
        return refuse(400, tr("the body is not a JSON object: %1").arg(parseError.errorString()));
    QJsonObject request = doc.object();
    request.insert(QStringLiteral("cmd"), command);
    waiting = true;
    idle->stop(); // a device wait is not the client's idling
    pending = new ControlSession(QStringLiteral("http %1").arg(peer), caller,
                                 [this](const QJsonObject &answer) { answerCommand(answer); }, ControlSession::Feed::AnswersOnly,
                                 service, this);
    pending->handleRequest(request);
}

// 200 when done; 4xx when refused before anything was sent (403 for want of a role); 503 when the
// device link is down, 502 when the device did not take it.
void HttpConnection::answerCommand(const QJsonObject &answer)
{
    if (pending)
        pending->deleteLater();
    pending = nullptr;
    int status = 200;
    if (!answer.value(QStringLiteral("ok")).toBool())
        status = answer.contains(QStringLiteral("needs"))        ? 403
                 : answer.value(QStringLiteral("refused")).toBool() ? 400
                 : service.state().deviceUp()                       ? 502
                                                                    : 503;
    waiting = false;
    respondJson(status, answer);
    if (socket && socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

void HttpConnection::respondJson(int status, const QJsonObject &message)
{
    respond({status, "application/json", QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n', {}});
}

void HttpConnection::refuse(int status, const QString &error)
{
    respondJson(status, StateJson::answer(QJsonValue(), false, error));
}

// No Access-Control-Allow-Origin: other sites' pages cannot read any of it.
void HttpConnection::respond(const Response &response)
{
    if (!socket || !socket->isOpen())
        return;
    http::response<http::string_body> message{static_cast<http::status>(response.status), 11};
    message.set(http::field::server, "matrixd");
    message.set(http::field::content_type, response.contentType.toStdString());
    message.set(http::field::cache_control, "no-store");
    message.set("X-Content-Type-Options", "nosniff");
    if (response.status == 401)
        message.set(http::field::www_authenticate, "Bearer");
    if (!response.setCookie.isEmpty())
        message.set(http::field::set_cookie, response.setCookie.toStdString());
    message.body() = response.body.toStdString();
    message.keep_alive(keepAlive);
    message.prepare_payload();
    std::ostringstream text;
    text << message;
    const std::string bytes = text.str();
    socket->write(bytes.data(), qint64(bytes.size()));
    if (keepAlive) {
        idle->start(ServiceLimits::HttpIdleMs);
        return;
    }
    socket->readAll();
    if (draining)
        idle->start(ServiceLimits::DrainMs);
    else
        socket->disconnectFromHost();
}

void HttpConnection::handOver()
{
    idle->stop();
    disconnect(socket, nullptr, this, nullptr);
    QTcpSocket *handed = socket;
    socket = nullptr;
    handed->setParent(nullptr);
    emit webSocketRequested(handed, caller);
    deleteLater();
}

void HttpConnection::close()
{
    if (paused)
        qCWarning(lcService).noquote() << "dropped http" << peer
                                       << QStringLiteral("because it does not read what it is sent (%1 bytes unsent)").arg(socket->bytesToWrite());
    else if (!draining)
        qCDebug(lcService).noquote() << "closed" << peer << "after" << ServiceLimits::HttpIdleMs / 1000 << "s idle";
    if (socket) {
        socket->readAll(); // nothing unread, so the close is an orderly one
        socket->abort();
    }
    deleteLater();
}

// Its header still not whole: a client that holds places with requests it never finishes
// (each one byte at a time, perhaps) does not keep others out.
void HttpConnection::onHeaderLate()
{
    const QString why = tr("the request's header did not come whole within %1 s").arg(headerDeadline->interval() / 1000.0);
    qCWarning(lcService).noquote() << "closed http" << peer << "because" << why;
    reading.reset();
    keepAlive = false;
    draining = true;
    refuse(408, why);
}

#pragma once

#include "HeldLink.h"
#include "LinkEndpoint.h"
#include "LinkStatus.h"
#include "matrixStatus.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CommandBuilder;
class DeviceLink;
class LocalWait;
class QTimer;

// One device: the links that reach it, the commands it is sent with their pauses, and the
// replies it gives. Each process may hold several; getInstance() is the panels' own device.
class protocoladapter : public QObject
{
    Q_OBJECT

public:
    // The panels' device, made on first use with the saved matrix ID.
    static protocoladapter &getInstance();

    // Holds a serial and a TCP link, chosen by LinkFactory.
    explicit protocoladapter(QObject *parent = nullptr);
    ~protocoladapter() override;
    // Holds this link for its kind instead of the one held so far (taking it over).
    void holdLink(DeviceLink *link);

    // Text commands lose every capital "D" while the matrix ID is 0.
    void setMatrixId(int id) { matrixIdValue = id; }
    int matrixId() const { return matrixIdValue; }

    // Fixed waits and pauses of the link, in milliseconds.
    static constexpr int ConnectWaitMs = 1000;
    static constexpr int DisconnectWaitMs = 30000;
    static constexpr int WriteWaitMs = 200;
    static constexpr int SerialReadWaitMs = 200;
    static constexpr int NetReadWaitMs = 30000;
    static constexpr int FramePauseMs = 100;
    static constexpr int NetCardReplySize = 79;
    // Each status query's wait over TCP (the serial wait is SerialReadWaitMs).
    static constexpr int NetStatusWaitMs = 1000;
    // A reply that stops short ends this long after its last byte.
    static constexpr int ReplyQuietMs = 50;
    static constexpr int ReconnectFirstMs = HeldLink::ReconnectFirstMs;

    // Whether a link is up right now (a lost or reconnecting link is not).
    bool isConnected() const;
    bool isNetConnected() const;
    bool isSerialConnected() const;

    bool openSerial(const QString &portName, const QString &baud);
    bool closeSerial();
    bool connectNet(const QString &ip, const QString &port);
    bool disconnectNet();

    // Every operation returns whether all of its commands went out on the link, and one that
    // changes the device tells so (changeSent).
    bool sendCommand(QString command);
    // Raw bytes typed by a technician: the same leading-"0" and matrix-ID rules as text, but every
    // other byte goes out exactly as given.
    bool sendBytes(const QByteArray &bytes);
    bool switchToOutputs(int input, const QStringList &outputs);
    bool switchOneByOne();
    // A whole route table at once (output k -> input, both from 0), sent as one route-table frame
    // with the matrix-select frame first when the last action was a splice setting.
    bool switchRoutes(const QMap<int, int> &table);
    bool setNetCard(const QString &ip, const QString &mask, const QString &gateway);
    QString queryNetCard();
    bool resetNetCard();
    bool setResolution(int index);
    bool setInputSignal(int hdmi);
    bool selectDpSignal();
    bool setSpliceModel(int row, int column, int rowGap, int columnGap);
    bool setSpliceAddressOpen(bool open);
    bool spliceAddrDone(int physical, int software);
    bool spliceAddrTurn(int physical, int software);
    bool switchAudio(int value);
    // The three status queries; true when the route reply was read.
    bool readStatus();
    // The route query alone (a poll of the device while idle); true when its reply was read.
    bool readRoutes();
    // Whether an operation is under way (its waits turn the event loop, so others may ask).
    bool isBusy() const { return busy; }

    // Read-only views of the state the next frames start from.
    QMap<int, int> currentRouteTable() const { return routeTable; }
    int currentTurnMask() const { return turnMask; }
    bool isSpliceMode() const { return spliceMode; }
    // The transport of the most recent open attempt (0 serial, 1 network), successful or not.
    int currentLinkType() const { return linkType; }
    // Whether the last status exchange on the command link got a valid route reply, so the route
    // table is the device's own rather than what this process last sent or started with.
    bool lastRouteReplyRead() const;
    // Whether the TCP link is up.
    bool isNetLinkUp() const;
    // Why the transport of the most recent open attempt failed (the transport's own wording).
    QString linkErrorString() const;

    static QString toHexString(const QByteArray &bytes);

    // Link state per transport, and the transport commands go to (the one opened last).
    LinkStatus linkStatus(LinkKind kind) const;
    LinkKind commandLink() const;
    // Whether a lost link is opened again in the background (AppConfig.ini keeps the choice).
    void setAutoReconnect(bool on);
    bool autoReconnect() const;
    // Ends the current wait for an answer as "no answer", exactly as its timeout would.
    void cancelWait();

    // {"cmd": "route", "table": {"5": 2}}: a route table's change, outputs to inputs from 1.
    static QJsonObject routeChange(const QMap<int, int> &routes);

signals:
    // An operation that changes the device ended: what it was, as the service's control protocol
    // names it ({"cmd": …, …}), and whether all of it went out (sendFailed said why not).
    void changeSent(QJsonObject change, bool sent);
    // The bytes of a command that the transport took, right before its sendData.
    void bytesSent(QByteArray bytes);
    // Only bytes the transport accepted: the command text, or the hex text of a frame.
    void sendData(QString text);
    void onreceive(matrixStatus status);
    // A wall layout whose frame the transport took: what the device shows until it reports.
    void wallSent(matrixStatus layout);
    // A command that did not reach the device (no usable link, or the write failed), and why.
    void sendFailed(QString text, QString reason);
    // Every byte that arrives from the device, replies and unsolicited bytes alike.
    void dataReceived(QByteArray bytes);
    // A transport opened, failed to open, was lost, is reconnecting or was closed.
    void linkStateChanged(LinkStatus status);
    // A console line about the link: a reply rejected and why, stale bytes dropped, a flood cut.
    void linkNotice(QString text);
    // The route table changed: read back from the device (reported) or assumed from what was sent.
    void routeTableChanged(QMap<int, int> table, bool reported);
    // A blocking wait or pause begins (what it waits for, its limit) and ends.
    void waitStarted(QString what, int timeoutMs);
    void waitEnded();
    // An operation ended and the adapter takes the next one.
    void idle();

private:
    void onLinkOpened(HeldLink *held);
    void onLinkOpenFailed(HeldLink *held, const QString &reason);
    void onLinkLost(HeldLink *held, const QString &reason);
    void onLinkBytes(HeldLink *held, const QByteArray &bytes);
    void onReconnectDue(HeldLink *held);
    void doDeferredWork();

private:
    // One command as it goes out: its bytes, its echo, and the pause that follows it.
    struct Step
    {
        QByteArray bytes;
        QString echo;
        int pauseMs = 0;
    };

    Q_DISABLE_COPY(protocoladapter)

    HeldLink &held(LinkKind kind) const { return *links.value(kind); }
    void connectHeld(HeldLink *held);
    bool told(const QJsonObject &change, bool sent);
    bool isUp(LinkKind kind) const { return held(kind).isUp(); }
    void setState(HeldLink &h, LinkState state, const QString &reason = QString());
    bool openLink(LinkKind kind, const LinkEndpoint &endpoint, int timeoutMs);

    QString withIdRules(QString command) const;
    QByteArray withIdRules(QByteArray bytes) const;
    Step textStep(QString command) const;
    Step frameStep(const QByteArray &frame, int pauseMs) const;
    // Refuses every step (sendFailed) while another operation is under way.
    bool enterOperation(const QList<Step> &steps);
    void leaveOperation();
    // Writes the steps in order on the link; the first that does not go out and every one after
    // it are reported through sendFailed. True when all went out.
    bool runSteps(LinkKind kind, const QList<Step> &steps);
    bool sendSteps(const QList<Step> &steps);
    bool writeStep(LinkKind kind, const Step &step, QString &reason);
    void waitForDrain(HeldLink &h);
    void releaseHeldBack();
    QString whyNotUp(LinkKind kind) const;
    void pause(int ms);
    // Writes a query and reads its answer from the same link: at most size bytes, ended early by
    // ReplyQuietMs of silence after the last byte; empty when nothing came.
    QByteArray exchange(LinkKind kind, const Step &query, int size, int waitMs, const QString &what);
    QByteArray awaitReply(HeldLink &h, int size, int waitMs, const QString &what);
    void dropUnasked(HeldLink &h, const QString &before);
    int replyWaitMs(LinkKind kind, bool statusQuery) const;
    bool readStatusOn(LinkKind kind);
    bool readModelReply(LinkKind kind);
    bool readRouteReply(LinkKind kind);
    QList<Step> matrixSelectSteps() const;
    bool sendRoutes(const QMap<int, int> &table, int pauseAfterMs);
    bool sendTurn(bool turn, int physical, int software);
    bool sendSpliceSteps(const QList<Step> &steps);

    QMap<LinkKind, HeldLink *> links;
    CommandBuilder *builder;
    int matrixIdValue = 1;
    LinkKind lastOpened = LinkKind::Serial;
    int linkType = 0;
    int turnMask = 0;
    QMap<int, int> routeTable;
    bool spliceMode = true;
    bool reconnectEnabled = true;
    bool busy = false;
    // The reply being awaited: on which link, how many bytes at most, what has come.
    bool awaiting = false;
    LinkKind awaitedLink = LinkKind::Serial;
    int awaitedSize = 0;
    QByteArray replyBuffer;
    LocalWait *replyWait = nullptr; // the wait cancelWait ends
    // While a command is being written, what arrives waits so that it is reported after it.
    bool writing = false;
    QList<QByteArray> heldBack;
};

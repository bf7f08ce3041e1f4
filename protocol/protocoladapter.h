#pragma once

#include "LinkEndpoint.h"
#include "LinkStatus.h"
#include "matrixStatus.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CommandBuilder;
class DeviceLink;
class LocalWait;
class QTimer;

class protocoladapter : public QObject
{
    Q_OBJECT

public:
    static protocoladapter &getInstance();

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
    // Background reconnect: first retry, and the longest interval the retries grow to.
    static constexpr int ReconnectFirstMs = 1000;
    static constexpr int ReconnectLongestMs = 10000;

    // Whether a link is up right now (a lost or reconnecting link is not).
    bool isConnected() const;
    bool isNetConnected() const;
    bool isSerialConnected() const;

    bool openSerial(const QString &portName, const QString &baud);
    bool closeSerial();
    bool connectNet(const QString &ip, const QString &port);
    bool disconnectNet();

    void sendCommand(QString command);
    // Raw bytes typed by a technician: the same leading-"0" and matrix-ID rules as text, but every
    // other byte goes out exactly as given.
    void sendBytes(const QByteArray &bytes);
    void switchToOutputs(int input, const QStringList &outputs);
    void switchOneByOne();
    // A whole route table at once (output k -> input, both from 0), sent as one route-table frame
    // with the matrix-select frame first when the last action was a splice setting.
    void switchRoutes(const QMap<int, int> &table);
    void setNetCard(const QString &ip, const QString &mask, const QString &gateway);
    QString queryNetCard();
    void resetNetCard();
    void setResolution(int index);
    void setInputSignal(int hdmi);
    void selectDpSignal();
    void setSpliceModel(int row, int column, int rowGap, int columnGap);
    void setSpliceAddressOpen(bool open);
    void spliceAddrDone(int physical, int software);
    void spliceAddrTurn(int physical, int software);
    void switchAudio(int value);
    void readStatus();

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

signals:
    // Only bytes the transport accepted: the command text, or the hex text of a frame.
    void sendData(QString text);
    void onreceive(matrixStatus status);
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

private:
    void onLinkOpened(DeviceLink *link);
    void onLinkOpenFailed(DeviceLink *link, const QString &reason);
    void onLinkLost(DeviceLink *link, const QString &reason);
    void onLinkBytes(DeviceLink *link, const QByteArray &bytes);
    void onReconnectTimer(LinkKind kind);
    void doDeferredWork();

private:
    // One transport as the adapter holds it.
    struct Slot
    {
        DeviceLink *link = nullptr;
        QTimer *retry = nullptr;
        LinkStatus status;
        LinkEndpoint endpoint;
        int retryDelayMs = ReconnectFirstMs;
        bool routeRead = false;
        bool statusDue = false; // reopened in the background: read the device's status
        qint64 unasked = 0;     // bytes that arrived while no reply was awaited
    };
    // One command as it goes out: its bytes, its echo, and the pause that follows it.
    struct Step
    {
        QByteArray bytes;
        QString echo;
        int pauseMs = 0;
    };

    protocoladapter();
    ~protocoladapter() override;
    Q_DISABLE_COPY(protocoladapter)

    Slot &slot(LinkKind kind) { return kind == LinkKind::Serial ? serial : net; }
    const Slot &slot(LinkKind kind) const { return kind == LinkKind::Serial ? serial : net; }
    Slot &slotOf(DeviceLink *link) { return link == serial.link ? serial : net; }
    void setUpSlot(Slot &s, LinkKind kind);
    bool isUp(LinkKind kind) const { return slot(kind).status.state == LinkState::Up; }
    void setState(Slot &s, LinkState state, const QString &reason = QString());
    bool openLink(LinkKind kind, const LinkEndpoint &endpoint, int timeoutMs);
    void stopReconnect(Slot &s);
    void scheduleReconnect(Slot &s);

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
    QString whyNotUp(LinkKind kind) const;
    void pause(int ms);
    // Writes a query and reads its answer from the same link: at most size bytes, ended early by
    // ReplyQuietMs of silence after the last byte; empty when nothing came.
    QByteArray exchange(LinkKind kind, const Step &query, int size, int waitMs, const QString &what);
    void dropUnasked(Slot &s, const QString &before);
    int replyWaitMs(LinkKind kind, bool statusQuery) const;
    void readStatusOn(LinkKind kind);
    bool readModelReply(LinkKind kind);
    bool readRouteReply(LinkKind kind);
    QList<Step> matrixSelectSteps() const;
    bool sendRoutes(const QMap<int, int> &table, int pauseAfterMs);
    void sendTurn(bool turn, int physical, int software);

    Slot serial;
    Slot net;
    CommandBuilder *builder;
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
};

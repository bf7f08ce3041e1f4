#pragma once

#include "LinkStatus.h"
#include "matrixStatus.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class CommandBuilder;
class QIODevice;
class QSerialPort;
class QTcpSocket;

// The one object that talks to the matrix switcher. It owns the serial port and the TCP socket,
// writes every command on the transport of the most recent open attempt, paces frames with fixed
// pauses, and echoes every command it sends through sendData. Everything blocks the calling
// (GUI) thread; there are no timers or queues.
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
    int currentLinkType() const { return linkType; }
    // Whether the last status exchange got a well-sized route reply, so the route table is the
    // device's own rather than what this process last sent or started with.
    bool lastRouteReplyRead() const { return routeReplyRead; }
    // Whether the TCP socket is still connected. A peer that closed the link shows here once a write
    // or a read has noticed it; the link flags above keep their value until disconnectNet.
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
    protocoladapter();
    ~protocoladapter() override;
    Q_DISABLE_COPY(protocoladapter)

    void sendText(QString command);
    void sendFrame(const QByteArray &frame);
    void sendFramePaused(const QByteArray &frame);
    void readReply(int maxBytes);
    void selectMatrixIfNeeded();
    void sendRouteTable();
    QIODevice *writeTransport() const;
    void writeBytes(const QByteArray &bytes);

    QSerialPort *serialPort;
    QTcpSocket *tcpSocket;
    CommandBuilder *builder;
    QByteArray replyBuffer;
    bool connected = false;
    bool netConnected = false;
    bool serialConnected = false;
    int linkType = 0;
    int turnMask = 0;
    QMap<int, int> routeTable;
    bool spliceMode = true;
    bool routeReplyRead = false;
    bool reconnectEnabled = true;
};

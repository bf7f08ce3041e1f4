#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class protocoladapter;
class MatrixState;

// Who asked: a session of some listener (or the panel itself), named for the console and the log.
struct QueueClient
{
    QueueClient() = default;
    QueueClient(quint64 session, const QString &name, const QString &role = QString()) : session(session), name(name), role(role) {}

    quint64 session = 0; // 0: the panel's own operator
    QString name;        // "videohub 127.0.0.1:50412", "control 127.0.0.1:50413", "panel"
    QString role;        // what the client may do ("operator", "engineer"); empty: the panel's own operator
};

// Every client's request becomes one operation on the device; operations run one at a time in
// arrival order, each with the device's own pauses. Routes that wait one after another are sent
// as one route-table frame (the last route per output wins). A client is answered once the
// device took its operation (and the link outlived it by a frame's pause) or once it failed,
// never before. Routes to outputs locked by another session are refused before they are queued.
// An operation that changes the device carries what it changes ({"cmd": …, …}); its end, refused
// or not, is told (changeEnded) before its client is answered, so the record is kept first.
class CommandQueue : public QObject
{
    Q_OBJECT

public:
    // ok: the operation went out; otherwise error says why.
    using Answer = std::function<void(bool ok, const QString &error)>;
    // Runs one operation on the device; true when it went out.
    using Operation = std::function<bool(protocoladapter &device)>;

    CommandQueue(protocoladapter &device, MatrixState &state, QObject *parent = nullptr);

    // Outputs (from 0) to inputs (from 0); change defaults to protocoladapter::routeChange(routes).
    void route(const QMap<int, int> &routes, const QueueClient &client, Answer answer, const QJsonObject &change = {});
    // change: empty for an operation that only reads.
    void run(const QString &what, const Operation &operation, const QueueClient &client, Answer answer,
             const QJsonObject &change = {});
    // An operation that sends a route-table frame setting these outputs (from 0) itself and the
    // others as last known: like a route, it is not sent over outputs whose routes were never read.
    void runRouteFrame(const QString &what, const Operation &operation, const QList<int> &outputs,
                       const QueueClient &client, Answer answer, const QJsonObject &change = {});

    bool idle() const;
    static QString describe(const QMap<int, int> &routes);
    // Whether an operation of the queue is on the device now (what it does is told by the queue).
    bool operating() const { return busy; }
    // The client whose operation is on the device right now (empty name while idle).
    QueueClient current() const { return running; }

signals:
    // A client's operation ended (the panel's console shows the remote ones).
    void operationDone(QueueClient client, QString what, bool ok, QString error);
    // A change ended, taken or not: told before its client is answered.
    void changeEnded(QueueClient client, QJsonObject change, bool ok, QString error);
    void becameIdle();

private:
    struct Entry
    {
        QString what;
        Operation operation;   // empty for a route
        QMap<int, int> routes; // a route's outputs to inputs
        QueueClient client;
        Answer answer;
        bool routeFrame = false; // an operation that sends a route-table frame
        QList<int> frameSets;    // the outputs that frame sets itself
        QJsonObject change;      // what it changes; empty for a read
    };

    void enqueue(Entry entry);
    void schedule();
    void runNext();
    QList<Entry> takeRoutes();
    bool runRoutes(const QList<Entry> &routes, QString &error);
    bool runOne(const Entry &entry, QString &error);
    bool routesKnownBesides(const QList<int> &outputs, QString &error);
    void finish(const QList<Entry> &done, bool ok, const QString &error);
    void answer(const QList<Entry> &done, bool ok, const QString &error);
    void refuse(const Entry &entry, const QString &error);
    QString lockRefusal(const QMap<int, int> &routes, quint64 session) const;

    protocoladapter &device;
    MatrixState &state;
    QList<Entry> waiting;
    QueueClient running;
    int outgoing = 0;        // operations the waiting entries will make (merged routes are one)
    quint64 linkLosses = 0;  // times the device link went down, to tell what was sent before
    bool busy = false;
    bool scheduled = false;
};

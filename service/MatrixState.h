#pragma once

#include "protocol/LinkStatus.h"
#include "protocol/matrixStatus.h"
#include "settings/AliasStore.h"
#include "settings/Preset.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

// What every client of one device sees: the routes (as the device reported them, or as assumed
// from what was sent), the input and output names, which session holds each output's lock, the
// wall layout and whether the device link is up. Every change is announced once, with what made
// it (a client's name, "device" for what a status read reported). Ports count from 0 here; each
// protocol turns them into its own numbering.
class MatrixState : public QObject
{
    Q_OBJECT

public:
    static const char *const DeviceOrigin;

    explicit MatrixState(QObject *parent = nullptr);

    QMap<int, int> routes() const { return routeTable; }
    // Whether an output's route is the device's own reply (true) or what was last sent (false). A
    // route sent again unchanged stays the device's own.
    bool routeReported(int output) const { return reportedOutputs.contains(output); }
    void takeRoutes(const QMap<int, int> &table, bool fromDevice, const QString &origin);

    // Names come from the alias file; without one attached, every port is unnamed.
    void attachNames(AliasStore *store);
    AliasStore *names() const { return aliases; }
    // The operator's name, or the English default for a port without one.
    QString inputName(int input) const;
    QString outputName(int output) const;
    QString name(bool input, int port) const;
    // The operator's name, empty for a port without one.
    QString ownName(bool input, int port) const;
    bool isNamed(bool input, int port) const { return !ownName(input, port).isEmpty(); }
    // Keeps the name in the alias file at once; false when the file could not be written. A name
    // that could not be written is announced only when it is kept all the same.
    bool setInputName(int input, const QString &name, const QString &origin,
                      AliasStore::IfUnwritten ifUnwritten = AliasStore::IfUnwritten::Refuse);
    bool setOutputName(int output, const QString &name, const QString &origin,
                       AliasStore::IfUnwritten ifUnwritten = AliasStore::IfUnwritten::Refuse);

    // The session holding an output's lock, 0 when it is unlocked, and the holder's name.
    quint64 lockOwner(int output) const { return locks.value(output, 0); }
    QString lockHolder(int output) const { return holders.value(output); }
    // Those of outputs that another session than this one holds (session 0 holds none: the panel's
    // own operator, a preset recalled in the panel).
    QList<int> lockedAgainst(const QList<int> &outputs, quint64 session) const;
    // The preset without the routes of outputs another session holds (those in skipped).
    Preset withoutLocked(const Preset &preset, quint64 session, QList<int> &skipped) const;
    void setLock(int output, quint64 session, const QString &origin);
    // Frees every lock a session held (it went away).
    void releaseLocks(quint64 session, const QString &origin);

    matrixStatus wall() const { return wallLayout; }
    bool wallReported() const { return wallFromDevice; }
    void takeWall(const matrixStatus &layout, bool fromDevice, const QString &origin);

    bool deviceUp() const { return up; }
    LinkStatus link() const { return linkState; }
    // A link down also turns every reported route and the wall into assumed ones.
    void takeLink(const LinkStatus &status, bool deviceUp);

signals:
    // Outputs whose route changed (or whose reported/assumed mark changed).
    void routesChanged(QList<int> outputs, QString origin);
    void inputNameChanged(int input, QString origin);
    void outputNameChanged(int output, QString origin);
    void lockChanged(int output, QString origin);
    void wallChanged(QString origin);
    void linkChanged();

private:
    void forgetReports();

    QMap<int, int> routeTable;
    QSet<int> reportedOutputs;
    AliasStore *aliases = nullptr;
    QMap<int, quint64> locks;
    QMap<int, QString> holders;
    matrixStatus wallLayout;
    bool wallFromDevice = false;
    LinkStatus linkState;
    bool up = false;
};

/*
 * Holds the routes, names, locks, wall and link state every client of one device shares, and
 * announces each change once with its origin. Each route carries a reported or assumed mark in
 * reportedOutputs, set by takeRoutes from its fromDevice flag; a link going down clears every mark
 * through forgetReports. Names are read from and written to an attached AliasStore, falling back
 * to PortDefaults' English name. Locks map an output to a session and a holder name, session 0
 * meaning unlocked.
 */
#include "MatrixState.h"

#include "settings/AliasStore.h"
#include "settings/DeviceFacts.h"
#include "settings/PortDefaults.h"

#include <algorithm>

const char *const MatrixState::DeviceOrigin = "device";

MatrixState::MatrixState(QObject *parent) : QObject(parent)
{
    // Every output starts routed to input 0 and unreported; only these outputs exist, and
    // takeRoutes skips any other key.
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        routeTable.insert(k, 0);
}

void MatrixState::takeRoutes(const QMap<int, int> &table, bool fromDevice, const QString &origin)
{
    QList<int> changed;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const int output = it.key();
        if (!routeTable.contains(output))
            continue;
        const bool same = routeTable.value(output) == it.value();
        // Output 3 reported at input 5 and sent 5 again stays reported and is not announced; sent
        // 6, it changes, loses its mark and is announced.
        const bool nowReported = fromDevice || (same && routeReported(output));
        if (!same || nowReported != routeReported(output))
            changed << output;
        routeTable[output] = it.value();
        if (nowReported)
            reportedOutputs.insert(output);
        else
            reportedOutputs.remove(output);
    }
    if (!changed.isEmpty())
        emit routesChanged(changed, origin);
}

void MatrixState::attachNames(AliasStore *store)
{
    aliases = store;
}

QString MatrixState::inputName(int input) const { return name(true, input); }
QString MatrixState::outputName(int output) const { return name(false, output); }

QString MatrixState::name(bool input, int port) const
{
    const QString own = ownName(input, port);
    return own.isEmpty() ? PortDefaults::name(input, port, PortDefaults::english()) : own;
}

QString MatrixState::ownName(bool input, int port) const
{
    if (!aliases)
        return QString();
    return input ? aliases->inputAlias(port) : aliases->outputAlias(port);
}

bool MatrixState::setInputName(int input, const QString &name, const QString &origin, AliasStore::IfUnwritten ifUnwritten)
{
    // Rejects ports outside the alias file's channels before touching the store.
    if (!aliases || input < 0 || input >= AliasStore::ChannelCount)
        return false;
    const bool saved = aliases->setInputAlias(input, name, ifUnwritten);
    // With KeepAndRetry the name is announced even when the file could not be written.
    if (saved || ifUnwritten == AliasStore::IfUnwritten::KeepAndRetry)
        emit inputNameChanged(input, origin);
    return saved;
}

bool MatrixState::setOutputName(int output, const QString &name, const QString &origin, AliasStore::IfUnwritten ifUnwritten)
{
    if (!aliases || output < 0 || output >= AliasStore::ChannelCount)
        return false;
    const bool saved = aliases->setOutputAlias(output, name, ifUnwritten);
    if (saved || ifUnwritten == AliasStore::IfUnwritten::KeepAndRetry)
        emit outputNameChanged(output, origin);
    return saved;
}

void MatrixState::setLock(int output, quint64 session, const QString &origin)
{
    // Setting the same owner, including unlocking an unlocked output, changes nothing and emits
    // nothing.
    if (lockOwner(output) == session)
        return;
    if (session == 0) {
        locks.remove(output);
        holders.remove(output);
    } else {
        locks.insert(output, session);
        holders.insert(output, origin);
    }
    emit lockChanged(output, origin);
}

Preset MatrixState::withoutLocked(const Preset &preset, quint64 session, QList<int> &skipped) const
{
    Preset allowed = preset;
    // skipped is overwritten with the outputs dropped from the copy.
    skipped = lockedAgainst(preset.routes.keys(), session);
    for (int output : skipped)
        allowed.routes.remove(output);
    return allowed;
}

QList<int> MatrixState::lockedAgainst(const QList<int> &outputs, quint64 session) const
{
    QList<int> locked;
    for (int output : outputs) {
        const quint64 owner = lockOwner(output);
        // A lock held by the asking session itself never counts against it.
        if (owner != 0 && owner != session)
            locked << output;
    }
    return locked;
}

void MatrixState::releaseLocks(quint64 session, const QString &origin)
{
    const QList<int> outputs = locks.keys(session);
    for (int output : outputs)
        setLock(output, 0, origin);
}

void MatrixState::takeWall(const matrixStatus &layout, bool fromDevice, const QString &origin)
{
    wallLayout = layout;
    wallFromDevice = fromDevice;
    emit wallChanged(origin);
}

// Without the device, what it reported may no longer hold (it may restart fresh): routes and wall
// read as assumed until the next status read.
void MatrixState::takeLink(const LinkStatus &status, bool deviceUp)
{
    linkState = status;
    up = deviceUp;
    emit linkChanged();
    if (!deviceUp)
        forgetReports();
}

void MatrixState::forgetReports()
{
    QList<int> reported = reportedOutputs.values();
    // A QSet has no order, so the outputs are sorted before being announced.
    std::sort(reported.begin(), reported.end());
    reportedOutputs.clear();
    if (!reported.isEmpty())
        emit routesChanged(reported, QString::fromLatin1(DeviceOrigin));
    if (wallFromDevice) {
        wallFromDevice = false;
        emit wallChanged(QString::fromLatin1(DeviceOrigin));
    }
}

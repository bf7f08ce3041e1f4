/*
 * Puts the simulated device on a pseudo-terminal. open creates the pseudo-terminal, links its
 * serial end under the chosen path, and wires a SimLink to it. Bytes a program writes on the
 * serial end arrive on the master, go through onReadable into the SimLink, and its replies return
 * through onReply onto the master. The SimLink's report and cardChanged signals are passed through
 * unchanged. close undoes whatever open managed, and it also runs from the destructor, so it
 * checks every descriptor and the link before releasing them.
 */
#include "PtyLink.h"

#include "SimLink.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char PtsFolder[] = "/dev/pts/";

QString systemError(const QString &what)
{
    // Reads errno, so it must run right after the failing call, before anything else can change
    // errno.
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}

QString linkTarget(const QByteArray &path)
{
    char target[4096];
    // One byte is held back, and the string is built from the returned count, because readlink
    // does not terminate its result. A missing or unreadable link gives an empty string.
    const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
    return n < 0 ? QString() : QString::fromLocal8Bit(target, static_cast<int>(n));
}

} // namespace

PtyLink::PtyLink(SimDevice &simDevice, const SimFaults &linkFaults, QObject *parent)
    : QObject(parent)
    , device(simDevice)
    , faults(linkFaults)
{
}

PtyLink::~PtyLink()
{
    close();
}

bool PtyLink::open(const QString &linkPath, QString *error)
{
    // On failure, close releases whatever part was already opened, including a link just made.
    if (!openPseudoTerminal(error) || !makeLink(linkPath, error)) {
        close();
        return false;
    }
    // A serial line cannot be hung up: it never drops, and so it never stops listening either.
    SimFaults lineFaults = faults;
    lineFaults.dropAfter = 0;
    link = new SimLink(QStringLiteral("serial"), device, lineFaults, this);
    connect(link, SIGNAL(reply(QByteArray)), this, SLOT(onReply(QByteArray)));
    connect(link, SIGNAL(report(QString)), this, SIGNAL(report(QString)));
    connect(link, SIGNAL(cardChanged()), this, SIGNAL(cardChanged()));
    // The notifier fires when the master has bytes that a program wrote on the serial end.
    notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(notifier, SIGNAL(activated(int)), this, SLOT(onReadable()));
    return true;
}

bool PtyLink::openPseudoTerminal(QString *error)
{
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal. grantpt and
    // unlockpt must succeed before the serial end can be opened.
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        *error = systemError(QStringLiteral("cannot open a pseudo-terminal"));
        return false;
    }
    slave = QString::fromLocal8Bit(::ptsname(master));
    // Raw mode is set through this descriptor, before any program opens the linked path.
    slaveKeeper = ::open(QFile::encodeName(slave).constData(), O_RDWR | O_NOCTTY);
    if (slaveKeeper < 0) {
        *error = systemError(QStringLiteral("cannot open ") + slave);
        return false;
    }
    termios raw{};
    ::tcgetattr(slaveKeeper, &raw);
    ::cfmakeraw(&raw); // bytes pass unchanged: no echo, no line editing, no CR/LF translation
    ::tcsetattr(slaveKeeper, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return true;
}

// Replaces nothing but a link left behind by an earlier run whose pseudo-terminal is gone.
bool PtyLink::makeLink(const QString &linkPath, QString *error)
{
    const QByteArray name = QFile::encodeName(linkPath);
    struct stat info{};
    if (::lstat(name.constData(), &info) == 0) {
        // Only a symbolic link has a target. A plain file or anything else at the path gets an
        // empty target and is refused below.
        const QString target = S_ISLNK(info.st_mode) ? linkTarget(name) : QString();
        // The pseudo-terminal of a run that was killed is freed, and the system hands out the lowest
        // free number: often the one just opened here.
        const bool stale = target.startsWith(QLatin1String(PtsFolder)) && (!QFile::exists(target) || target == slave);
        if (!stale) {
            *error = QStringLiteral("%1 exists and is not a stale link to a pseudo-terminal; not replaced").arg(linkPath);
            return false;
        }
        ::unlink(name.constData());
    }
    // The link points at the serial end's name as returned by ptsname.
    if (::symlink(QFile::encodeName(slave).constData(), name.constData()) != 0) {
        *error = systemError(QStringLiteral("cannot make the link ") + linkPath);
        return false;
    }
    // path is set only once the link exists, so close removes nothing when linking failed.
    path = linkPath;
    return true;
}

void PtyLink::close()
{
    // Remove the link only while it is still ours.
    if (!path.isEmpty() && linkTarget(QFile::encodeName(path)) == slave)
        ::unlink(QFile::encodeName(path).constData());
    path.clear();
    delete notifier;
    notifier = nullptr;
    if (slaveKeeper >= 0)
        ::close(slaveKeeper);
    if (master >= 0)
        ::close(master);
    // Resetting both to -1 lets a later close, such as the destructor's after a failed open, skip
    // them.
    slaveKeeper = master = -1;
}

void PtyLink::onReadable()
{
    char buffer[4096];
    QByteArray bytes;
    ssize_t n = 0;
    // Loops until read returns 0 or -1 (no data left on the non-blocking master), so one
    // notification takes everything waiting.
    while ((n = ::read(master, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<int>(n));
    if (!bytes.isEmpty())
        link->receive(bytes);
}

void PtyLink::onReply(const QByteArray &bytes)
{
    qint64 done = 0;
    // write can take only part of the bytes when the pseudo-terminal's buffer fills. The loop
    // resumes where it stopped and gives up at the first write that takes nothing.
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    // The count reported is what was left unwritten. Example: a 10-byte reply with 6 written
    // reports 4 lost.
    if (done < bytes.size())
        emit report(QStringLiteral("[serial] %1 reply bytes lost: the line is full, nobody reads it")
                        .arg(bytes.size() - done));
}

/*
 * Runs matrixd --pair. findService picks the local socket of a running service. run connects to
 * it, reads its state, and sends a pair.code command. It then prints the grouped code, its
 * validity in minutes, the page address, any note, and the address as a text QR code. Every
 * failure writes one matrixd-prefixed line to err and returns 1; success returns 0.
 */
#include "PairCommand.h"

#include "service/ServiceClient.h"
#include "service/ControlServer.h"
#include "service/QrCode.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTextStream>

namespace {

// How long run waits for the pair.code answer, in milliseconds.
constexpr int AnswerWaitMs = 10000;

QString tr(const char *text)
{
    return QCoreApplication::translate("matrixd", text);
}

// "482913" as "482 913": easier to read out and type.
QString grouped(const QString &code)
{
    // Splits after the third character whatever the length; "12" becomes "12 " with a trailing
    // blank.
    return code.left(3) + QLatin1Char(' ') + code.mid(3);
}

} // namespace

int PairCommand::run(const QString &socketName, QTextStream &out, QTextStream &err)
{
    QString error;
    const QString name = findService(socketName, error);
    if (name.isEmpty()) {
        err << "matrixd: " << error << '\n';
        return 1;
    }
    ServiceClient client;
    QJsonObject state;
    // Either failure, connecting or reading the state, is reported with the client's own error
    // text.
    if (!client.openLocal(name) || !client.readState(state)) {
        err << "matrixd: " << tr("cannot reach the service at %1: %2").arg(name, client.errorString()) << '\n';
        return 1;
    }
    const QJsonObject answer = client.call({{QStringLiteral("cmd"), QStringLiteral("pair.code")}}, AnswerWaitMs);
    // An empty answer is reported with the client's error text; one with ok false is reported with
    // the answer's own error field.
    if (answer.isEmpty() || !answer.value(QStringLiteral("ok")).toBool()) {
        err << "matrixd: " << tr("no pairing code: %1")
                                  .arg(answer.isEmpty() ? client.errorString() : answer.value(QStringLiteral("error")).toString())
            << '\n';
        return 1;
    }
    const QString url = answer.value(QStringLiteral("url")).toString();
    out << tr("Pairing code: %1").arg(grouped(answer.value(QStringLiteral("code")).toString())) << '\n'
        << tr("Valid for %1 minutes and for one device. On the tablet, open %2 (or scan the code below) and type the code.")
               .arg(answer.value(QStringLiteral("validSeconds")).toInt() / 60)
               .arg(url)
        << '\n';
    const QString note = answer.value(QStringLiteral("note")).toString(); // why a tablet may not reach it
    if (!note.isEmpty())
        out << note << '\n';
    out << QrCode::encode(url.toUtf8()).toText();
    return 0;
}

QString PairCommand::findService(const QString &socketName, QString &error)
{
    if (!socketName.isEmpty()) {
        // A named socket is only checked for a listener; no fallback to other services is tried.
        if (ControlServer::isServed(socketName))
            return socketName;
        error = tr("no service runs for that device (nothing answers on %1)").arg(socketName);
        return QString();
    }
    const QStringList served = ControlServer::servedNames();
    // Exactly one running service is taken without naming a device; none or several ends with an
    // error that lists the names found.
    if (served.size() == 1)
        return served.first();
    error = served.isEmpty() ? tr("no service runs on this machine for this user (its local socket is in $XDG_RUNTIME_DIR, or, "
                                    "when that is unset, in the service's --workdir)")
                             : tr("%1 services run here; name the device (--serial or --tcp): %2")
                                   .arg(served.size())
                                   .arg(served.join(QStringLiteral(", ")));
    return QString();
}

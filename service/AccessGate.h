#pragma once

#include "Caller.h"
#include "ClientRegistry.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

// Who may change the matrix: one check for the control port and the web port. A client on this
// machine (it reached the service on the loopback address, or the local socket) is an engineer
// and shows nothing; any other shows a token: the service's own web token (an engineer) or a
// client's of the client list (its role). Wrong tokens are counted per address: MaxFailures of them
// within FailureWindowMs block that address's attempts for BlockMs, right tokens too.
class AccessGate : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxFailures = 5;
    static constexpr qint64 FailureWindowMs = 60000;
    static constexpr qint64 BlockMs = 60000;
    static constexpr int AuthTimeoutMs = 10000; // a control-port client off loopback proves itself within it
    static constexpr int MaxAuthAttempts = 3;   // wrong tokens one control-port connection may try
    static constexpr const char *WebTokenName = "web-token";

    enum class Outcome { Granted, WrongToken, Blocked };
    struct Verdict
    {
        Outcome outcome = Outcome::WrongToken;
        Caller caller; // with its name and role when granted
        QString error;
    };

    explicit AccessGate(QObject *parent = nullptr);

    ClientRegistry &registry() { return clients; }
    // problem: why the token file could not be read (the service then stays on loopback).
    void setWebToken(const QByteArray &token, const QString &problem = QString());
    bool hasWebToken() const { return !webToken.isEmpty(); }
    // Why the service must not listen off loopback now; empty when it may.
    QString damage() const;
    // The address to listen on: the one asked for, or loopback while damage() says why not.
    QHostAddress openableAddress(const QHostAddress &asked) const;

    // A client of this machine: an engineer that needs no token.
    static bool isLocal(const QHostAddress &reachedAt);
    static Caller localCaller(const QHostAddress &from);
    // Checks the token a client at from showed.
    Verdict prove(const QHostAddress &from, const QByteArray &token);

    // For other secrets a client tries (a pairing code): how long its address is refused still,
    // and a wrong one counted with its wrong tokens.
    qint64 blockedFor(const QHostAddress &from) { return blockedForMs(from.toString()); }
    void noteWrongSecret(const QHostAddress &from) { noteFailure(from.toString()); }

    int authTimeoutMs() const { return authWaitMs; }
    void setAuthTimeoutMs(int ms) { authWaitMs = ms; }

    // What a client that showed no token is told.
    static QString needsTokenText(const QString &howToShow);

signals:
    // Clients of the list that were revoked (or given a new token): their sessions end.
    void revoked(const QStringList &names);

private:
    std::optional<Caller> match(const QHostAddress &from, const QByteArray &token);
    qint64 blockedForMs(const QString &address);
    void noteFailure(const QString &address);

    ClientRegistry clients;
    QByteArray webToken;
    QString tokenProblem;
    QElapsedTimer clock;
    QHash<QString, QList<qint64>> failures; // by address, when each wrong token came
    QHash<QString, qint64> blockedUntil;
    int authWaitMs = AuthTimeoutMs;
};

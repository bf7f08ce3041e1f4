/*
 * Hands out six-digit pairing codes and checks the codes devices send back, keeping a short list
 * of open codes and one count of wrong tries shared by everyone who asks. Each call first drops
 * the codes whose time has run out, so expired codes never count towards the limit of open codes
 * and can never be redeemed. Time comes from the injected clock, or else from a steady timer.
 */
#include "PairingCodes.h"

#include "AccessToken.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>

namespace {

qint64 steadyNow()
{
    // Started on the first call and never restarted, so the clock counts milliseconds since the
    // first call in this process.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

// Each digit is drawn on its own from the system generator, so leading zeros can occur: "000417"
// is a valid code.
QString randomDigits()
{
    QString digits;
    for (int i = 0; i < PairingCodes::Digits; ++i)
        digits += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return digits;
}

} // namespace

PairingCodes::PairingCodes(Clock clock) : clock(clock ? std::move(clock) : Clock(steadyNow)) {}

PairingCodes::Code PairingCodes::issue()
{
    dropExpired();
    // Codes are appended in the order they are issued, so the first one is the oldest: with four
    // open, a fifth call drops the first.
    if (open.size() >= MaxOpen)
        open.removeFirst(); // the oldest gives way
    Code code;
    // Draws again until the digits differ from every open code, so a redeemed code can match at
    // most one entry.
    do
        code.digits = randomDigits();
    while (std::any_of(open.cbegin(), open.cend(), [&code](const Code &c) { return c.digits == code.digits; }));
    code.expiresAt = clock() + ValidMs;
    open << code;
    // A fresh code starts the shared wrong-try count over.
    wrongTries = 0;
    return code;
}

PairingCodes::Outcome PairingCodes::redeem(const QString &digits)
{
    dropExpired();
    // Every open code is compared, so the time taken says nothing of which one came close.
    int found = -1;
    for (int i = 0; i < open.size(); ++i)
        if (AccessToken::matches(open.at(i).digits.toLatin1(), digits.toLatin1()))
            found = i;
    if (found >= 0) {
        open.removeAt(found);
        return Outcome::Paired;
    }
    // Wrong tries count only while a code is open; the tenth wrong one clears them all and starts
    // the count over.
    if (!open.isEmpty() && ++wrongTries >= MaxWrongTries) {
        open.clear();
        wrongTries = 0;
        return Outcome::Voided;
    }
    return Outcome::Wrong;
}

int PairingCodes::openCount()
{
    dropExpired();
    return open.size();
}

void PairingCodes::dropExpired()
{
    const qint64 t = clock();
    open.erase(std::remove_if(open.begin(), open.end(), [t](const Code &c) { return c.expiresAt <= t; }), open.end());
}

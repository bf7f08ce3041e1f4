#pragma once

#include <QList>
#include <QString>

#include <functional>

// Six-digit codes that let a tablet or a laptop pair with the service instead of typing a token:
// each is good for five minutes and for one device. Guessing is bounded for all askers together:
// after too many wrong codes every code still open is void, and the operator makes a new one.
class PairingCodes
{
public:
    static constexpr int Digits = 6;
    static constexpr qint64 ValidMs = 5 * 60 * 1000;
    static constexpr int MaxOpen = 4;      // codes given out and not yet used or expired
    static constexpr int MaxWrongTries = 10; // all askers together, while codes are open

    // Milliseconds on a steady clock; tests pass their own.
    using Clock = std::function<qint64()>;

    struct Code
    {
        QString digits;
        qint64 expiresAt = 0; // on the clock
    };

    enum class Outcome { Paired, Wrong, Voided };

    explicit PairingCodes(Clock clock = {});

    Code issue();
    // Paired uses the code up; Voided: too many wrong codes, every open code is gone.
    Outcome redeem(const QString &digits);
    int openCount();
    qint64 now() const { return clock(); }

private:
    void dropExpired();

    Clock clock;
    QList<Code> open;
    int wrongTries = 0;
};

#pragma once

#include <QTextCodec>

// UTF-8 for QSettings' INI files that keeps characters beyond U+FFFF. QSettings encodes a value
// one UTF-16 unit at a time, so both halves of a surrogate pair reach the codec apart and plain
// UTF-8 drops them ("📺 Lobby" came back as " Lobby"). This codec holds a first half until its
// second arrives and writes the pair as one character; reading is plain UTF-8. The files stay
// byte-for-byte what the UTF-8 codec writes for every other character.
class IniTextCodec : public QTextCodec
{
public:
    // The one instance (Qt keeps a registered codec until the process ends).
    static QTextCodec *instance();

    QByteArray name() const override;
    int mibEnum() const override;

protected:
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override;
    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override;

private:
    IniTextCodec() = default;

    // A first half of a pair waiting for its second. QSettings writes from one thread at a time
    // (each settings object is used by the thread that made it), and every call here is whole.
    mutable QChar pendingHigh;
};

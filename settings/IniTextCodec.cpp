#include "IniTextCodec.h"

namespace {

QTextCodec *utf8()
{
    static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
    return codec;
}

} // namespace

QTextCodec *IniTextCodec::instance()
{
    static IniTextCodec *const codec = new IniTextCodec; // registered, and so owned, by Qt
    return codec;
}

QByteArray IniTextCodec::name() const
{
    return QByteArrayLiteral("X-Matrix-INI-UTF-8");
}

// A number of the private range IANA leaves unassigned, so no lookup by number finds this codec
// in place of a real one.
int IniTextCodec::mibEnum() const
{
    return -4001;
}

QString IniTextCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    return utf8()->toUnicode(in, length, state);
}

QByteArray IniTextCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    QString whole;
    if (!pendingHigh.isNull()) {
        whole += pendingHigh;
        pendingHigh = QChar();
    }
    whole.append(in, length);
    // A first half at the end waits for the next call, which QSettings makes with its second.
    if (!whole.isEmpty() && whole.at(whole.size() - 1).isHighSurrogate()) {
        pendingHigh = whole.at(whole.size() - 1);
        whole.chop(1);
    }
    return utf8()->fromUnicode(whole.constData(), whole.size(), state);
}

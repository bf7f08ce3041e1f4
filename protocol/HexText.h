#pragma once

#include <QByteArray>
#include <QString>

// Spaced hexadecimal text, the one form in which bytes are shown to the operator:
// upper-case pairs separated by single blanks ("C5 3A 03 12 00 00 14").
namespace HexText {

QString toHexString(const QByteArray &bytes);

// Reads white-space separated base-16 numbers (either case) and keeps the low 8 bits of each.
// Parts that do not read as a number are skipped.
QByteArray hexStringToBytes(const QString &text);

// Strict reading for what must go out exactly: either blank-separated bytes of one or two digits
// ("C5 3A 3") or unbroken pairs ("C53A03"). False, with bytes untouched, on anything else: a
// typing error never sends a shortened frame.
bool readBytesExactly(const QString &text, QByteArray &bytes);

} // namespace HexText

/*
 * Supplies reproducible random input: each FuzzInput draws from its own QRandomGenerator seeded
 * with one round's seed, and on destruction names that seed if the test has failed by then. The
 * static helpers read the base seed and the round count from the environment. number() underlies
 * every other draw (bytes, sizes, text and mutations), so one seed replays a round's input
 * exactly.
 */
#include "FuzzInput.h"

#include <algorithm>

#include <QTest>
#include <QtGlobal>

namespace {

constexpr quint32 DefaultSeed = 20240601;

} // namespace

FuzzInput::~FuzzInput()
{
    // Straight to the test log: suites silence the library's own messages, which random input
    // provokes by the thousand.
    if (QTest::currentTestFailed())
        QWARN(qPrintable(QStringLiteral("fuzz round seed %1 failed; replay it first with MATRIX_FUZZ_SEED=%1").arg(roundSeed)));
}

quint32 FuzzInput::baseSeed()
{
    bool ok = false;
    const QByteArray value = qgetenv("MATRIX_FUZZ_SEED");
    // An unset or non-numeric variable fails the conversion and falls back to DefaultSeed.
    const quint32 seed = value.toUInt(&ok);
    return ok ? seed : DefaultSeed;
}

int FuzzInput::rounds(int defaultCount)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("MATRIX_FUZZ_ROUNDS", &ok);
    // An explicit count wins over a percentage; zero or negative values are ignored.
    if (ok && count > 0)
        return count;
    const int percent = qEnvironmentVariableIntValue("MATRIX_FUZZ_ROUNDS_PERCENT", &ok);
    // For example, 200 rounds at 10 percent gives 20, while 5 rounds at 10 percent gives 0 and is
    // raised to 1; the 64-bit product keeps large counts from overflowing.
    if (ok && percent > 0)
        return std::max(1, int(qint64(defaultCount) * percent / 100));
    return defaultCount;
}

int FuzzInput::number(int low, int high)
{
    // bounded(n) returns a value from 0 to n-1, hence the +1: number(0, 255) draws bounded(256).
    // high must not be below low.
    return low + static_cast<int>(generator.bounded(static_cast<quint32>(high - low) + 1));
}

QByteArray FuzzInput::bytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>(number(0, 255));
    return b;
}

int FuzzInput::size(int max, const QList<int> &favoured)
{
    // One draw in a hundred gives zero.
    if (chance(1))
        return 0;
    if (!favoured.isEmpty() && chance(50))
        return qMin(pick(favoured), max);
    return number(1, max);
}

QString FuzzInput::text(int size)
{
    static const QList<QPair<int, int>> ranges = {
        {0x20, 0x7e}, {0x00, 0x1f}, {0x80, 0xff}, {0x4e00, 0x9fff}, {0xd800, 0xdfff}, {0xfff0, 0xffff}};
    QString s;
    s.reserve(size);
    for (int i = 0; i < size; ++i) {
        // Mostly printable ASCII, so that the interesting characters land among readable ones.
        const QPair<int, int> &r = chance(70) ? ranges.first() : pick(ranges);
        s.append(QChar(static_cast<ushort>(number(r.first, r.second))));
    }
    return s;
}

QByteArray FuzzInput::mutated(QByteArray data, const QList<QByteArray> &tokens)
{
    const int edits = number(1, 4);
    for (int e = 0; e < edits; ++e) {
        // at may equal the size; then room is 0, cases 0, 1 and 4 do nothing, and an insert
        // appends.
        const int at = number(0, data.size()); // may be the end
        const int room = data.size() - at;
        switch (number(0, 7)) {
        case 0:
            if (room > 0)
                data[at] = static_cast<char>(data.at(at) ^ (1 << number(0, 7)));
            break;
        case 1:
            if (room > 0)
                data[at] = static_cast<char>(number(0, 255));
            break;
        case 2:
            data.insert(at, bytes(number(1, 8)));
            break;
        case 3:
            data.remove(at, number(1, 16));
            break;
        case 4:
            if (room > 0)
                data.insert(at, data.mid(at, number(1, qMin(room, 64))).repeated(number(1, 4)));
            break;
        case 5:
            data.truncate(at);
            break;
        // Cases 6 and 7 both land here, so when tokens are given a token is spliced in two draws
        // out of eight.
        default:
            if (!tokens.isEmpty())
                data.insert(at, pick(tokens));
            break;
        }
    }
    return data;
}

QList<QPair<QByteArray, QByteArray>> FuzzInput::nastyBytes()
{
    return {
        {"empty", QByteArray()},
        {"one NUL", QByteArray(1, '\0')},
        {"NUL bytes", QByteArray(300, '\0')},
        {"NULs among text", QByteArray("a\0b\0\0c=\0[\0]", 12)},
        {"invalid UTF-8", QByteArray("\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xff\xfe\xed\xa0\x80")},
        {"byte order marks", QByteArray("\xef\xbb\xbf\xff\xfe\xfe\xff")},
        {"all byte values", [] {
             QByteArray all;
             for (int b = 0; b < 256; ++b)
                 all.append(static_cast<char>(b));
             return all;
         }()},
        {"very long line", QByteArray(200000, 'x')},
        {"huge block", QByteArray(4 * 1024 * 1024, '\xa5')},
    };
}

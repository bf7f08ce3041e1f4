// Cutting a link's byte stream into frames and texts: frames split and merged, garbage between
// them, broken frames dropped with reading resumed at the next header, texts ended by a header or
// by the line going idle.
#include "FrameReader.h"
#include "protocol/CommandBuilder.h"

#include <QtTest>

namespace {

QByteArray hexBytes(const char *spaced)
{
    // Removing the spaces before decoding lets rows write bytes as readable pairs, so "C5 3A"
    // becomes the two bytes 0xC5 and 0x3A.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

QString spaced(const QByteArray &bytes)
{
    // Uppercase hex with single spaces, so expected strings read as "C5 3A 03" and match the rows
    // written by hand.
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString described(const FrameReader::Item &item)
{
    // Names are picked by position with item.kind as the index, so kind 0 prints as frame and kind
    // 2 as checksum.
    static const char *const kinds[] = {"frame", "text", "checksum", "length"};
    return QStringLiteral("%1 %2").arg(QLatin1String(kinds[item.kind]), spaced(item.bytes));
}

// An empty chunk stands for the line going idle.
QStringList readAll(const QByteArrayList &chunks)
{
    // A fresh reader for each call keeps leftover bytes from one row or cut out of the next.
    FrameReader reader;
    QStringList items;
    for (const QByteArray &chunk : chunks) {
        // An empty chunk calls endText instead of feed, which is how rows mark the line going
        // idle.
        const QList<FrameReader::Item> got = chunk.isEmpty() ? reader.endText() : reader.feed(chunk);
        for (const FrameReader::Item &item : got)
            items << described(item);
    }
    return items;
}

// Default-constructed and therefore empty, so readAll treats it as idle rather than as data.
const QByteArray Idle;

} // namespace

class tst_FrameReader : public QObject
{
    Q_OBJECT

private slots:
    void cutsTheStream_data();
    void cutsTheStream();
    void frameSplitAtEveryPoint();
    void pendingTextIsKnown();

private:
    CommandBuilder builder;
};

void tst_FrameReader::cutsTheStream_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("items");

    const QByteArray matrix = builder.matrixSelectFrame();   // C5 3A 03 12 00 00 14
    const QByteArray splice = builder.spliceSelectFrame();   // C5 3A 03 10 00 00 12
    // The expected strings are built from the builder's own output, so rows need not spell these
    // bytes out.
    const QByteArray model = builder.spliceModelFrame(2, 3, 10, 20);
    const QString m = "frame " + spaced(matrix);
    const QString s = "frame " + spaced(splice);
    const QString md = "frame " + spaced(model);

    QTest::newRow("one frame") << QByteArrayList{matrix} << QStringList{m};
    QTest::newRow("three in one read") << QByteArrayList{matrix + splice + model} << QStringList{m, s, md};
    // The cut after three bytes leaves the second frame's header and length byte at the end of the
    // first read.
    QTest::newRow("merged and split") << QByteArrayList{matrix + splice.left(3), splice.mid(3) + model}
                                      << QStringList{m, s, md};
    QTest::newRow("garbage before") << QByteArrayList{"xyz" + matrix} << QStringList{"text 78 79 7A", m};
    QTest::newRow("garbage between") << QByteArrayList{matrix + hexBytes("00 FF") + splice}
                                     << QStringList{m, "text 00 FF", s};
    // C5 not followed by 3A is not a header, so both bytes stay in the text.
    QTest::newRow("lone C5 in garbage") << QByteArrayList{matrix + hexBytes("C5 00") + splice}
                                        << QStringList{m, "text C5 00", s};
    QTest::newRow("C5 right before a header") << QByteArrayList{hexBytes("C5") + splice}
                                              << QStringList{"text C5", s};
    // The first C5 3A is reported alone as a length item, and reading resumes at the second
    // header, which starts a whole frame.
    QTest::newRow("header twice") << QByteArrayList{hexBytes("C5 3A") + splice} << QStringList{"length C5 3A", s};
    QTest::newRow("wrong checksum dropped, next frame kept")
        << QByteArrayList{hexBytes("C5 3A 03 12 00 00 15") + splice}
        << QStringList{"checksum C5 3A 03 12 00 00 15", s};
    // The bad checksum can only be judged once the last byte arrives in the second read, and the
    // good frame behind it is still kept.
    QTest::newRow("wrong checksum, split") << QByteArrayList{hexBytes("C5 3A 03 12"), hexBytes("00 00 15") + splice}
                                           << QStringList{"checksum C5 3A 03 12 00 00 15", s};
    // The length byte claims 14 bytes; the frame behind it starts inside that claim.
    QTest::newRow("corrupt length does not swallow the next frame")
        << QByteArrayList{hexBytes("C5 3A 0A 12 00 00 14") + splice}
        << QStringList{"checksum C5 3A 0A 12 00 00 14", s};
    QTest::newRow("length too large") << QByteArrayList{hexBytes("C5 3A FF") + matrix}
                                      << QStringList{"length C5 3A FF", m};
    // Only the header and length byte go into the length item; the following 12 is left over and
    // becomes text ahead of the good frame.
    QTest::newRow("length too small") << QByteArrayList{hexBytes("C5 3A 01 12") + matrix}
                                      << QStringList{"length C5 3A 01", "text 12", m};
    QTest::newRow("text ended by a header") << QByteArrayList{"HWC" + matrix} << QStringList{"text 48 57 43", m};
    QTest::newRow("text waits for the rest of a header")
        << QByteArrayList{"HWC" + matrix.left(1), matrix.mid(1)} << QStringList{"text 48 57 43", m};
    // Text that no header follows is held back, so nothing but the frame comes out here.
    QTest::newRow("text after a frame waits for the idle line") << QByteArrayList{matrix + "HW"} << QStringList{m};
    QTest::newRow("text ended by the idle line") << QByteArrayList{matrix + "HW", "C", Idle}
                                                 << QStringList{m, "text 48 57 43"};
    QTest::newRow("lone C5 at the end of a text") << QByteArrayList{"ab" + hexBytes("C5"), Idle}
                                                  << QStringList{"text 61 62 C5"};
    // The idle line does not flush half a frame: the five bytes wait, and the rest completes the
    // frame.
    QTest::newRow("partial frame outlives the idle line") << QByteArrayList{model.left(5), Idle, model.mid(5)}
                                                          << QStringList{md};
    // Idle with nothing pending yields no items, even twice in a row.
    QTest::newRow("idle line with nothing waiting") << QByteArrayList{matrix, Idle, Idle} << QStringList{m};
}

void tst_FrameReader::cutsTheStream()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, items);
    QCOMPARE(readAll(chunks), items);
}

void tst_FrameReader::frameSplitAtEveryPoint()
{
    // Output k is routed to 15 - k, which gives the frame varied payload bytes.
    QMap<int, int> table;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        table.insert(k, 15 - k);
    const QByteArray frame = builder.routeTableFrame(table);
    const QStringList one{"frame " + spaced(frame)};
    // Each cut from 1 to size - 1 splits the frame into two reads, and each must still give
    // exactly one frame item.
    for (int cut = 1; cut < frame.size(); ++cut)
        QCOMPARE(readAll({frame.left(cut), frame.mid(cut)}), one);

    QByteArrayList bytes;
    // Feeding single bytes checks every partial state in one pass.
    for (const char b : frame)
        bytes << QByteArray(1, b);
    QCOMPARE(readAll(bytes), one);
}

void tst_FrameReader::pendingTextIsKnown()
{
    FrameReader reader;
    QVERIFY(!reader.hasPendingText());
    reader.feed(builder.matrixSelectFrame().left(4));
    // Four bytes of the frame are still waiting for the rest, and those do not count as pending
    // text.
    QVERIFY(!reader.hasPendingText()); // a partial frame is not text
    reader.feed(builder.matrixSelectFrame().mid(4) + "HW");
    QVERIFY(reader.hasPendingText());
    // The pending "HW" comes back as one item, and afterwards nothing is pending.
    QCOMPARE(reader.endText().size(), 1);
    QVERIFY(!reader.hasPendingText());
}

// A GUI-less main is enough, since the tests only handle byte arrays.
QTEST_GUILESS_MAIN(tst_FrameReader)
#include "tst_FrameReader.moc"

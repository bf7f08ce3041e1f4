// The web clients' token file and who needs the token: made once with the owner's rights only,
// read back unchanged, a damaged file kept as it is, one open to others made owner-only again; loopback clients need none, others do, and a
// page of another site is refused whatever it carries. The client list: a client found by its
// token only, names it takes; wrong tokens block their own address and no other.
#include "ScratchDir.h"
#include "service/AccessToken.h"
#include "service/AccessGate.h"
#include "service/WebAccess.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

// Qt Test runs each private slot as a test case; a slot named X_data fills the rows that X then
// runs once per row, each value read back with QFETCH by its column name.
class tst_AccessToken : public QObject
{
    Q_OBJECT

private slots:
    void madeOnceOwnerOnlyAndReadBack();
    void fileOpenToOthersIsMadeOwnerOnly_data();
    void fileOpenToOthersIsMadeOwnerOnly();
    void unreadableFileIsKept_data();
    void unreadableFileIsKept();
    void tokensDiffer();
    void verdicts_data();
    void verdicts();
    void clientNames_data();
    void clientNames();
    void aClientIsFoundByItsTokenOnly();
    void wrongTokensBlockTheirAddressOnly();
};

// Calls loadOrCreate twice on the same path in a scratch folder. The first call makes the file.
// The second must read back the same bytes, so a file that is already there is read and never
// replaced by a fresh token.
void tst_AccessToken::madeOnceOwnerOnlyAndReadBack()
{
    ScratchDir dir;
    const QString path = dir.filePath(QString::fromLatin1(AccessToken::DefaultFileName));
    QByteArray made, read;
    QString error;
    QVERIFY2(AccessToken::loadOrCreate(path, made, error), qPrintable(error));
    QVERIFY(made.size() >= 32);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Masking st_mode with 0777 drops the file-type bits and keeps only the permission bits, so
    // this checks exactly read and write for the owner and nothing for group or others.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QVERIFY2(AccessToken::loadOrCreate(path, read, error), qPrintable(error));
    QCOMPARE(read, made);
}

void tst_AccessToken::fileOpenToOthersIsMadeOwnerOnly_data()
{
    QTest::addColumn<int>("mode");
    // Each row grants some read or write bit to group, others or both; 0606 opens the file to
    // others but not to the group.
    QTest::newRow("0644") << 0644;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0606") << 0606;
    QTest::newRow("0666") << 0666;
}

void tst_AccessToken::fileOpenToOthersIsMadeOwnerOnly()
{
    QFETCH(int, mode);
    ScratchDir dir;
    // 32 characters, the same length as the lower bound checked for a made token; it is written
    // with a trailing newline that the comparison below expects to be stripped.
    const QByteArray written("abcdefghijklmnopqrstuvwxyz012345");
    QVERIFY(dir.write("token", written + '\n'));
    const QByteArray path = QFile::encodeName(dir.filePath("token"));
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    // ignoreMessage expects this warning and keeps it out of the output; if it never comes, the
    // test fails. The mode is printed as three octal digits padded with zeros, so 0644 becomes
    // "644" after the literal 0, giving "mode 0644".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("token file .*token was open to others \\(mode 0%1\\) and is made owner-only")
                                                              .arg(mode, 3, 8, QLatin1Char('0'))));
    QByteArray token;
    QString error;
    QVERIFY2(AccessToken::loadOrCreate(dir.filePath("token"), token, error), qPrintable(error));
    // The token comes back unchanged, without its newline, even though the file had the wrong
    // mode.
    QCOMPARE(token, written);
    struct stat info;
    QCOMPARE(::stat(path.constData(), &info), 0);
    // Loading narrows the existing file to 0600 in place instead of making a new one.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

void tst_AccessToken::unreadableFileIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    // Rows are an empty file, a token far below the accepted length, and a line with a blank
    // inside. Each must be refused, not replaced.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("too short") << QByteArray("abc\n");
    QTest::newRow("two words") << QByteArray("abcdefghijklmnop qrstuvwxyz\n");
}

void tst_AccessToken::unreadableFileIsKept()
{
    QFETCH(QByteArray, content);
    ScratchDir dir;
    QVERIFY(dir.write("token", content));
    QByteArray token;
    QString error;
    // loadOrCreate returns false, and the error names the file's path so it can be found and
    // repaired by hand.
    QVERIFY(!AccessToken::loadOrCreate(dir.filePath("token"), token, error));
    QVERIFY(error.contains(dir.filePath("token")));
    // The file's bytes are unchanged, so a damaged token is never silently swapped for a new one.
    QCOMPARE(dir.read("token"), content);
}

void tst_AccessToken::tokensDiffer()
{
    // Two generated tokens must differ. matches needs equal length and equal bytes, and two empty
    // arrays do not match, so an empty token never matches anything.
    QVERIFY(AccessToken::generate() != AccessToken::generate());
    QVERIFY(AccessToken::matches("abcdefgh", "abcdefgh"));
    QVERIFY(!AccessToken::matches("abcdefgh", "abcdefgi"));
    QVERIFY(!AccessToken::matches("abcdefgh", "abcdefg"));
    QVERIFY(!AccessToken::matches(QByteArray(), QByteArray()));
}

void tst_AccessToken::verdicts_data()
{
    // The columns are the peer address and the Host, Origin and Authorization header values, plus
    // a token given in the query.
    QTest::addColumn<QString>("local");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<int>("verdict");
    // Verdicts are kept as int because the column is int; the comparison casts the result the same
    // way.
    const int allowed = int(WebAccess::Verdict::Allowed);
    const int needsToken = int(WebAccess::Verdict::NeedsToken);
    const int otherOrigin = int(WebAccess::Verdict::OtherOrigin);
    // A loopback peer with a loopback Host and no credentials at all is allowed, for IPv4 and IPv6
    // alike.
    QTest::newRow("loopback") << "127.0.0.1" << QByteArray("127.0.0.1:8080") << QByteArray() << QByteArray() << QByteArray() << allowed;
    QTest::newRow("loopback v6") << "::1" << QByteArray("[::1]:8080") << QByteArray() << QByteArray() << QByteArray() << allowed;
    // Host "localhost" with an Origin of the same host and port counts as the service's own page.
    QTest::newRow("localhost, own page") << "127.0.0.1" << QByteArray("localhost:8080") << QByteArray("http://localhost:8080")
                                         << QByteArray() << QByteArray() << allowed;
    // A loopback peer whose Host names another site needs a token, so the Host header counts, not
    // only the peer address.
    QTest::newRow("rebound name") << "127.0.0.1" << QByteArray("evil.example:8080") << QByteArray() << QByteArray()
                                  << QByteArray() << needsToken;
    QTest::newRow("127.0.0.2") << "127.0.0.2" << QByteArray("127.0.0.2:8080") << QByteArray() << QByteArray() << QByteArray()
                               << needsToken;
    QTest::newRow("lan") << "10.1.2.3" << QByteArray("10.1.2.3:8080") << QByteArray() << QByteArray() << QByteArray() << needsToken;
    // The right token is accepted after "Bearer " in the header or as the bare query value.
    QTest::newRow("lan, bearer") << "10.1.2.3" << QByteArray("10.1.2.3:8080") << QByteArray()
                                 << QByteArray("Bearer secret-token-0123456789") << QByteArray() << allowed;
    QTest::newRow("lan, query") << "10.1.2.3" << QByteArray("10.1.2.3:8080") << QByteArray() << QByteArray()
                                << QByteArray("secret-token-0123456789") << allowed;
    // Differs from the set token only in its last character.
    QTest::newRow("lan, wrong token") << "10.1.2.3" << QByteArray("10.1.2.3:8080") << QByteArray()
                                      << QByteArray("Bearer secret-token-0123456780") << QByteArray() << needsToken;
    // The right token under the Basic scheme is not accepted.
    QTest::newRow("lan, basic") << "10.1.2.3" << QByteArray("10.1.2.3:8080") << QByteArray()
                                << QByteArray("Basic secret-token-0123456789") << QByteArray() << needsToken;
    // A page of another site is refused even from loopback, and even with the right bearer token:
    // OtherOrigin outranks both.
    QTest::newRow("other site's page") << "127.0.0.1" << QByteArray("127.0.0.1:8080") << QByteArray("http://evil.example")
                                       << QByteArray() << QByteArray() << otherOrigin;
    QTest::newRow("other site's page, token") << "10.1.2.3" << QByteArray("10.1.2.3:8080") << QByteArray("http://evil.example")
                                              << QByteArray("Bearer secret-token-0123456789") << QByteArray() << otherOrigin;
}

void tst_AccessToken::verdicts()
{
    QFETCH(QString, local);
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, origin);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, query);
    QFETCH(int, verdict);
    AccessGate gate;
    // WebAccess reads the token through the gate; this is the token the passing rows send.
    gate.setWebToken("secret-token-0123456789");
    const WebAccess access(gate);
    // The same address fills the first and last fields and the sixth is empty, so only the columns
    // vary between rows.
    QCOMPARE(int(access.check({QHostAddress(local), host, origin, authorization, query, QByteArray(), QHostAddress(local)})), verdict);
}

void tst_AccessToken::clientNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // Blanks inside and non-Latin letters are accepted; empty names, blanks at either end, line
    // breaks and tabs are refused.
    QTest::newRow("plain") << "desk" << true;
    QTest::newRow("blank inside") << "stage desk" << true;
    QTest::newRow("Chinese") << "舞台控制台" << true;
    // "longest" is exactly NameMaxLength characters and "too long" one more, pinning the bound
    // from both sides.
    QTest::newRow("longest") << QString(ClientRegistry::NameMaxLength, QLatin1Char('n')) << true;
    QTest::newRow("too long") << QString(ClientRegistry::NameMaxLength + 1, QLatin1Char('n')) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading blank") << " desk" << false;
    QTest::newRow("trailing blank") << "desk " << false;
    QTest::newRow("line break") << "desk\nengineer" << false;
    QTest::newRow("tab") << "desk\tengineer" << false;
}

void tst_AccessToken::clientNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(ClientRegistry::isValidName(name), valid);
}

void tst_AccessToken::aClientIsFoundByItsTokenOnly()
{
    ScratchDir dir;
    ClientRegistry registry;
    // load succeeds while no file exists yet; the registry's clients.json is the one in the
    // scratch folder, as the read below shows.
    QVERIFY(registry.load());
    QByteArray deskToken, techToken;
    QString error;
    QVERIFY2(registry.add(QStringLiteral("desk"), AccessRole::Operator, deskToken, error), qPrintable(error));
    QVERIFY2(registry.add(QStringLiteral("tech"), AccessRole::Engineer, techToken, error), qPrintable(error));
    // A second add under a name already taken fails whatever the role, and the error says to
    // revoke the old client first.
    QVERIFY(!registry.add(QStringLiteral("desk"), AccessRole::Engineer, techToken, error));
    QCOMPARE(error, QStringLiteral("there is a client \"desk\" already (--revoke it first to give it a new token)"));
    QVERIFY(deskToken != techToken);
    // Read again from the file, as another program would.
    ClientRegistry reread;
    QVERIFY(reread.load());
    // find gives null for no match, else an entry whose name and role are text.
    QCOMPARE(reread.find(deskToken)->name, QStringLiteral("desk"));
    QCOMPARE(reread.find(deskToken)->role, QStringLiteral("operator"));
    QCOMPARE(reread.find(techToken)->role, QStringLiteral("engineer"));
    // A token one byte short and an empty token both find nothing.
    QVERIFY(!reread.find(deskToken.left(deskToken.size() - 1)));
    QVERIFY(!reread.find(QByteArray()));
    // The hash is what the file holds: its own text as a token is no token.
    const QByteArray hash = ClientRegistry::hashOf(deskToken);
    QVERIFY(!reread.find(hash));
    const QByteArray file = dir.read(QStringLiteral("clients.json"));
    // The file holds only the hash of each token, never a token itself.
    QVERIFY(file.contains(hash) && !file.contains(deskToken) && !file.contains(techToken));
}

void tst_AccessToken::wrongTokensBlockTheirAddressOnly()
{
    ScratchDir dir;
    AccessGate gate;
    QVERIFY(gate.registry().load());
    const QByteArray token("gate-token-0123456789abcdef");
    gate.setWebToken(token);
    const QHostAddress guessing("10.1.2.3"), other("10.1.2.4");
    // MaxFailures wrong tokens from one address each give WrongToken; after them, even the right
    // token from that address is Blocked.
    for (int k = 0; k < AccessGate::MaxFailures; ++k)
        QCOMPARE(int(gate.prove(guessing, "guess-" + QByteArray::number(k)).outcome), int(AccessGate::Outcome::WrongToken));
    const AccessGate::Verdict held = gate.prove(guessing, token);
    QCOMPARE(int(held.outcome), int(AccessGate::Outcome::Blocked));
    // The error names the address and the time left on the block, 60 s here.
    QCOMPARE(held.error, QStringLiteral("too many wrong tokens from 10.1.2.3: its tokens are refused for 60 s more"));
    // A different address is not affected: the same token is granted there, as the caller
    // "web-token" with the engineer role.
    const AccessGate::Verdict granted = gate.prove(other, token);
    QCOMPARE(int(granted.outcome), int(AccessGate::Outcome::Granted));
    QCOMPARE(granted.caller.name, QStringLiteral("web-token"));
    QCOMPARE(granted.caller.role, QStringLiteral("engineer"));
}

// QTEST_GUILESS_MAIN makes a main that runs the slots without a GUI application. The .moc include
// is needed because this file declares a Q_OBJECT class.
QTEST_GUILESS_MAIN(tst_AccessToken)
#include "tst_AccessToken.moc"

// The preset dialog on its own, with the adapter linked to a loopback peer: save, recall, rename
// and delete through its buttons and the questions it asks, what reaches presets.json and the wire,
// and every refusal said. The adapter is one per process: the cases run in the order declared, the
// first before the link is up.
#include "ModalDialog.h"
#include "PeerTraffic.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "panels/CPresetDialog.h"
#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"

#include <QDir>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString File = QString::fromLatin1(PresetStore::FileName);

// The records of the service's audit log since a time: a recall is one, the panel's own.
QJsonArray recordsSince(const QDateTime &start)
{
    return MatrixService::panelService().audit().read(start);
}

QJsonObject recallOf(const QString &name)
{
    return {{"cmd", "preset.recall"}, {"name", name}};
}

Preset audioAndResolution(const QString &name, int audio, int resolution)
{
    Preset p;
    p.name = name;
    p.audio = audio;
    p.resolution = resolution;
    return p;
}

// Answers the next question with a yes or a no.
void answerConfirm(bool yes)
{
    onNextModal([yes](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box)
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        else
            modal->close();
    });
}

// Types a name into the next name question and confirms it (or cancels); then answers the
// question that may follow, when confirmAfter is 1 (yes) or 0 (no).
void answerName(const QString &name, bool accept, int confirmAfter = -1)
{
    onNextModal([=](QWidget *modal) {
        auto *ask = qobject_cast<QInputDialog *>(modal);
        if (!ask) {
            modal->close();
            return;
        }
        if (confirmAfter >= 0)
            answerConfirm(confirmAfter == 1);
        ask->setTextValue(name);
        accept ? ask->accept() : ask->reject();
    });
}

} // namespace

class tst_CPresetDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recallWithoutALinkIsRefused();
    void saveAsKeepsTheCurrentSettings_data();
    void saveAsKeepsTheCurrentSettings();
    void recallSendsThePresetAndShowsIt();
    void renameAndDelete_data();
    void renameAndDelete();
    void aDamagedFileIsReportedAndKeptAside();
    void aChangeMadeElsewhereShowsAtOnce();

private:
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(name); }
    QString message() const { return dialog->findChild<QLabel *>("presetMessage")->text(); }
    QString contents() const { return dialog->findChild<QLabel *>("presetContents")->text(); }
    QStringList listed() const;
    void select(const QString &name);
    QStringList namesOnDisk() const;

    ScratchDir dir;
    TcpPeer peer;
    std::unique_ptr<CPresetDialog> dialog;
    Preset current;             // what the panels show, for "Save as…"
    QString captureRefusal;     // non-empty: the panels cannot give their settings
    QList<Preset> shown;        // what the dialog asked the panels to show
    std::unique_ptr<QSignalSpy> refusals;
};

void tst_CPresetDialog::initTestCase()
{
    QVERIFY(dir.isValid());
}

void tst_CPresetDialog::init()
{
    QFile::remove(File);
    PresetStore seed;
    QVERIFY(seed.put(audioAndResolution("first", 2, 1)));
    QVERIFY(seed.put(audioAndResolution("second", 4, 0)));
    current = audioAndResolution(QString(), 3, 3);
    for (int k = 0; k < Preset::OutputCount; ++k)
        current.routes.insert(k, k % 4);
    captureRefusal.clear();
    shown.clear();
    dialog = std::make_unique<CPresetDialog>(
        [this](Preset &p, QString &why) {
            why = captureRefusal;
            p = current;
            return why.isEmpty();
        },
        [this](const Preset &p) { shown << p; });
    refusals = std::make_unique<QSignalSpy>(&OperatorNotice::instance(), &OperatorNotice::refused);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
}

void tst_CPresetDialog::cleanup()
{
    dialog.reset();
}

QStringList tst_CPresetDialog::listed() const
{
    QStringList names;
    const auto *list = dialog->findChild<QListWidget *>("presetList");
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

void tst_CPresetDialog::select(const QString &name)
{
    auto *list = dialog->findChild<QListWidget *>("presetList");
    list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
}

QStringList tst_CPresetDialog::namesOnDisk() const
{
    PresetStore store;
    store.load();
    QStringList names;
    for (const Preset &p : store.presets())
        names << p.name;
    return names;
}

void tst_CPresetDialog::recallWithoutALinkIsRefused()
{
    const QDateTime start = QDateTime::currentDateTime();
    QCOMPARE(listed(), (QStringList{"first", "second"}));
    select("second");
    QVERIFY(contents().contains("UA4"));
    QVERIFY(contents().contains("1024*768@60HZ"));
    button("presetRecallButton")->click();
    QCOMPARE(refusals->size(), 1);
    const QString said = refusals->first().first().toString();
    QVERIFY2(said.contains("second") && said.contains("no link"), qPrintable(said));
    QCOMPARE(message(), said);
    QVERIFY(shown.isEmpty());
    QCOMPARE(peer.acceptedCount(), 0);
    const QJsonArray records = recordsSince(start);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().toObject().value("what").toObject(), recallOf("second"));
    QCOMPARE(records.first().toObject().value("ok").toBool(true), false);
    QCOMPARE(records.first().toObject().value("error").toString(), QStringLiteral("no link is open"));

    QVERIFY(protocoladapter::getInstance().connectNet("127.0.0.1", QString::number(peer.port())));
    QTRY_VERIFY(peer.hasClient());
}

void tst_CPresetDialog::saveAsKeepsTheCurrentSettings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("replace");       // the answer to "Replace?": -1 not asked, 0 no, 1 yes
    QTest::addColumn<QString>("refusal");   // what the panels say when they cannot give their settings
    QTest::addColumn<QStringList>("names"); // on disk afterwards
    QTest::addColumn<QString>("saidPart");  // in the dialog's message; refusals also in OperatorNotice
    QTest::addColumn<bool>("refused");

    QTest::newRow("a new name") << "Lobby 大厅" << -1 << "" << QStringList{"first", "second", "Lobby 大厅"} << "Saved"
                                << false;
    QTest::newRow("blanks around the name go") << "  Stage  " << -1 << "" << QStringList{"first", "second", "Stage"}
                                               << "Saved" << false;
    QTest::newRow("an existing name, replaced") << "first" << 1 << "" << QStringList{"first", "second"} << "Saved"
                                                << false;
    QTest::newRow("an existing name, kept") << "first" << 0 << "" << QStringList{"first", "second"} << "" << false;
    QTest::newRow("a blank name") << "   " << -1 << "" << QStringList{"first", "second"} << "name" << true;
    QTest::newRow("a name too long") << QString(Preset::NameMaxLength + 1, 'x') << -1 << ""
                                     << QStringList{"first", "second"} << "name" << true;
    QTest::newRow("a gap the device cannot take") << "never asked" << -1 << "the gaps must be numbers"
                                                  << QStringList{"first", "second"} << "the gaps must be numbers" << true;
}

void tst_CPresetDialog::saveAsKeepsTheCurrentSettings()
{
    QFETCH(QString, typed);
    QFETCH(int, replace);
    QFETCH(QString, refusal);
    QFETCH(QStringList, names);
    QFETCH(QString, saidPart);
    QFETCH(bool, refused);
    captureRefusal = refusal;
    const QByteArray before = dir.read(File);
    if (refusal.isEmpty())
        answerName(typed, true, replace);

    button("presetSaveButton")->click();

    QCOMPARE(namesOnDisk(), names);
    QVERIFY2(message().contains(saidPart), qPrintable(message()));
    QCOMPARE(refusals->size(), refused ? 1 : 0);
    if (refused || replace == 0) {
        QCOMPARE(dir.read(File), before);
        return;
    }
    PresetStore store;
    store.load();
    Preset expected = current;
    expected.name = typed.trimmed();
    QCOMPARE(*store.find(expected.name), expected);
    QVERIFY(listed().contains(expected.name));
    QVERIFY(contents().contains("UA3"));
    // The routes by name: outputs 1, 5, 9 and 13 show input 1, and so on.
    QVERIFY2(contents().contains("Routes:\nInput 1 → Output 1, Output 5, Output 9, Output 13\n"), qPrintable(contents()));
    QVERIFY2(contents().endsWith("Input 4 → Output 4, Output 8, Output 12, Output 16"), qPrintable(contents()));

    // With the switcher's names, the operator's names.
    dialog->setChannelNamer([](bool input, int index) {
        return input ? QStringLiteral("Camera %1").arg(index + 1) : QStringLiteral("Room %1").arg(index + 1);
    });
    select(expected.name == "first" ? "second" : "first"); // the contents follow a new choice
    select(expected.name);
    QVERIFY2(contents().contains("Camera 2 → Room 2, Room 6, Room 10, Room 14"), qPrintable(contents()));
}

void tst_CPresetDialog::recallSendsThePresetAndShowsIt()
{
    select("first");
    const QDateTime start = QDateTime::currentDateTime();
    const QByteArray wire = trafficOf(peer, [this] { button("presetRecallButton")->click(); });
    // Audio 2, then resolution 1: the frames of "UA2" and of the second resolution.
    QCOMPARE(protocoladapter::toHexString(wire), QStringLiteral("C5 3A 03 12 80 02 96 C5 3A 03 13 00 01 16"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first(), audioAndResolution("first", 2, 1));
    QVERIFY(message().contains("first"));
    QCOMPARE(refusals->size(), 0);
    // One record of the recall as the panel's operator made it, not one per command it sent (the
    // traffic's end marker, sent after it, is a record of its own).
    const QJsonArray records = recordsSince(start);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.last().toObject().value("what").toObject().value("cmd").toString(), QStringLiteral("send"));
    QCOMPARE(records.first().toObject().value("what").toObject(), recallOf("first"));
    QCOMPARE(records.first().toObject().value("role").toString(), QStringLiteral("panel"));
    QVERIFY(records.first().toObject().value("ok").toBool());
}

void tst_CPresetDialog::renameAndDelete_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("yes"); // confirms the deletion, or accepts the name
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("refused");

    QTest::newRow("rename") << "rename" << "renamed" << true << QStringList{"renamed", "second"} << false;
    QTest::newRow("rename cancelled") << "rename" << "renamed" << false << QStringList{"first", "second"} << false;
    QTest::newRow("rename onto another") << "rename" << "second" << true << QStringList{"first", "second"} << true;
    QTest::newRow("delete") << "delete" << "" << true << QStringList{"second"} << false;
    QTest::newRow("delete cancelled") << "delete" << "" << false << QStringList{"first", "second"} << false;
}

void tst_CPresetDialog::renameAndDelete()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(bool, yes);
    QFETCH(QStringList, names);
    QFETCH(bool, refused);
    select("first");
    if (action == "rename") {
        answerName(typed, yes);
        button("presetRenameButton")->click();
    } else {
        answerConfirm(yes);
        button("presetDeleteButton")->click();
    }
    QCOMPARE(namesOnDisk(), names);
    QCOMPARE(listed(), names);
    QCOMPARE(refusals->size(), refused ? 1 : 0);
    if (refused)
        QVERIFY2(message().contains("exists already"), qPrintable(message()));
}

void tst_CPresetDialog::aDamagedFileIsReportedAndKeptAside()
{
    QVERIFY(dir.write(File, "{ this is not json"));
    dialog->refresh();
    QVERIFY(listed().isEmpty());
    const QStringList aside = QDir(dir.path()).entryList({File + ".damaged-*"});
    QCOMPARE(aside.size(), 1);
    QVERIFY2(message().contains(aside.first()), qPrintable(message()));
    QCOMPARE(dir.read(aside.first()), QByteArray("{ this is not json"));
    QVERIFY(!button("presetRecallButton")->isEnabled());
}

// Another program (matrixctl on its own link, a remote client through the service) saves and
// deletes presets while the dialog is open: its list follows, keeping the selection.
void tst_CPresetDialog::aChangeMadeElsewhereShowsAtOnce()
{
    select("second");
    PresetStore elsewhere;
    elsewhere.load();
    QVERIFY(elsewhere.put(audioAndResolution("third", 1, 0)));
    QTRY_COMPARE(listed(), (QStringList{"first", "second", "third"}));
    QVERIFY(elsewhere.remove("first"));
    QTRY_COMPARE(listed(), (QStringList{"second", "third"}));
    QCOMPARE(dialog->findChild<QListWidget *>("presetList")->currentItem()->text(), QString("second"));
}

QTEST_MAIN(tst_CPresetDialog)
#include "tst_CPresetDialog.moc"

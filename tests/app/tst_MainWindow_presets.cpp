// Presets from the real main window: "Presets…" in the title bar's menu opens the dialog, "Save as…"
// keeps what the panels show and the routes the adapter holds, and "Recall" sends them again over
// a loopback link and puts the values back into the panels. Cases run in the order declared.
#include "ModalDialog.h"
#include "PeerTraffic.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "TitleBarProbe.h"
#include "WidgetFinder.h"
#include "app/CTitleFrame.h"
#include "app/MainWindow.h"
#include "panels/CPresetDialog.h"
#include "settings/PresetStore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// Runs the preset dialog that "Presets…" opens: action works in it, then it is closed whatever
// happened, so a failed check never leaves a dialog waiting.
void inPresetDialog(CTitleFrame *bar, const std::function<void(CPresetDialog *)> &action)
{
    onNextModal([action](QWidget *modal) {
        auto *dialog = qobject_cast<CPresetDialog *>(modal);
        if (dialog)
            action(dialog);
        modal->close();
    });
    TitleBarProbe(bar).presetsAction()->trigger();
}

} // namespace

class tst_MainWindow_presets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saveAsKeepsWhatThePanelsShow();
    void recallSendsItAndThePanelsShowIt();

private:
    // The field laid out after the splice panel's label with this text.
    template <typename Field>
    Field *fieldAfter(const QString &label) const;
    void setPanels(const QString &rows, const QString &columns, const QString &rowGap, const QString &columnGap,
                   int resolution);

    ScratchDir dir;
    TcpPeer peer;
    std::unique_ptr<MainWindow> window;
};

void tst_MainWindow_presets::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(dir.write("AppConfig.ini", "[General]\nlangType=2\n")); // English: the labels are found by text
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(protocoladapter::getInstance().connectNet("127.0.0.1", QString::number(peer.port())));
    QTRY_VERIFY(peer.hasClient());
}

template <typename Field>
Field *tst_MainWindow_presets::fieldAfter(const QString &text) const
{
    const QWidget *splice = window->findChild<QWidget *>("spliceWidget");
    for (QLabel *label : splice->findChildren<QLabel *>()) {
        if (label->text() == text)
            return qobject_cast<Field *>(nextInLayout(label->parentWidget()->layout(), label));
    }
    return nullptr;
}

void tst_MainWindow_presets::setPanels(const QString &rows, const QString &columns, const QString &rowGap,
                                       const QString &columnGap, int resolution)
{
    fieldAfter<QComboBox>("Row")->setCurrentText(rows);
    fieldAfter<QComboBox>("Column")->setCurrentText(columns);
    fieldAfter<QLineEdit>("Row Gap")->setText(rowGap);
    fieldAfter<QLineEdit>("Column Gap")->setText(columnGap);
    window->findChild<QComboBox *>("resolutionList")->setCurrentIndex(resolution);
}

void tst_MainWindow_presets::saveAsKeepsWhatThePanelsShow()
{
    setPanels("2", "3", "10", "20", 3);
    buttonWithText(window.get(), "HDMI2")->click();
    buttonWithText(window.get(), "UA3")->click();
    protocoladapter::getInstance().switchToOutputs(1, {"1", "5"});

    CTitleFrame *bar = window->findChild<CTitleFrame *>();
    inPresetDialog(bar, [](CPresetDialog *dialog) {
        onNextModal([](QWidget *ask) {
            if (auto *input = qobject_cast<QInputDialog *>(ask))
                input->setTextValue("show");
            qobject_cast<QDialog *>(ask)->accept();
        });
        dialog->findChild<QPushButton *>("presetSaveButton")->click();
    });

    PresetStore store;
    store.load();
    QCOMPARE(store.presets().size(), 1);
    const Preset saved = store.presets().first();
    QCOMPARE(saved.name, QStringLiteral("show"));
    QVERIFY(saved.hasWall);
    QCOMPARE(QList<int>({saved.rows, saved.columns, saved.rowGap, saved.columnGap}), QList<int>({2, 3, 10, 20}));
    QCOMPARE(saved.signal, Preset::Signal::Hdmi2);
    QCOMPARE(saved.audio, 3);
    QCOMPARE(saved.resolution, 3);
    QCOMPARE(saved.routes, protocoladapter::getInstance().currentRouteTable());
    QCOMPARE(saved.routes.value(0), 1);
    QCOMPARE(saved.routes.value(4), 1);
    QCOMPARE(saved.routes.value(1), 0);
}

void tst_MainWindow_presets::recallSendsItAndThePanelsShowIt()
{
    setPanels("1", "1", "0", "0", 0);
    // Through the peer before the recall, so that none of it is still on its way then.
    QVERIFY(!trafficOf(peer, [] { protocoladapter::getInstance().switchToOutputs(3, {"1", "5", "9"}); }).isEmpty());

    CTitleFrame *bar = window->findChild<CTitleFrame *>();
    QString told; // what the dialog said after the click
    const QByteArray wire = trafficOf(peer, [bar, &told] {
        inPresetDialog(bar, [&told](CPresetDialog *dialog) {
            dialog->findChild<QPushButton *>("presetRecallButton")->click();
            told = dialog->findChild<QLabel *>("presetMessage")->text();
        });
    });
    QVERIFY2(!wire.isEmpty(), qPrintable(told));
    const QString select = "C5 3A 03 10 00 00 12";
    const QStringList frames{select, "C5 3A 03 10 01 03 16", select, "C5 3A 05 10 02 32 14 0A 66", "C5 3A 03 12 80 03 97",
                             "C5 3A 03 13 00 03 18", "C5 3A 03 12 00 00 14", "C5 3A 0A 12 01 01 00 01 00 00 00 00 00 1E"};
    QCOMPARE(protocoladapter::toHexString(wire), frames.join(' '));

    QCOMPARE(fieldAfter<QComboBox>("Row")->currentText(), QStringLiteral("2"));
    QCOMPARE(fieldAfter<QComboBox>("Column")->currentText(), QStringLiteral("3"));
    QCOMPARE(fieldAfter<QLineEdit>("Row Gap")->text(), QStringLiteral("10"));
    QCOMPARE(fieldAfter<QLineEdit>("Column Gap")->text(), QStringLiteral("20"));
    QCOMPARE(window->findChild<QComboBox *>("resolutionList")->currentIndex(), 3);
}

QTEST_MAIN(tst_MainWindow_presets)
#include "tst_MainWindow_presets.moc"

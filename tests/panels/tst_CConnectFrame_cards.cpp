// The network card table of the connection panel with no link open: managing the card list,
// the dialogs it opens, what it refuses and why, and the card file it leaves behind. Every case
// builds its own panel over its own working directory; nothing here opens a link.
#include "ConnectFrameDriver.h"
#include "ScratchDir.h"
#include "panels/CAliasSetting.h"
#include "panels/OperatorNotice.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Three cards, which init writes as each case's card file, so rows 0, 1 and 2 of a fresh panel
// hold them in this order; the middle card is built without an alias argument.
const QList<IpCardInfo> ThreeCards = {makeCard("192.168.1.168", "6800", "Hall"), makeCard("192.168.1.169", "6801"),
                                      makeCard("192.168.1.170", "6802", "Stage")};

// Builds the rows a test expects to see: address, port and alias for each card, in list order; the
// check column is not part of a row, so checks are compared separately.
QList<QStringList> rowsOf(const QList<IpCardInfo> &cards)
{
    QList<QStringList> rows;
    for (const IpCardInfo &c : cards)
        rows << QStringList{c.ip, c.port, c.alias};
    return rows;
}

} // namespace

// Each private slot is one Qt Test case; QtTest calls init before and cleanup after every case and
// every data row, so each gets a fresh scratch directory, card file, host and panel.
class tst_CConnectFrame_cards : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheCardFile();
    void clickingARowFillsTheAddressEditors();
    void addAppendsAnUncheckedCard();
    void addCancelledChangesNothing();
    void addNeedsOnlyTheAddressAndPort();
    void addTakesATypedPort_data();
    void addTakesATypedPort();
    void doubleClickEditsTheCard_data();
    void doubleClickEditsTheCard();
    void setAliasNamesTheCurrentCard_data();
    void setAliasNamesTheCurrentCard();
    void upAndDownMoveCardsWithTheirCheckMarks();
    void menuEnablesUpAndDownByRow_data();
    void menuEnablesUpAndDownByRow();
    void deleteRemovesTheCurrentCardOnly();
    void fieldsFollowTheCurrentCard();
    void everyChangeReachesTheFileAtOnce_data();
    void everyChangeReachesTheFileAtOnce();
    void allChecksAndSelectsEveryRow();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void damagedCardFileIsKeptAsideAndTold_data();
    void damagedCardFileIsKeptAsideAndTold();
    void cardFileAfterThePanelIsDestroyed();
    void aPanelWithoutParentRunsItsDialogs();

private:
    // Deletes only the panel, so a case can read what it left in the card file while the host and
    // directory stay for cleanup; the driver must not be used afterwards until it is replaced.
    void destroyPanel();
    // Owns the scratch working directory; the panel reads and writes the file "ipmanager" here.
    std::unique_ptr<ScratchDir> dir;
    QWidget *host = nullptr;
    CConnectFrame *panel = nullptr;
    std::unique_ptr<ConnectFrameDriver> ui;
};

// The order matters: the directory must be valid before the card file is written, and the file
// must exist before the panel is built so it loads the three cards; waiting for exposure lets
// later clicks land.
void tst_CConnectFrame_cards::init()
{
    dir = std::make_unique<ScratchDir>();
    QVERIFY(dir->isValid());
    QVERIFY(writeCardFile(*dir, ThreeCards));
    host = new QWidget;
    panel = showConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

// The driver goes first because it holds the panel pointer; the panel is deleted before its host
// so the host does not delete it twice, and is null here if a case already destroyed it; the
// directory goes last, after anything the panel saved on destruction.
void tst_CConnectFrame_cards::cleanup()
{
    ui.reset();
    delete panel;
    panel = nullptr;
    delete host;
    dir.reset();
}

// Setting the pointer to null turns cleanup's delete into a no-op.
void tst_CConnectFrame_cards::destroyPanel()
{
    delete panel;
    panel = nullptr;
}

void tst_CConnectFrame_cards::showsTheCardFile()
{
    QCOMPARE(ui->shownRows(), rowsOf(ThreeCards));
    QCOMPARE(ui->checks(), (QList<bool>{false, false, false}));
    QStringList headers;
    // Four columns: the check column comes first and has a blank header.
    for (int c = 0; c < 4; ++c)
        headers << ui->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"", "IP", "Port", "Alias"}));
    QVERIFY(!ui->table()->verticalHeader()->isVisible());
    // Every named button must exist; the name is passed as the failure message, so a missing one
    // is named.
    for (const char *name : {"Add", "Setting", "All", "Clear", "Get"})
        QVERIFY2(dialogButton(panel, name), name);
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    // Setting and Get need a link.
    QVERIFY(!ui->setting()->isEnabled());
    QVERIFY(!ui->get()->isEnabled());
    QVERIFY(ui->netConnect()->isEnabled());
}

void tst_CConnectFrame_cards::clickingARowFillsTheAddressEditors()
{
    ui->clickRow(2);
    QCOMPARE(ui->ipEdit()->text(), QString("192.168.1.170"));
    QCOMPARE(ui->netPortEdit()->text(), QString("6802"));
}

void tst_CConnectFrame_cards::addAppendsAnUncheckedCard()
{
    // The returned record tells whether the dialog opened and which card it held when it opened;
    // the lambda types the port while the dialog is up.
    const auto seen = acceptNextCardDialog("10.1.2.3", "255.255.0.0", "10.1.0.1", [] { typePort("6800"); });
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    // The dialog starts empty, not from the card edited last nor from the factory's card (an
    // address field without numbers reads "...", a mask or gateway left out empty).
    QCOMPARE(cardFields(seen->card), (QStringList{"...", "", "", "", "", ""}));
    // The new card is appended after the three loaded ones, so it lands on row 3.
    QCOMPARE(ui->rows(), 4);
    QCOMPARE(ui->row(3), (QStringList{"10.1.2.3", "6800", ""}));
    QCOMPARE(ui->checks(), (QList<bool>{false, false, false, false}));
    // The mask and gateway typed into the dialog are kept on the card even though the table shows
    // only address, port and alias; the last two fields stay empty.
    QCOMPARE(cardFields(ui->cardShown(3)), (QStringList{"10.1.2.3", "6800", "255.255.0.0", "10.1.0.1", "", ""}));
}

// Connecting to a card needs its address and port: the mask and gateway may wait for "Setting".
void tst_CConnectFrame_cards::addNeedsOnlyTheAddressAndPort()
{
    const auto seen = acceptNextCardDialog("10.1.2.4", QString(), QString(), [] { typePort("6801"); });
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    QCOMPARE(ui->rows(), 4);
    QCOMPARE(ui->row(3), (QStringList{"10.1.2.4", "6801", ""}));
    QCOMPARE(cardFields(ui->cardShown(3)), (QStringList{"10.1.2.4", "6801", "", "", "", ""}));
    // The file is read while the panel is still alive, so the add must already have been saved; a
    // mask that was left out is saved as an empty subnet.
    const QJsonArray items = QJsonDocument::fromJson(dir->read("ipmanager")).object().value("items").toArray();
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(3).toObject().value("subnet").toString(), QString());
}

// The port of a new card is typed; "OK" keeps the dialog open, saying why, until it is a port.
void tst_CConnectFrame_cards::addTakesATypedPort_data()
{
    // 1 and 65535 are the ends of the accepted range; 0 and 65536 lie just outside it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("another port") << "6900" << true;
    QTest::newRow("lowest") << "1" << true;
    QTest::newRow("highest") << "65535" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("above the highest") << "65536" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters are not taken") << "ab" << false;
}

void tst_CConnectFrame_cards::addTakesATypedPort()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    // Shared pointers because the handler is captured by value and runs inside the modal loop,
    // while its results are read after the click returns.
    auto refusal = std::make_shared<QString>();
    auto stayedOpen = std::make_shared<bool>(false);
    onNextModal([=](QWidget *modal) {
        // The three address editors are taken in child order: address, mask, gateway.
        const QList<CIPEdit *> addresses = modal->findChildren<CIPEdit *>();
        addresses.at(0)->setText("192.168.1.168");
        addresses.at(1)->setText("255.255.255.0");
        addresses.at(2)->setText("192.168.1.1");
        auto *port = modal->findChild<QLineEdit *>("portEdit");
        QVERIFY(port && port->isEnabled());
        // Selecting all and deleting clears whatever port the dialog showed before the typed text
        // goes in.
        port->selectAll();
        QTest::keyClick(port, Qt::Key_Delete);
        QTest::keyClicks(port, typed);
        QTest::mouseClick(dialogButton(modal, "OK"), Qt::LeftButton);
        *stayedOpen = modal->isVisible();
        if (!*stayedOpen)
            return;
        auto *reason = modal->findChild<QLabel *>("reasonLabel");
        if (reason && reason->isVisible())
            *refusal = reason->text();
        // Typing over the selection replaces the refused text, so the dialog is then accepted with
        // 7000.
        port->selectAll();
        QTest::keyClicks(port, "7000"); // corrected, the card goes in
        QTest::mouseClick(dialogButton(modal, "OK"), Qt::LeftButton);
    });
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QCOMPARE(*stayedOpen, !accepted);
    QCOMPARE(*refusal, accepted ? QString() : QString("The port must be a number from 1 to 65535."));
    QCOMPARE(ui->rows(), 4);
    // A refused value never enters the list: the fourth row holds the typed port when it was
    // accepted, otherwise the corrected 7000.
    QCOMPARE(ui->row(3), (QStringList{"192.168.1.168", accepted ? typed : QString("7000"), ""}));

    // A listed card's port can be changed too.
    auto editable = std::make_shared<bool>(false);
    // A second handler checks that the port editor is enabled for a listed card as well, then
    // cancels so nothing changes.
    onNextModal([=](QWidget *modal) {
        *editable = modal->findChild<QLineEdit *>("portEdit")->isEnabled();
        QTest::mouseClick(dialogButton(modal, "Cancel"), Qt::LeftButton);
    });
    ui->doubleClickRow(0);
    QVERIFY(*editable);
}

void tst_CConnectFrame_cards::addCancelledChangesNothing()
{
    const auto seen = cancelNextDialog();
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    QCOMPARE(ui->shownRows(), rowsOf(ThreeCards));
}

void tst_CConnectFrame_cards::doubleClickEditsTheCard_data()
{
    // An empty newPort leaves the port as the dialog shows it; an empty newIp is passed on as it
    // is.
    QTest::addColumn<QString>("newIp");
    QTest::addColumn<QString>("newPort"); // empty: left as shown
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("row0");
    QTest::newRow("unchanged keeps the alias") << QString() << QString() << true
                                               << QStringList{"192.168.1.168", "6800", "Hall"};
    QTest::newRow("new address clears the alias") << "192.168.1.200" << QString() << true
                                                  << QStringList{"192.168.1.200", "6800", ""};
    // Changing only the port also clears the alias, just as a new address does.
    QTest::newRow("new port") << QString() << "6810" << true << QStringList{"192.168.1.168", "6810", ""};
    // The cancelled row offers a new address, but none of it may be applied.
    QTest::newRow("cancelled") << "192.168.1.200" << QString() << false << QStringList{"192.168.1.168", "6800", "Hall"};
}

void tst_CConnectFrame_cards::doubleClickEditsTheCard()
{
    QFETCH(QString, newIp);
    QFETCH(QString, newPort);
    QFETCH(bool, accept);
    // Captures newPort by value so the lambda can outlive this scope inside the dialog helper;
    // with no new port, nothing is typed.
    const auto typed = [newPort] {
        if (!newPort.isEmpty())
            typePort(newPort);
    };
    // The cancelling variant still opens the dialog, so seen->opened holds for both.
    const auto seen = accept ? acceptNextCardDialog(newIp, QString(), QString(), typed) : cancelNextDialog();
    ui->doubleClickRow(0);
    QVERIFY(seen->opened);
    // The dialog opens from the listed card, including its MAC, which the table never shows.
    QCOMPARE(seen->card.ip, QString("192.168.1.168"));
    QCOMPARE(seen->card.mac, QString("00-0A-35-00-00-01"));
    QTEST(ui->row(0), "row0");
    // Only the edited row may change; its neighbour must still match the file.
    QCOMPARE(ui->row(1), rowsOf(ThreeCards).at(1));
}

void tst_CConnectFrame_cards::setAliasNamesTheCurrentCard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("alias");
    QTest::newRow("named") << "Lobby" << "OK" << "Lobby";
    // An alias left empty falls back to the card's address.
    QTest::newRow("left empty gives the address") << "" << "OK" << "192.168.1.170";
    QTest::newRow("cancelled") << "Lobby" << "Cancel" << "Stage";
}

void tst_CConnectFrame_cards::setAliasNamesTheCurrentCard()
{
    QFETCH(QString, typed);
    QFETCH(QString, press);
    // Set Alias acts on the current row, here the "Stage" card.
    ui->makeCurrent(2);
    auto shown = std::make_shared<QStringList>();
    onNextModal([=](QWidget *modal) {
        QVERIFY(qobject_cast<CAliasSetting *>(modal));
        QCOMPARE(modal->windowTitle(), QString("IP Card Alias"));
        const QList<QLineEdit *> fields = modal->findChildren<QLineEdit *>();
        *shown = QStringList{fields.at(0)->text(), fields.at(1)->text()};
        // Clearing first so the typed text replaces "Stage" rather than adding to it.
        fields.at(1)->clear();
        QTest::keyClicks(fields.at(1), typed);
        QTest::mouseClick(dialogButton(modal, press), Qt::LeftButton);
    });
    ui->menuAction("Set Alias")->trigger();
    QCOMPARE(*shown, (QStringList{"192.168.1.170", "Stage"}));
    QTEST(ui->row(2).at(2), "alias");
    // Naming a card leaves its address and port untouched.
    QCOMPARE(ui->row(2).mid(0, 2), (QStringList{"192.168.1.170", "6802"}));
}

// A check mark belongs to its card, and the moved card stays the current one.
void tst_CConnectFrame_cards::upAndDownMoveCardsWithTheirCheckMarks()
{
    // Trace: check card 0, then move it down; the order becomes 1,0,2 with checks
    // false,true,false, and row 1 stays current.
    ui->clickCheck(0);
    QCOMPARE(ui->checks(), (QList<bool>{true, false, false}));
    ui->makeCurrent(0);
    ui->menuAction("Down")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(1), ThreeCards.at(0), ThreeCards.at(2)}));
    QCOMPARE(ui->checks(), (QList<bool>{false, true, false}));
    QCOMPARE(ui->table()->currentIndex().row(), 1);
    // All six fields move with the card.
    QCOMPARE(cardFields(ui->cardShown(1)).mid(0, 5), cardFields(ThreeCards.at(0)).mid(0, 5));

    // Moving row 1 (card 0) down again gives 1,2,0 with the check on the last row.
    ui->makeCurrent(1);
    ui->menuAction("Down")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(1), ThreeCards.at(2), ThreeCards.at(0)}));
    QCOMPARE(ui->checks(), (QList<bool>{false, false, true}));

    // Checking row 0 (card 1) and moving row 1 (card 2) up gives 2,1,0 with checks false,true,true
    // and row 0 current.
    ui->clickCheck(0);
    ui->makeCurrent(1);
    ui->menuAction("Up")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(2), ThreeCards.at(1), ThreeCards.at(0)}));
    QCOMPARE(ui->checks(), (QList<bool>{false, true, true}));
    QCOMPARE(ui->table()->currentIndex().row(), 0);
}

void tst_CConnectFrame_cards::menuEnablesUpAndDownByRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::newRow("first") << 0 << false << true;
    QTest::newRow("middle") << 1 << true << true;
    QTest::newRow("last") << 2 << true << false;
}

void tst_CConnectFrame_cards::menuEnablesUpAndDownByRow()
{
    QFETCH(int, row);
    bool up = false, down = false;
    // Opens the context menu at the middle of the row's column 2 and reports whether Up and Down
    // are enabled; the return value says whether a menu appeared.
    QVERIFY(ui->contextMenuAt(ui->cellCentre(row, 2), &up, &down));
    QTEST(up, "up");
    QTEST(down, "down");

    // Below the last row there is no card and no menu.
    const QRect last = ui->table()->visualRect(ui->model()->index(2, 1));
    // A point 30 pixels below the last row's rectangle hits no card.
    QVERIFY(!ui->contextMenuAt(QPoint(last.center().x(), last.bottom() + 30), &up, &down));
}

void tst_CConnectFrame_cards::deleteRemovesTheCurrentCardOnly()
{
    // Rows 0 and 2 are checked but row 1 is current: Delete removes the current card only, and
    // both check marks stay with their cards.
    ui->clickCheck(0);
    ui->clickCheck(2);
    ui->makeCurrent(1);
    answerNextConfirmation(true);
    ui->menuAction("Delete")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(0), ThreeCards.at(2)}));
    QCOMPARE(ui->checks(), (QList<bool>{true, true}));

    // The remaining checked card is deleted through the current row, leaving card 2, still
    // checked.
    ui->makeCurrent(0);
    answerNextConfirmation(true);
    ui->menuAction("Delete")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(2)}));
    QCOMPARE(ui->checks(), (QList<bool>{true}));
    // After the panel is gone, the file holds exactly the one card that is left.
    destroyPanel();
    QCOMPARE(QJsonDocument::fromJson(dir->read("ipmanager")).object().value("items").toArray(),
             QJsonArray{cardJson(ThreeCards.at(2))});
}

// Clicked, moved to with the keyboard, or left current after a delete: the IP and Port fields
// show the current card.
void tst_CConnectFrame_cards::fieldsFollowTheCurrentCard()
{
    ui->clickRow(0);
    ui->table()->setFocus();
    // Key_Down moves the current row from 0 to 1, so the fields show the card at 192.168.1.169.
    QTest::keyClick(ui->table(), Qt::Key_Down);
    QCOMPARE(ui->ipEdit()->text(), QString("192.168.1.169"));
    QCOMPARE(ui->netPortEdit()->text(), QString("6801"));
    answerNextConfirmation(true);
    ui->menuAction("Delete")->trigger();
    // After deleting row 1, the current row may be row 0 (card 0) or row 1, which now holds card
    // 2; either way the fields must show that card.
    const IpCardInfo current = ThreeCards.at(ui->table()->currentIndex().row() == 0 ? 0 : 2);
    QCOMPARE(ui->ipEdit()->text(), current.ip);
    QCOMPARE(ui->netPortEdit()->text(), current.port);
}

void tst_CConnectFrame_cards::everyChangeReachesTheFileAtOnce_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("after"); // address:port of each card on disk, in order
    // Add appends the 6900 card, Delete removes current row 1, Down swaps rows 1 and 2, and Clear
    // empties the list.
    QTest::newRow("Add") << "Add" << QStringList{"192.168.1.168:6800", "192.168.1.169:6801", "192.168.1.170:6802", "10.1.2.3:6900"};
    QTest::newRow("Delete") << "Delete" << QStringList{"192.168.1.168:6800", "192.168.1.170:6802"};
    QTest::newRow("Down") << "Down" << QStringList{"192.168.1.168:6800", "192.168.1.170:6802", "192.168.1.169:6801"};
    QTest::newRow("Clear") << "Clear" << QStringList{};
}

// What the list holds is on disk before the panel closes, so a killed program loses nothing.
void tst_CConnectFrame_cards::everyChangeReachesTheFileAtOnce()
{
    QFETCH(QString, change);
    QFETCH(QStringList, after);
    // Row 1 is made current for Delete and Down; Add and Clear do not depend on it.
    ui->makeCurrent(1);
    if (change == "Add") {
        acceptNextCardDialog("10.1.2.3", "255.255.0.0", "10.1.0.1", [] { typePort("6900"); });
        QTest::mouseClick(ui->add(), Qt::LeftButton);
    } else if (change == "Clear") {
        answerNextConfirmation(true);
        QTest::mouseClick(ui->clear(), Qt::LeftButton);
    } else {
        if (change == "Delete")
            answerNextConfirmation(true);
        ui->menuAction(change)->trigger();
    }
    QStringList onDisk;
    // The file is read with the panel still alive, so the change must already be saved.
    for (const QJsonValue card : QJsonDocument::fromJson(dir->read("ipmanager")).object().value("items").toArray())
        onDisk << card.toObject().value("ip").toString() + ":" + card.toObject().value("port").toString();
    QCOMPARE(onDisk, after);
}

void tst_CConnectFrame_cards::allChecksAndSelectsEveryRow()
{
    // Checking one row first shows that All ticks the unchecked rows as well, without unticking
    // any.
    ui->clickCheck(1);
    QTest::mouseClick(ui->all(), Qt::LeftButton);
    QCOMPARE(ui->checks(), (QList<bool>{true, true, true}));
    QCOMPARE(ui->table()->selectionModel()->selectedRows().size(), 3);
    QCOMPARE(ui->shownRows(), rowsOf(ThreeCards));
}

void tst_CConnectFrame_cards::clearAsksFirst_data()
{
    QTest::addColumn<bool>("goAhead");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<QByteArray>("file");
    // A cleared list is saved as exactly this compact text; a cancelled Clear leaves the compact
    // form of the three cards, byte for byte.
    QTest::newRow("cleared") << true << 0 << QByteArray(R"({"items":[]})");
    QTest::newRow("cancelled") << false << 3 << QJsonDocument(QJsonObject{{"items", QJsonArray{cardJson(ThreeCards.at(0)), cardJson(ThreeCards.at(1)), cardJson(ThreeCards.at(2))}}}).toJson(QJsonDocument::Compact);
}

void tst_CConnectFrame_cards::clearAsksFirst()
{
    QFETCH(bool, goAhead);
    // One check mark, so a cancelled Clear can be seen to keep it.
    ui->clickCheck(1);
    const auto asked = answerNextConfirmation(goAhead);
    QTest::mouseClick(ui->clear(), Qt::LeftButton);
    QVERIFY(asked->opened);
    // The question must mention how many cards would go, here 3.
    QVERIFY2(asked->question.contains("3"), qPrintable(asked->question));
    QCOMPARE(asked->goAheadText, QString("Clear"));
    QTEST(ui->rows(), "rowsLeft");
    // Clearing removes rows only; all four columns remain.
    QCOMPARE(ui->model()->columnCount(), 4);
    if (!goAhead)
        QCOMPARE(ui->checks(), (QList<bool>{false, true, false}));
    destroyPanel();
    QTEST(dir->read("ipmanager"), "file");
}

// Without a link nothing can reach the device: every action that would need it, or needs a card
// that is not there, says why and changes nothing.
void tst_CConnectFrame_cards::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("current"); // a current card (row 1)
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Reset, no card") << "Reset" << false << false << "Reset: pick a card in the list first.";
    QTest::newRow("Reset, no link") << "Reset" << true << false << "Reset: no link to the device is open.";
    QTest::newRow("Setting, no link") << "Setting" << true << false << "Setting: no link to the device is open.";
    QTest::newRow("Delete, no card") << "Delete" << false << false << "Delete: pick a card in the list first.";
    QTest::newRow("Set Alias, no card") << "Set Alias" << false << false << "Set Alias: pick a card in the list first.";
    QTest::newRow("Up, no card") << "Up" << false << false << "Up: pick a card in the list first.";
    QTest::newRow("Down, no card") << "Down" << false << false << "Down: pick a card in the list first.";
    QTest::newRow("Clear, empty list") << "Clear" << false << true << "Clear: the list is already empty.";
}

void tst_CConnectFrame_cards::refusalsSayWhy()
{
    QFETCH(QString, action);
    QFETCH(bool, current);
    QFETCH(bool, emptyList);
    // Precondition: a fresh panel has no current row, so the "no card" rows need no extra step.
    QVERIFY(!ui->table()->currentIndex().isValid());
    // For the empty-list row, a confirmed Clear empties the list first, so the second Clear is the
    // one refused.
    if (emptyList) {
        answerNextConfirmation(true);
        QTest::mouseClick(ui->clear(), Qt::LeftButton);
        QCOMPARE(ui->rows(), 0);
    }
    if (current)
        ui->makeCurrent(1);
    // The spies check that exactly one refusal notice is given, that nothing is sent to the
    // adapter, and that no dialog is opened.
    QSignalSpy said(&OperatorNotice::instance(), &OperatorNotice::refused);
    QSignalSpy sent(&protocoladapter::getInstance(), &protocoladapter::sendData);
    ModalCounter dialogs;
    if (action == "Clear")
        QTest::mouseClick(ui->clear(), Qt::LeftButton);
    else
        ui->menuAction(action)->trigger();
    QCOMPARE(dialogs.count, 0);
    QCOMPARE(said.size(), 1);
    QTEST(said.at(0).at(0).toString(), "reason");
    QCOMPARE(sent.size(), 0);
    // With the list already emptied, the file no longer holds the three cards, so the remaining
    // checks do not apply.
    if (emptyList)
        return;
    QCOMPARE(ui->shownRows(), rowsOf(ThreeCards));
    destroyPanel();
    // After destruction, the file still holds the three cards field for field.
    const QJsonArray saved = QJsonDocument::fromJson(dir->read("ipmanager")).object().value("items").toArray();
    QCOMPARE(saved.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(saved.at(i).toObject(), cardJson(ThreeCards.at(i)));
}

// A card file the program cannot use is renamed aside, unchanged, and the operator is told where
// it went; the panel starts with an empty list and saves a new file beside it.
void tst_CConnectFrame_cards::damagedCardFileIsKeptAsideAndTold_data()
{
    QTest::addColumn<QByteArray>("content");
    // Three ways to be unusable: JSON cut off, text that is not JSON, and "items" that is not an
    // array.
    QTest::newRow("cut short") << QByteArray(R"({"items":[{"ip":"10.0.0.2","port":"68)");
    QTest::newRow("not json") << QByteArray("ip=10.0.0.2\nport=6800\n");
    QTest::newRow("items no array") << QByteArray(R"({"items":{"ip":"10.0.0.2"}})");
}

void tst_CConnectFrame_cards::damagedCardFileIsKeptAsideAndTold()
{
    QFETCH(QByteArray, content);
    // The first panel is destroyed before the damaged content is written, so nothing it saves can
    // replace that content; the new panel is the one that reads it.
    destroyPanel();
    QVERIFY(dir->write("ipmanager", content));
    // The spy is in place before the panel is built; the notice may come during construction or
    // later, which is why the check below waits for it.
    QSignalSpy said(&OperatorNotice::instance(), &OperatorNotice::refused);
    panel = new CConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    QCOMPARE(ui->rows(), 0);

    // Exactly one file kept aside, named "ipmanager.damaged-" followed by eight digits, a dash and
    // six digits.
    const QStringList aside = QDir(dir->path()).entryList({"ipmanager.damaged-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY2(QRegularExpression("^ipmanager\\.damaged-\\d{8}-\\d{6}$").match(aside.at(0)).hasMatch(),
             qPrintable(aside.at(0)));
    QCOMPARE(dir->read(aside.at(0)), content);
    // The damaged file was moved, not copied: no "ipmanager" exists until something is saved.
    QVERIFY(!QFile::exists(dir->filePath("ipmanager")));
    QTRY_COMPARE(said.size(), 1);
    const QString told = said.at(0).at(0).toString();
    QVERIFY2(told.contains(aside.at(0)), qPrintable(told));

    // Adding a card writes a new file beside the one kept aside, which must stay byte for byte as
    // it was.
    const auto seen = acceptNextNewCard("10.0.0.7");
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    destroyPanel();
    QCOMPARE(dir->read(aside.at(0)), content);
    const QJsonArray saved = QJsonDocument::fromJson(dir->read("ipmanager")).object().value("items").toArray();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).toObject().value("ip").toString(), QString("10.0.0.7"));
}

void tst_CConnectFrame_cards::cardFileAfterThePanelIsDestroyed()
{
    destroyPanel();
    // The file has an extra top-level key, a numeric port, and spaces and newlines.
    const QJsonObject extra{{"owner", "lab"}, {"version", 2}};
    QVERIFY(dir->write("ipmanager", R"({"extra": {"owner": "lab", "version": 2},
        "items": [ {"ip": "192.168.1.168", "port": 6800, "subnet": "255.255.255.0",
                    "gateway": "192.168.1.1", "mac": "", "alias": "Hall"} ] })"));
    panel = new CConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    // A numeric port is not read as text: the row shows an empty port.
    QCOMPARE(ui->row(0), (QStringList{"192.168.1.168", "", "Hall"}));
    const auto seen = acceptNextNewCard("10.0.0.7");
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    destroyPanel();

    const QByteArray saved = dir->read("ipmanager");
    // The panel saves compact JSON: no newlines and no spaces.
    QVERIFY(!saved.contains('\n'));
    QVERIFY(!saved.contains(' '));
    const QJsonObject top = QJsonDocument::fromJson(saved).object();
    // The unknown top-level key survives the save unchanged.
    QCOMPARE(top.value("extra").toObject(), extra);
    // Expected items: the loaded card with an empty port and an empty MAC, then the added card
    // with only its address set.
    IpCardInfo loaded = makeCard("192.168.1.168", "", "Hall");
    loaded.mac = "";
    IpCardInfo added;
    added.ip = "10.0.0.7";
    QCOMPARE(top.value("items").toArray(), (QJsonArray{cardJson(loaded), cardJson(added)}));
    // The port is saved as an empty string, not as the number it was read as.
    QCOMPARE(top.value("items").toArray().at(0).toObject().value("port"), QJsonValue(QString()));
}

void tst_CConnectFrame_cards::aPanelWithoutParentRunsItsDialogs()
{
    // The shared panel is destroyed first; this one has no parent and is destroyed when the
    // function returns.
    destroyPanel();
    CConnectFrame standalone;
    ConnectFrameDriver d(&standalone);
    const auto seen = acceptNextNewCard("10.0.0.8");
    QTest::mouseClick(d.add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    // The new card follows the three that init wrote, so it lands on row 3.
    QCOMPARE(d.row(3), (QStringList{"10.0.0.8", "6800", ""}));
}

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_CConnectFrame_cards)
#include "tst_CConnectFrame_cards.moc"

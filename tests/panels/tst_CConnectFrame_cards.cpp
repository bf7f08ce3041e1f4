// The network card table of the connection panel with no link open: managing the card list,
// the dialogs it opens, and the card file it leaves behind. Every case builds its own panel over
// its own working directory; nothing here opens a link.
#include "ConnectFrameDriver.h"
#include "ScratchDir.h"
#include "panels/CAliasSetting.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QList<IpCardInfo> ThreeCards = {makeCard("192.168.1.168", "6800", "Hall"), makeCard("192.168.1.169", "6801"),
                                      makeCard("192.168.1.170", "6802", "Stage")};

QList<QStringList> rowsOf(const QList<IpCardInfo> &cards)
{
    QList<QStringList> rows;
    for (const IpCardInfo &c : cards)
        rows << QStringList{c.ip, c.port, c.alias};
    return rows;
}

} // namespace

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
    void doubleClickEditsTheCard_data();
    void doubleClickEditsTheCard();
    void setAliasNamesTheCurrentCard_data();
    void setAliasNamesTheCurrentCard();
    void upAndDownMoveCardsButNotCheckMarks();
    void menuEnablesUpAndDownByRow_data();
    void menuEnablesUpAndDownByRow();
    void deleteRemovesTheCurrentCardAndEveryMark();
    void resetReplacesTheCurrentCard();
    void allChecksAndSelectsEveryRow();
    void clearLeavesAnEmptyCardFile();
    void actionsWithoutACurrentCardDoNothing_data();
    void actionsWithoutACurrentCardDoNothing();
    void settingWithNoCardsDoesNothing();
    void cardFileAfterThePanelIsDestroyed();
    void aPanelWithoutParentRunsItsDialogs();

private:
    void destroyPanel();
    std::unique_ptr<ScratchDir> dir;
    QWidget *host = nullptr;
    CConnectFrame *panel = nullptr;
    std::unique_ptr<ConnectFrameDriver> ui;
};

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

void tst_CConnectFrame_cards::cleanup()
{
    ui.reset();
    delete panel;
    panel = nullptr;
    delete host;
    dir.reset();
}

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
    for (int c = 0; c < 4; ++c)
        headers << ui->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"", "IP", "Port", "Alias"}));
    QVERIFY(!ui->table()->verticalHeader()->isVisible());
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
    const auto seen = acceptNextCardDialog("10.1.2.3", "255.255.0.0", "10.1.0.1");
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    // The dialog starts from a new card's defaults.
    QCOMPARE(cardFields(seen->card), (QStringList{"192.168.1.168", "6800", "255.255.255.0", "192.168.1.1", "", ""}));
    QCOMPARE(ui->rows(), 4);
    QCOMPARE(ui->row(3), (QStringList{"10.1.2.3", "6800", ""}));
    QCOMPARE(ui->checks(), (QList<bool>{false, false, false, false}));
    QCOMPARE(cardFields(ui->cardShown(3)), (QStringList{"10.1.2.3", "6800", "255.255.0.0", "10.1.0.1", "", ""}));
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
    QTest::addColumn<QString>("newIp");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("row0");
    QTest::newRow("unchanged keeps the alias") << QString() << true << QStringList{"192.168.1.168", "6800", "Hall"};
    QTest::newRow("new address clears the alias") << "192.168.1.200" << true
                                                  << QStringList{"192.168.1.200", "6800", ""};
    QTest::newRow("cancelled") << "192.168.1.200" << false << QStringList{"192.168.1.168", "6800", "Hall"};
}

void tst_CConnectFrame_cards::doubleClickEditsTheCard()
{
    QFETCH(QString, newIp);
    QFETCH(bool, accept);
    const auto seen = accept ? acceptNextCardDialog(newIp) : cancelNextDialog();
    ui->doubleClickRow(0);
    QVERIFY(seen->opened);
    QCOMPARE(seen->card.ip, QString("192.168.1.168"));
    QCOMPARE(seen->card.mac, QString("00-0A-35-00-00-01"));
    QTEST(ui->row(0), "row0");
    QCOMPARE(ui->row(1), rowsOf(ThreeCards).at(1));
}

void tst_CConnectFrame_cards::setAliasNamesTheCurrentCard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("alias");
    QTest::newRow("named") << "Lobby" << "Ok" << "Lobby";
    QTest::newRow("left empty gives the address") << "" << "Ok" << "192.168.1.170";
    QTest::newRow("cancelled") << "Lobby" << "Cancel" << "Stage";
}

void tst_CConnectFrame_cards::setAliasNamesTheCurrentCard()
{
    QFETCH(QString, typed);
    QFETCH(QString, press);
    ui->makeCurrent(2);
    auto shown = std::make_shared<QStringList>();
    onNextModal([=](QWidget *modal) {
        QVERIFY(qobject_cast<CAliasSetting *>(modal));
        QCOMPARE(modal->windowTitle(), QString("IP Card Alias"));
        const QList<QLineEdit *> fields = modal->findChildren<QLineEdit *>();
        *shown = QStringList{fields.at(0)->text(), fields.at(1)->text()};
        fields.at(1)->clear();
        QTest::keyClicks(fields.at(1), typed);
        QTest::mouseClick(dialogButton(modal, press), Qt::LeftButton);
    });
    ui->menuAction("Set Alias")->trigger();
    QCOMPARE(*shown, (QStringList{"192.168.1.170", "Stage"}));
    QTEST(ui->row(2).at(2), "alias");
    QCOMPARE(ui->row(2).mid(0, 2), (QStringList{"192.168.1.170", "6802"}));
}

void tst_CConnectFrame_cards::upAndDownMoveCardsButNotCheckMarks()
{
    ui->clickCheck(0);
    QCOMPARE(ui->checks(), (QList<bool>{true, false, false}));
    ui->makeCurrent(0);
    ui->menuAction("Down")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(1), ThreeCards.at(0), ThreeCards.at(2)}));
    QCOMPARE(ui->checks(), (QList<bool>{true, false, false}));
    // All six fields move with the card.
    QCOMPARE(cardFields(ui->cardShown(1)).mid(0, 5), cardFields(ThreeCards.at(0)).mid(0, 5));

    ui->makeCurrent(2);
    ui->menuAction("Up")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(1), ThreeCards.at(2), ThreeCards.at(0)}));
    QCOMPARE(ui->checks(), (QList<bool>{true, false, false}));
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
    QVERIFY(ui->contextMenuAt(ui->cellCentre(row, 2), &up, &down));
    QTEST(up, "up");
    QTEST(down, "down");

    // Below the last row there is no card and no menu.
    const QRect last = ui->table()->visualRect(ui->model()->index(2, 1));
    QVERIFY(!ui->contextMenuAt(QPoint(last.center().x(), last.bottom() + 30), &up, &down));
}

void tst_CConnectFrame_cards::deleteRemovesTheCurrentCardAndEveryMark()
{
    ui->clickCheck(0);
    ui->clickCheck(2);
    ui->makeCurrent(1);
    ui->menuAction("Delete")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(0), ThreeCards.at(2)}));
    QCOMPARE(ui->checks(), (QList<bool>{false, false}));
}

void tst_CConnectFrame_cards::resetReplacesTheCurrentCard()
{
    ui->makeCurrent(2);
    ui->menuAction("Reset")->trigger();
    QCOMPARE(ui->shownRows(), rowsOf({ThreeCards.at(0), ThreeCards.at(1), IpCardInfo()}));
    QCOMPARE(cardFields(ui->cardShown(2)), cardFields(IpCardInfo()).mid(0, 5) << QString());
}

void tst_CConnectFrame_cards::allChecksAndSelectsEveryRow()
{
    ui->clickCheck(1);
    QTest::mouseClick(ui->all(), Qt::LeftButton);
    QCOMPARE(ui->checks(), (QList<bool>{true, true, true}));
    QCOMPARE(ui->table()->selectionModel()->selectedRows().size(), 3);
    QCOMPARE(ui->shownRows(), rowsOf(ThreeCards));
}

void tst_CConnectFrame_cards::clearLeavesAnEmptyCardFile()
{
    QTest::mouseClick(ui->clear(), Qt::LeftButton);
    QCOMPARE(ui->rows(), 0);
    QCOMPARE(ui->model()->columnCount(), 4);
    destroyPanel();
    QCOMPARE(dir->read("ipmanager"), QByteArray(R"({"items":[]})"));
}

void tst_CConnectFrame_cards::actionsWithoutACurrentCardDoNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Reset") << "Reset";
    QTest::newRow("Set Alias") << "Set Alias";
    QTest::newRow("Up") << "Up";
    QTest::newRow("Down") << "Down";
}

void tst_CConnectFrame_cards::actionsWithoutACurrentCardDoNothing()
{
    QFETCH(QString, action);
    QVERIFY(!ui->table()->currentIndex().isValid());
    ModalCounter dialogs;
    ui->menuAction(action)->trigger();
    QCOMPARE(dialogs.count, 0);
    QCOMPARE(ui->shownRows(), rowsOf(ThreeCards));
    destroyPanel();
    const QJsonArray saved = QJsonDocument::fromJson(dir->read("ipmanager")).object().value("items").toArray();
    QCOMPARE(saved.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(saved.at(i).toObject(), cardJson(ThreeCards.at(i)));
}

void tst_CConnectFrame_cards::settingWithNoCardsDoesNothing()
{
    QTest::mouseClick(ui->clear(), Qt::LeftButton);
    ModalCounter dialogs;
    ui->menuAction("Setting")->trigger();
    QCOMPARE(dialogs.count, 0);
    QCOMPARE(ui->rows(), 0);
}

void tst_CConnectFrame_cards::cardFileAfterThePanelIsDestroyed()
{
    destroyPanel();
    const QJsonObject extra{{"owner", "lab"}, {"version", 2}};
    QVERIFY(dir->write("ipmanager", R"({"extra": {"owner": "lab", "version": 2},
        "items": [ {"ip": "192.168.1.168", "port": 6800, "subnet": "255.255.255.0",
                    "gateway": "192.168.1.1", "mac": "", "alias": "Hall"} ] })"));
    panel = new CConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    QCOMPARE(ui->row(0), (QStringList{"192.168.1.168", "", "Hall"}));
    const auto seen = acceptNextCardDialog("10.0.0.7");
    QTest::mouseClick(ui->add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    destroyPanel();

    const QByteArray saved = dir->read("ipmanager");
    QVERIFY(!saved.contains('\n'));
    QVERIFY(!saved.contains(' '));
    const QJsonObject top = QJsonDocument::fromJson(saved).object();
    QCOMPARE(top.value("extra").toObject(), extra);
    IpCardInfo loaded = makeCard("192.168.1.168", "", "Hall");
    loaded.mac = "";
    IpCardInfo added;
    added.ip = "10.0.0.7";
    QCOMPARE(top.value("items").toArray(), (QJsonArray{cardJson(loaded), cardJson(added)}));
    QCOMPARE(top.value("items").toArray().at(0).toObject().value("port"), QJsonValue(QString()));
}

void tst_CConnectFrame_cards::aPanelWithoutParentRunsItsDialogs()
{
    destroyPanel();
    CConnectFrame standalone;
    ConnectFrameDriver d(&standalone);
    const auto seen = acceptNextCardDialog("10.0.0.8");
    QTest::mouseClick(d.add(), Qt::LeftButton);
    QVERIFY(seen->opened);
    QCOMPARE(d.row(3), (QStringList{"10.0.0.8", "6800", ""}));
}

QTEST_MAIN(tst_CConnectFrame_cards)
#include "tst_CConnectFrame_cards.moc"

#include "CConnectFrame.h"

#include "CAliasSetting.h"
#include "CConfigIPDlg.h"
#include "ConfirmDialog.h"
#include "IpCardStore.h"
#include "LinkIndicator.h"
#include "LinkText.h"
#include "OperatorNotice.h"
#include "SerialPortList.h"
#include "protocol/NetCardReply.h"
#include "protocol/protocoladapter.h"
#include "settings/LogCategory.h"
#include "settings/Preset.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "widgets/CIPEdit.h"
#include "widgets/CheckBoxDelegate.h"
#include "widgets/ElidingComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>


namespace {

// What "Add" starts from: nothing filled in, not even the factory card's values.
IpCardInfo blankCard()
{
    IpCardInfo card;
    card.ip.clear();
    card.port.clear();
    card.subnet.clear();
    card.gateway.clear();
    return card;
}

constexpr int FrameMargin = 10;
constexpr int SerialStretch = 1;
constexpr int NetStretch = 4;
constexpr int ResolutionStretch = 1;
constexpr int LinkRowStretch = 0;
constexpr int LabelSpacing = 10;
constexpr int RowStretch = 10;
constexpr int ResolutionListStretch = 2;
constexpr int ResolutionButtonStretch = 1;
constexpr int IpLabelMaxWidth = 40;
constexpr int IpEditWidth = 120;
constexpr int RowHeight = 21;

enum CardColumn { CheckColumn = 0, IpColumn = 1, PortColumn = 2, AliasColumn = 3, CardColumnCount = 4 };
constexpr int ColumnWidths[CardColumnCount] = {20, 90, 40, 90};

// Device names are never translated.
const QStringList &resolutionNames()
{
    return Preset::resolutionNames();
}

const QStringList &baudRates()
{
    static const QStringList rates = {QStringLiteral("9600"), QStringLiteral("115200")};
    return rates;
}

protocoladapter &adapter()
{
    return protocoladapter::getInstance();
}

void refuse(const QString &text)
{
    OperatorNotice::instance().refuse(text);
}

QComboBox *withListView(QComboBox *list)
{
    list->setView(new QListView(list));
    return list;
}

// A text that is not in the list leaves the current entry (the first one) selected.
void selectText(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    if (index >= 0)
        list->setCurrentIndex(index);
}

} // namespace

CConnectFrame::CConnectFrame(QWidget *parent)
    : QFrame(parent)
{
    buildSerialGroup();
    buildNetGroup();
    buildResolutionGroup();
    buildLinkRow();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(FrameMargin, FrameMargin, FrameMargin, FrameMargin);
    layout->addWidget(serialGroup, SerialStretch);
    layout->addWidget(linkRow, LinkRowStretch);
    layout->addWidget(netGroup, NetStretch);
    layout->addWidget(resolutionGroup, ResolutionStretch);

    setUpCardTable();
    clearCards();
    cardStore.reset(new IpCardStore);
    cards = cardStore->items();
    refreshTable();
    tellCardFileState();

    fillPortList();
    fillBaudList();
    connectControls();
    retranslateUi();
}

// The port and baud shown now are the ones offered at the next start; the card file follows.
CConnectFrame::~CConnectFrame()
{
    SettingsSnapshot &settings = settingsSnapshot();
    settings.port = ports->portToSave();
    SettingsStore::setPort(settings.port);
    settings.baud = baudList->currentText();
    SettingsStore::setBaud(settings.baud);
    cardStore->setItems(cards);
    cardStore.reset();

    // Without a parent widget the dialogs have no owner but this panel.
    if (configDialog && !configDialog->parent())
        delete configDialog;
    if (aliasDialog && !aliasDialog->parent())
        delete aliasDialog;
}

void CConnectFrame::buildSerialGroup()
{
    serialGroup = new QGroupBox(this);
    portLabel = new QLabel(serialGroup);
    portList = withListView(new ElidingComboBox(serialGroup)); // device paths can be long
    portList->setObjectName(QStringLiteral("portList"));
    ports = new SerialPortList(portList, this);
    baudLabel = new QLabel(serialGroup);
    baudList = withListView(new QComboBox(serialGroup));
    baudList->setObjectName(QStringLiteral("baudList"));
    serialConnectButton = new QPushButton(serialGroup);
    serialConnectButton->setObjectName(QStringLiteral("serialConnectButton"));

    auto *row = new QHBoxLayout(serialGroup);
    row->addWidget(portLabel);
    row->addSpacing(LabelSpacing);
    row->addWidget(portList);
    row->addStretch(RowStretch);
    row->addWidget(baudLabel);
    row->addSpacing(LabelSpacing);
    row->addWidget(baudList);
    row->addStretch(RowStretch);
    row->addWidget(serialConnectButton);
}

// Where each link stands, and whether a lost one is opened again by itself.
void CConnectFrame::buildLinkRow()
{
    linkRow = new QWidget(this);
    linkIndicator = new LinkIndicator(linkRow);
    linkIndicator->setObjectName(QStringLiteral("linkIndicator"));
    reconnectBox = new QCheckBox(linkRow);
    reconnectBox->setObjectName(QStringLiteral("reconnectBox"));
    auto *row = new QHBoxLayout(linkRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(linkIndicator, 1);
    row->addWidget(reconnectBox);

    const bool reconnect = SettingsStore::getAutoReconnect();
    reconnectBox->setChecked(reconnect);
    adapter().setAutoReconnect(reconnect);
    for (LinkKind kind : {LinkKind::Serial, LinkKind::Net})
        linkIndicator->setStatus(adapter().linkStatus(kind));
    linkIndicator->setCommandLink(adapter().commandLink());
}

void CConnectFrame::buildNetGroup()
{
    netGroup = new QGroupBox(this);
    cardTable = new QTableView(netGroup);
    cardTable->setObjectName(QStringLiteral("cardTable"));
    cardModel = new QStandardItemModel(0, CardColumnCount, cardTable);
    ipLabel = new QLabel(netGroup);
    ipLabel->setMaximumWidth(IpLabelMaxWidth);
    ipEdit = new CIPEdit(netGroup);
    ipEdit->setObjectName(QStringLiteral("ipEdit"));
    ipEdit->setFixedWidth(IpEditWidth);
    netPortLabel = new QLabel(netGroup);
    netPortEdit = new QLineEdit(netGroup);
    netPortEdit->setObjectName(QStringLiteral("netPortEdit"));
    const auto button = [this](const char *name) {
        auto *b = new QPushButton(netGroup);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    netConnectButton = button("netConnectButton");
    getButton = button("getButton");
    addButton = button("addButton");
    settingButton = button("settingButton");
    allButton = button("allButton");
    clearButton = button("clearButton");
    settingButton->setEnabled(false);
    getButton->setEnabled(false);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {addButton, netConnectButton, settingButton, allButton, clearButton})
        buttons->addWidget(b);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(cardTable);
    tableRow->addLayout(buttons);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(ipLabel);
    addressRow->addWidget(ipEdit);
    addressRow->addWidget(netPortLabel);
    addressRow->addWidget(netPortEdit);
    addressRow->addWidget(getButton);
    auto *layout = new QVBoxLayout(netGroup);
    layout->addLayout(tableRow);
    layout->addLayout(addressRow);
}

void CConnectFrame::buildResolutionGroup()
{
    resolutionGroup = new QGroupBox(this);
    resolutionList = new QComboBox(resolutionGroup);
    resolutionList->setObjectName(QStringLiteral("resolutionList"));
    resolutionList->addItems(resolutionNames());
    resolutionButton = new QPushButton(resolutionGroup);
    resolutionButton->setObjectName(QStringLiteral("resolutionButton"));
    auto *row = new QHBoxLayout(resolutionGroup);
    row->addWidget(resolutionList, ResolutionListStretch);
    row->addWidget(resolutionButton, ResolutionButtonStretch);
}

void CConnectFrame::setUpCardTable()
{
    cardTable->setModel(cardModel); // the header texts come with the others in retranslateUi
    for (int column = 0; column < CardColumnCount; ++column)
        cardTable->setColumnWidth(column, ColumnWidths[column]);
    cardTable->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cardTable->verticalHeader()->hide();
    cardTable->verticalHeader()->setDefaultSectionSize(RowHeight);
    cardTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    cardTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cardTable->setContextMenuPolicy(Qt::CustomContextMenu);
    cardTable->setItemDelegate(new CheckBoxDelegate(cardTable));

    cardMenu = new QMenu(cardTable);
    settingAction = cardMenu->addAction(QString());
    resetAction = cardMenu->addAction(QString());
    deleteAction = cardMenu->addAction(QString());
    aliasAction = cardMenu->addAction(QString());
    upAction = cardMenu->addAction(QString());
    downAction = cardMenu->addAction(QString());
    connect(settingAction, SIGNAL(triggered(bool)), this, SLOT(onSetting()));
    connect(resetAction, SIGNAL(triggered(bool)), this, SLOT(onReset()));
    connect(deleteAction, SIGNAL(triggered(bool)), this, SLOT(onDelete()));
    connect(aliasAction, SIGNAL(triggered(bool)), this, SLOT(onSetAlias()));
    connect(upAction, SIGNAL(triggered(bool)), this, SLOT(onUp()));
    connect(downAction, SIGNAL(triggered(bool)), this, SLOT(onDown()));
    connect(cardTable, SIGNAL(customContextMenuRequested(QPoint)), this, SLOT(slotContextMenu(QPoint)));
}

void CConnectFrame::fillPortList()
{
    ports->fill(settingsSnapshot().port);
}

void CConnectFrame::fillBaudList()
{
    baudList->addItems(baudRates());
    selectText(baudList, settingsSnapshot().baud);
}

void CConnectFrame::connectControls()
{
    connect(serialConnectButton, SIGNAL(clicked()), this, SLOT(onConnectPort()));
    connect(resolutionButton, SIGNAL(clicked()), this, SLOT(onResokClick()));
    connect(netConnectButton, SIGNAL(clicked()), this, SLOT(onConnectNet()));
    connect(getButton, SIGNAL(clicked()), this, SLOT(onGet()));
    connect(addButton, SIGNAL(clicked()), this, SLOT(onAdd()));
    connect(settingButton, SIGNAL(clicked()), this, SLOT(onSetting()));
    connect(allButton, SIGNAL(clicked()), this, SLOT(onSeleteAll()));
    connect(clearButton, SIGNAL(clicked()), this, SLOT(onClearAll()));
    connect(cardTable, SIGNAL(clicked(const QModelIndex &)), this, SLOT(doItemClicked(const QModelIndex &)));
    // The keyboard moves the current card too: the fields follow it.
    connect(cardTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showCardFields(current.row()); });
    connect(cardTable, SIGNAL(doubleClicked(const QModelIndex &)), this,
            SLOT(doItemDoubleClicked(const QModelIndex &)));
    connect(reconnectBox, &QCheckBox::toggled, this, &CConnectFrame::onReconnectToggled);
    connect(&adapter(), &protocoladapter::linkStateChanged, this, &CConnectFrame::onLinkStateChanged);
    connect(&adapter(), &protocoladapter::linkNotice, this, [this](const QString &text) { lastLinkNotice = text; });
    connect(&adapter(), &protocoladapter::routeTableChanged, this, [this](const QMap<int, int> &, bool reported) {
        if (reported) // the device answered after all (a read after a reconnect)
            linkIndicator->setNotAnswering(adapter().commandLink(), QString());
    });
}

void CConnectFrame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void CConnectFrame::retranslateUi()
{
    serialGroup->setTitle(tr("Com Setting"));
    portLabel->setText(tr("Com"));
    baudLabel->setText(tr("Baud"));
    ports->retranslate();
    netGroup->setTitle(tr("Net Setting"));
    ipLabel->setText(tr("IP"));
    netPortLabel->setText(tr("Port"));
    getButton->setText(tr("Get"));
    addButton->setText(tr("Add"));
    settingButton->setText(tr("Setting"));
    allButton->setText(tr("All"));
    clearButton->setText(tr("Clear"));
    settingAction->setText(tr("Setting"));
    resetAction->setText(tr("Reset"));
    deleteAction->setText(tr("Delete"));
    aliasAction->setText(tr("Set Alias"));
    upAction->setText(tr("Up"));
    downAction->setText(tr("Down"));
    cardModel->setHorizontalHeaderLabels({QString(), tr("IP"), tr("Port"), tr("Alias")});
    resolutionGroup->setTitle(tr("Resolution"));
    resolutionButton->setText(tr("OK"));
    connectText = tr("Connect");
    disconnectText = tr("disconnect");
    // A button whose link is held keeps offering to close it.
    serialConnectButton->setText(linkHeld(LinkKind::Serial) ? disconnectText : tr("Connect"));
    netConnectButton->setText(linkHeld(LinkKind::Net) ? disconnectText : tr("Connect"));
    reconnectBox->setText(tr("Reconnect"));
    reconnectBox->setToolTip(tr("Opens a lost link again by itself; \"disconnect\" stops it"));
}

void CConnectFrame::updateLinkUi(bool network, bool connected)
{
    // A link given up elsewhere in the panel (a card that takes a new address) shows as the
    // adapter now has it.
    const LinkKind kind = network ? LinkKind::Net : LinkKind::Serial;
    const bool adapterUp = network ? adapter().isNetConnected() : adapter().isSerialConnected();
    if (!connected && linkUp(kind) && !adapterUp)
        linkIndicator->setStatus(adapter().linkStatus(kind));

    const QString &text = connected ? disconnectText : connectText;
    if (network) {
        netConnectButton->setText(text);
        netPortEdit->setEnabled(!connected);
        ipEdit->setEnabled(!connected);
    } else {
        serialConnectButton->setText(text);
        portList->setEnabled(!connected);
        baudList->setEnabled(!connected);
    }
    refreshCardButtons();
}

void CConnectFrame::refreshCardButtons()
{
    const bool anyLink = adapter().isConnected() && (linkUp(LinkKind::Serial) || linkUp(LinkKind::Net));
    settingButton->setEnabled(anyLink);
    getButton->setEnabled(anyLink);
}

bool CConnectFrame::linkUp(LinkKind kind) const
{
    return linkIndicator->status(kind).state == LinkState::Up;
}

bool CConnectFrame::linkHeld(LinkKind kind) const
{
    const LinkState state = linkIndicator->status(kind).state;
    return state == LinkState::Up || state == LinkState::Reconnecting;
}

// A report that leaves a closed link closed (a failed open) changes no control of it.
void CConnectFrame::showLinkStatus(const LinkStatus &status)
{
    const bool wasHeld = linkHeld(status.kind);
    linkIndicator->setStatus(status);
    linkIndicator->setCommandLink(adapter().commandLink());
    const bool held = linkHeld(status.kind);
    if (held || wasHeld)
        updateLinkUi(status.kind == LinkKind::Net, held);
    else
        refreshCardButtons();
}

void CConnectFrame::onLinkStateChanged(const LinkStatus &status)
{
    if (opening == status.kind)
        openReported = true;
    showLinkStatus(status);
}

void CConnectFrame::showFailedOpen(LinkKind kind, const QString &target)
{
    if (openReported)
        return;
    LinkStatus status;
    status.kind = kind;
    status.state = LinkState::Failed;
    status.target = target;
    status.reason = adapter().linkErrorString();
    linkIndicator->setStatus(status);
    OperatorNotice::instance().refuse(LinkText::describe(status));
}

void CConnectFrame::onReconnectToggled(bool on)
{
    SettingsStore::setAutoReconnect(on);
    adapter().setAutoReconnect(on);
}

void CConnectFrame::onConnectPort()
{
    if (linkHeld(LinkKind::Serial)) {
        adapter().closeSerial(); // also ends a reconnect in progress
        showLinkStatus(adapter().linkStatus(LinkKind::Serial));
        return;
    }
    const QString port = portList->currentText();
    opening = LinkKind::Serial;
    openReported = false;
    // The other link being up must not make a failed open look like a success.
    const bool opened = adapter().openSerial(port, baudList->currentText()) && adapter().isSerialConnected();
    opening.reset();
    if (!opened) {
        qCDebug(lcMatrix) << "can't open port";
        showFailedOpen(LinkKind::Serial, port);
        ports->explainFailedOpen(port);
        return;
    }
    qCDebug(lcMatrix) << "open port" << port;
    showLinkStatus(adapter().linkStatus(LinkKind::Serial));
    readDeviceStatus(LinkKind::Serial);
}

void CConnectFrame::onResokClick()
{
    adapter().setResolution(resolutionList->currentIndex());
}

int CConnectFrame::resolutionIndex() const
{
    return resolutionList->currentIndex();
}

void CConnectFrame::showResolution(int index)
{
    if (index >= 0 && index < resolutionList->count())
        resolutionList->setCurrentIndex(index);
}

void CConnectFrame::onConnectNet()
{
    if (linkHeld(LinkKind::Net)) {
        adapter().disconnectNet(); // also ends a reconnect in progress
        showLinkStatus(adapter().linkStatus(LinkKind::Net));
        return;
    }
    const int row = firstTickedRow();
    if (row < 0) {
        refuse(tr("Connect: tick the card to connect to."));
        return;
    }
    const IpCardInfo &card = cards.at(row);
    if (CIPEdit::rateAddress(card.ip) != QValidator::Acceptable || !CConfigIPDlg::isValidPort(card.port)) {
        refuse(tr("Connect: the card %1 has no usable address and port.").arg(cardName(card)));
        return;
    }
    opening = LinkKind::Net;
    openReported = false;
    const bool opened = adapter().connectNet(card.ip, card.port) && adapter().isNetConnected();
    opening.reset();
    if (!opened) {
        qCDebug(lcMatrix) << "can't connect to service";
        showFailedOpen(LinkKind::Net, QStringLiteral("%1:%2").arg(card.ip, card.port));
        return;
    }
    qCDebug(lcMatrix) << "Connect to " << ipEdit->text() << ":" << netPortEdit->text();
    showLinkStatus(adapter().linkStatus(LinkKind::Net));
    readDeviceStatus(LinkKind::Net);
}

void CConnectFrame::readDeviceStatus(LinkKind kind)
{
    lastLinkNotice.clear();
    waitCancelled = false;
    adapter().readStatus();
    if (adapter().linkStatus(kind).state != LinkState::Up || adapter().lastRouteReplyRead())
        return;
    QString why = lastLinkNotice.isEmpty() ? tr("the status read got no usable reply") : lastLinkNotice;
    if (waitCancelled)
        why = tr("the status read was cancelled by the operator");
    linkIndicator->setNotAnswering(kind, why);
}

void CConnectFrame::noteWaitCancelled()
{
    waitCancelled = true;
}

void CConnectFrame::doItemClicked(const QModelIndex &index)
{
    showCardFields(index.row());
}

void CConnectFrame::showCardFields(int row)
{
    if (row < 0 || row >= cards.size())
        return;
    const IpCardInfo &card = cards.at(row);
    ipEdit->setText(card.ip);
    netPortEdit->setText(card.port);
}

void CConnectFrame::storeCards()
{
    if (!cardStore->setItems(cards))
        refuse(tr("The card list could not be written to %1 (%2); it is kept until the program ends.")
                   .arg(QLatin1String(IpCardStore::FileName), cardStore->errorString()));
}

bool CConnectFrame::editCard(const IpCardInfo &card, IpCardInfo &result, PortField port)
{
    if (!configDialog)
        configDialog = new CConfigIPDlg(parentWidget());
    configDialog->setConfig(card);
    configDialog->setPortEditable(port == PortField::Typed);
    if (configDialog->exec() != QDialog::Accepted)
        return false;
    result = configDialog->config();
    return true;
}

void CConnectFrame::onAdd()
{
    IpCardInfo card;
    if (!editCard(blankCard(), card, PortField::Typed))
        return;
    // Column 0 gets no item: the new card starts unchecked.
    showCard(cardModel->rowCount(), card);
    cards.append(card);
    storeCards();
}

void CConnectFrame::doItemDoubleClicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= cards.size())
        return;
    const IpCardInfo card = cards.at(row);
    IpCardInfo edited;
    if (!editCard(card, edited, PortField::Typed))
        return;
    // The dialog never returns an alias: an unchanged card keeps its own.
    const bool unchanged = edited.ip == card.ip && edited.port == card.port && edited.subnet == card.subnet
        && edited.gateway == card.gateway && edited.mac == card.mac;
    if (unchanged && edited.alias != card.alias)
        return;
    updateRow(row, edited);
}

void CConnectFrame::sendMovingCardCommand(const std::function<void()> &command)
{
    if (adapter().isNetConnected())
        updateLinkUi(true, false);
    command();
    if (adapter().isNetConnected() && !adapter().disconnectNet())
        updateLinkUi(true, false);
}

bool CConnectFrame::confirm(const QString &question, const QString &goAheadText)
{
    return ConfirmDialog::ask(window(), question, goAheadText);
}

void CConnectFrame::onSetting()
{
    const QString action = tr("Setting");
    if (!linkOrRefuse(action))
        return;
    if (cards.isEmpty()) {
        refuse(tr("%1: the list has no card.").arg(action));
        return;
    }
    const QModelIndex current = cardTable->currentIndex();
    const int row = current.isValid() && current.row() < cards.size() ? current.row() : 0;
    const IpCardInfo listed = cards.at(row);
    IpCardInfo card;
    if (!editCard(listed, card))
        return;
    // The card moves to a new address but stays the operator's card: it keeps its name.
    card.alias = listed.alias;
    const QString question = tr("Write address %1, mask %2 and gateway %3 to the card %4? The card moves to the "
                                "new address and an open network link to it closes.")
                                 .arg(card.ip, card.subnet, card.gateway, cardName(listed));
    if (!confirm(question, tr("Write")))
        return;
    updateRow(row, card);
    sendMovingCardCommand([&card] { adapter().setNetCard(card.ip, card.subnet, card.gateway); });
}

// The card keeps its place and its check mark; its settings go back to a new card's.
void CConnectFrame::onReset()
{
    const QString action = tr("Reset");
    const int row = cardRowOrRefuse(action);
    if (row < 0 || !linkOrRefuse(action))
        return;
    const IpCardInfo factory; // a new card's settings are the factory's
    const QString question = tr("Reset the card %1 to its factory settings? The device forgets the card's "
                                "address, mask and gateway, and an open network link to it closes. "
                                "Afterwards the card answers at %2:%3.")
                                 .arg(cardName(cards.at(row)), factory.ip, factory.port);
    if (!confirm(question, action))
        return;
    sendMovingCardCommand([] { adapter().resetNetCard(); });
    cards[row] = factory;
    refreshTable();
    storeCards();
}

void CConnectFrame::onGet()
{
    const QString action = tr("Get");
    if (!linkOrRefuse(action))
        return;
    waitCancelled = false;
    const QString reply = adapter().queryNetCard();
    qCDebug(lcMatrix) << "XXXXXX" << reply;
    IpCardInfo card;
    if (!cardFromReply(reply, card)) {
        if (waitCancelled)
            refuse(tr("%1: cancelled by the operator; nothing was taken.").arg(action));
        else
            refuse(reply.isEmpty() ? tr("%1: the device did not answer.").arg(action)
                                   : tr("%1: the device's answer is no card.").arg(action));
        return;
    }
    int row = 0;
    while (row < cards.size() && cards.at(row).ip != card.ip)
        ++row;
    if (row < cards.size()) {
        // Same address, same card: it keeps its name.
        card.alias = cards.at(row).alias;
        updateRow(row, card);
    } else {
        refuse(tr("%1: the device reports the card %2, which is not in the list.").arg(action, card.ip));
    }
    if (adapter().isSerialConnected()) {
        ipEdit->setText(card.ip);
        netPortEdit->setText(card.port);
    }
}

bool CConnectFrame::cardFromReply(const QString &reply, IpCardInfo &card)
{
    NetCardReply fields;
    if (!NetCardReply::fromReply(reply, fields)) {
        qCDebug(lcMatrix) << "network card reply with" << reply.split(QLatin1Char(',')).size() << "fields, expected"
                 << NetCardReply::FieldCount;
        return false;
    }
    card = IpCardInfo();
    card.ip = fields.ip;
    card.port = fields.port;
    card.subnet = fields.subnet;
    card.gateway = fields.gateway;
    card.mac = fields.mac;
    return true;
}

void CConnectFrame::onSeleteAll()
{
    for (int row = 0; row < cardModel->rowCount(); ++row)
        setTicked(row, true);
    cardTable->selectAll();
}

void CConnectFrame::onClearAll()
{
    const QString action = tr("Clear");
    if (cards.isEmpty()) {
        refuse(tr("%1: the list is already empty.").arg(action));
        return;
    }
    const QString question = tr("Remove every card from the list (%1 in all)? The device is not told.")
                                 .arg(cards.size());
    if (!confirm(question, action))
        return;
    clearCards();
    storeCards();
}

void CConnectFrame::clearCards()
{
    cardModel->removeRows(0, cardModel->rowCount());
    cards.clear();
}

// The other cards keep their check marks.
void CConnectFrame::onDelete()
{
    const QString action = tr("Delete");
    const int row = cardRowOrRefuse(action);
    if (row < 0)
        return;
    const QString question = tr("Remove the card %1 from the list? The device is not told.").arg(cardName(cards.at(row)));
    if (!confirm(question, action))
        return;
    cardModel->removeRow(row);
    cards.removeAt(row);
    storeCards();
    showCardFields(currentCardRow());
}

void CConnectFrame::onSetAlias()
{
    const int row = cardRowOrRefuse(tr("Set Alias"));
    if (row < 0)
        return;
    if (!aliasDialog)
        aliasDialog = new CAliasSetting(IpCard, parentWidget());
    IpCardInfo card = cards.at(row);
    aliasDialog->setDefaultText(card.ip);
    aliasDialog->setNewText(card.alias);
    if (aliasDialog->exec() != QDialog::Accepted)
        return;
    card.alias = aliasDialog->value();
    updateRow(row, card);
}

// The card takes its check mark along and stays the current one.
void CConnectFrame::swapCards(int row, int other)
{
    const bool rowTicked = isTicked(row);
    setTicked(row, isTicked(other));
    setTicked(other, rowTicked);
    cards.swapItemsAt(row, other);
    showCard(row, cards.at(row));
    showCard(other, cards.at(other));
    storeCards();
    cardTable->setCurrentIndex(cardModel->index(other, cardTable->currentIndex().column()));
}

void CConnectFrame::onUp()
{
    const int row = cardRowOrRefuse(tr("Up"));
    if (row > 0)
        swapCards(row, row - 1);
}

void CConnectFrame::onDown()
{
    const int row = cardRowOrRefuse(tr("Down"));
    if (row >= 0 && row + 1 < cards.size())
        swapCards(row, row + 1);
}

int CConnectFrame::currentCardRow() const
{
    const int row = cardTable->currentIndex().row();
    return row >= 0 && row < cards.size() ? row : -1;
}

int CConnectFrame::cardRowOrRefuse(const QString &action) const
{
    const int row = currentCardRow();
    if (row < 0)
        refuse(tr("%1: pick a card in the list first.").arg(action));
    return row;
}

bool CConnectFrame::linkOrRefuse(const QString &action) const
{
    if (adapter().isConnected())
        return true;
    refuse(tr("%1: no link to the device is open.").arg(action));
    return false;
}

int CConnectFrame::firstTickedRow() const
{
    for (int row = 0; row < cards.size() && row < cardModel->rowCount(); ++row) {
        if (isTicked(row))
            return row;
    }
    return -1;
}

bool CConnectFrame::isTicked(int row) const
{
    return cardModel->data(cardModel->index(row, CheckColumn)).toBool();
}

void CConnectFrame::setTicked(int row, bool ticked)
{
    cardModel->setData(cardModel->index(row, CheckColumn), ticked, Qt::EditRole);
}

QString CConnectFrame::cardName(const IpCardInfo &card)
{
    return card.alias.isEmpty() ? card.ip : QStringLiteral("\"%1\" (%2)").arg(card.alias, card.ip);
}

void CConnectFrame::tellCardFileState() const
{
    QString text;
    switch (cardStore->fileState()) {
    case IpCardStore::FileState::SetAside:
        text = tr("The card file could not be read: it was kept as %1 and the card list starts empty.")
                   .arg(QFileInfo(cardStore->setAsidePath()).fileName());
        break;
    case IpCardStore::FileState::LeftAlone:
        text = tr("The card file could not be read and could not be set aside: it is left as it is, and the card "
                  "list will not be saved.");
        break;
    case IpCardStore::FileState::Read:
    case IpCardStore::FileState::Missing:
        return;
    }
    // The console and the status line are built after this panel: tell them once the window is up.
    QTimer::singleShot(0, &OperatorNotice::instance(), [text] { refuse(text); });
}

void CConnectFrame::slotContextMenu(QPoint pos)
{
    const QModelIndex index = cardTable->indexAt(pos);
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    upAction->setEnabled(index.row() != 0);
    downAction->setEnabled(index.row() != cards.size() - 1);
    cardMenu->exec(QCursor::pos());
}

void CConnectFrame::refreshTable()
{
    for (int row = 0; row < cards.size(); ++row)
        showCard(row, cards.at(row));
}

void CConnectFrame::updateRow(int row, const IpCardInfo &card)
{
    qCDebug(lcMatrix) << "vvvvv" << card.ip;
    showCard(row, card);
    cards[row] = card;
    storeCards();
    if (row == currentCardRow())
        showCardFields(row);
}

// Column 0, the check mark, is left as it is.
void CConnectFrame::showCard(int row, const IpCardInfo &card)
{
    cardModel->setItem(row, IpColumn, new QStandardItem(card.ip));
    cardModel->setItem(row, PortColumn, new QStandardItem(card.port));
    cardModel->setItem(row, AliasColumn, new QStandardItem(card.alias));
}

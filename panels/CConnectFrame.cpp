#include "CConnectFrame.h"

#include "CAliasSetting.h"
#include "CConfigIPDlg.h"
#include "IpCardStore.h"
#include "protocol/NetCardReply.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "widgets/CIPEdit.h"
#include "widgets/CheckBoxDelegate.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRegExp>
#include <QSerialPortInfo>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

constexpr int FrameMargin = 10;
constexpr int SerialStretch = 1;
constexpr int NetStretch = 4;
constexpr int ResolutionStretch = 1;
constexpr int LabelSpacing = 10;
constexpr int RowStretch = 10;
constexpr int ResolutionListStretch = 2;
constexpr int ResolutionButtonStretch = 1;
constexpr int IpLabelMaxWidth = 40;
constexpr int IpEditWidth = 120;
constexpr int RowHeight = 21;

enum CardColumn { CheckColumn = 0, IpColumn = 1, PortColumn = 2, AliasColumn = 3, CardColumnCount = 4 };
constexpr int ColumnWidths[CardColumnCount] = {20, 90, 40, 90};

const char *const FallbackPort = "COM1";

// Device names are never translated.
const QStringList &resolutionNames()
{
    static const QStringList names = {
        QStringLiteral("1024*768@60HZ"), QStringLiteral("1280*800@60HZ"), QStringLiteral("1280*720@60HZ"),
        QStringLiteral("1920*1080@60HZ"), QStringLiteral("1920*1200@60HZ"),
    };
    return names;
}

const QStringList &baudRates()
{
    static const QStringList rates = {QStringLiteral("9600"), QStringLiteral("115200")};
    return rates;
}

bool isDeviceFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}

protocoladapter &adapter()
{
    return protocoladapter::getInstance();
}

// The operator holds the link open (up, or lost and perhaps being reopened): its button closes it.
bool linkHeld(LinkKind kind)
{
    const LinkState state = adapter().linkStatus(kind).state;
    return state == LinkState::Up || state == LinkState::Lost || state == LinkState::Reconnecting;
}

QComboBox *listWithListView(QWidget *parent)
{
    auto *list = new QComboBox(parent);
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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(FrameMargin, FrameMargin, FrameMargin, FrameMargin);
    layout->addWidget(serialGroup, SerialStretch);
    layout->addWidget(netGroup, NetStretch);
    layout->addWidget(resolutionGroup, ResolutionStretch);

    setUpCardTable();
    onClearAll();
    cardStore.reset(new IpCardStore);
    cards = cardStore->items();
    refreshTable();

    fillPortList();
    fillBaudList();
    connectControls();
    retranslateUi();
}

// The port and baud shown now are the ones offered at the next start; the card file follows.
CConnectFrame::~CConnectFrame()
{
    SettingsSnapshot &settings = settingsSnapshot();
    settings.port = portList->currentText();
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
    portList = listWithListView(serialGroup);
    portList->setObjectName(QStringLiteral("portList"));
    baudLabel = new QLabel(serialGroup);
    baudList = listWithListView(serialGroup);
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
    cardTable->setModel(cardModel);
    cardModel->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("IP"), QStringLiteral("Port"), QStringLiteral("Alais")});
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

QStringList CConnectFrame::offeredPorts(const QStringList &enumerated, const QString &savedPort, PortNaming naming)
{
    QStringList names;
    if (naming == PortNaming::Windows) {
        // The bracket classes alone decide the case (and also admit a bar).
        const QRegExp comPort(QStringLiteral("[c|C][o|O][m|M]([0-9]+)"), Qt::CaseSensitive);
        for (const QString &name : enumerated) {
            if (comPort.indexIn(name) >= 0)
                names << name;
        }
    } else {
        names = enumerated;
        // Stable names (/dev/serial/by-id, pseudo-terminal links) are not enumerated.
        if (!names.contains(savedPort) && isDeviceFile(savedPort))
            names << savedPort;
    }
    if (names.isEmpty())
        names << QLatin1String(FallbackPort);
    return names;
}

void CConnectFrame::fillPortList()
{
    QStringList enumerated;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        enumerated << info.portName();
#ifdef Q_OS_WIN
    const PortNaming naming = PortNaming::Windows;
#else
    const PortNaming naming = PortNaming::DeviceFiles;
#endif
    const QString saved = settingsSnapshot().port;
    portList->addItems(offeredPorts(enumerated, saved, naming));
    selectText(portList, saved);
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
    connect(cardTable, SIGNAL(doubleClicked(const QModelIndex &)), this,
            SLOT(doItemDoubleClicked(const QModelIndex &)));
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
    resolutionGroup->setTitle(tr("Resolution"));
    resolutionButton->setText(tr("Ok"));
    connectText = tr("connect");
    disconnectText = tr("disconnect");
    // A button whose link is open keeps offering to close it.
    serialConnectButton->setText(adapter().isSerialConnected() ? disconnectText : tr("Connect"));
    netConnectButton->setText(adapter().isNetConnected() ? disconnectText : tr("Connect"));
}

void CConnectFrame::updateLinkUi(bool network, bool connected)
{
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
    const bool anyLink = adapter().isConnected();
    settingButton->setEnabled(anyLink);
    getButton->setEnabled(anyLink);
}

void CConnectFrame::onConnectPort()
{
    if (linkHeld(LinkKind::Serial)) {
        adapter().closeSerial();
        updateLinkUi(false, false);
        return;
    }
    const QString port = portList->currentText();
    if (!adapter().openSerial(port, baudList->currentText())) {
        qDebug() << "can't open port";
        return;
    }
    qDebug() << "open port" << port;
    updateLinkUi(false, true);
    adapter().readStatus();
}

void CConnectFrame::onResokClick()
{
    adapter().setResolution(resolutionList->currentIndex());
}

void CConnectFrame::onConnectNet()
{
    if (linkHeld(LinkKind::Net)) {
        if (!adapter().disconnectNet())
            updateLinkUi(true, false);
        return;
    }
    int row = 0;
    while (row < cardModel->rowCount() && !cardModel->data(cardModel->index(row, CheckColumn)).toBool())
        ++row;
    if (row >= cardModel->rowCount() || row >= cards.size())
        return;
    const IpCardInfo &card = cards.at(row);
    if (!adapter().connectNet(card.ip, card.port)) {
        qDebug() << "can't connect to service";
        return;
    }
    qDebug() << "Connect to " << ipEdit->text() << ":" << netPortEdit->text();
    updateLinkUi(true, true);
}

void CConnectFrame::doItemClicked(const QModelIndex &index)
{
    if (index.row() < 0 || index.row() >= cards.size())
        return;
    const IpCardInfo &card = cards.at(index.row());
    ipEdit->setText(card.ip);
    netPortEdit->setText(card.port);
}

bool CConnectFrame::editCard(const IpCardInfo &card, IpCardInfo &result)
{
    if (!configDialog)
        configDialog = new CConfigIPDlg(parentWidget());
    configDialog->setConfig(card);
    if (configDialog->exec() != QDialog::Accepted)
        return false;
    result = configDialog->config();
    return true;
}

void CConnectFrame::onAdd()
{
    IpCardInfo card;
    if (!editCard(IpCardInfo(), card))
        return;
    // Column 0 gets no item: the new card starts unchecked.
    showCard(cardModel->rowCount(), card);
    cards.append(card);
}

void CConnectFrame::doItemDoubleClicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= cards.size())
        return;
    const IpCardInfo card = cards.at(row);
    IpCardInfo edited;
    if (!editCard(card, edited))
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

void CConnectFrame::onSetting()
{
    const QModelIndex current = cardTable->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (row >= cards.size())
        return;
    IpCardInfo card;
    if (!editCard(cards.at(row), card))
        return;
    updateRow(row, card);
    sendMovingCardCommand([&card] { adapter().setNetCard(card.ip, card.subnet, card.gateway); });
}

void CConnectFrame::onReset()
{
    const int row = currentCardRow();
    if (row < 0)
        return;
    sendMovingCardCommand([] { adapter().resetNetCard(); });
    cards[row] = IpCardInfo();
    refreshTable();
}

void CConnectFrame::onGet()
{
    const QString reply = adapter().queryNetCard();
    qDebug() << "XXXXXX" << reply;
    IpCardInfo card;
    if (!cardFromReply(reply, card))
        return;
    for (int row = 0; row < cards.size(); ++row) {
        if (cards.at(row).ip == card.ip) {
            updateRow(row, card);
            break;
        }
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
        qDebug() << "network card reply with" << reply.split(QLatin1Char(',')).size() << "fields, expected"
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
        cardModel->setData(cardModel->index(row, CheckColumn), true, Qt::EditRole);
    cardTable->selectAll();
}

void CConnectFrame::onClearAll()
{
    cardModel->removeRows(0, cardModel->rowCount());
    cards.clear();
}

void CConnectFrame::onDelete()
{
    const int row = cardTable->currentIndex().row();
    cardModel->removeRows(0, cardModel->rowCount());
    if (row >= 0 && row < cards.size())
        cards.removeAt(row);
    refreshTable();
}

void CConnectFrame::onSetAlias()
{
    const int row = currentCardRow();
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

void CConnectFrame::swapCards(int row, int other)
{
    cards.swapItemsAt(row, other);
    refreshTable();
}

void CConnectFrame::onUp()
{
    const int row = currentCardRow();
    if (row > 0)
        swapCards(row, row - 1);
}

void CConnectFrame::onDown()
{
    const int row = currentCardRow();
    if (row >= 0 && row + 1 < cards.size())
        swapCards(row, row + 1);
}

int CConnectFrame::currentCardRow() const
{
    const int row = cardTable->currentIndex().row();
    return row >= 0 && row < cards.size() ? row : -1;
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
    qDebug() << "vvvvv" << card.ip;
    showCard(row, card);
    cards[row] = card;
}

// Column 0, the check mark, is left as it is.
void CConnectFrame::showCard(int row, const IpCardInfo &card)
{
    cardModel->setItem(row, IpColumn, new QStandardItem(card.ip));
    cardModel->setItem(row, PortColumn, new QStandardItem(card.port));
    cardModel->setItem(row, AliasColumn, new QStandardItem(card.alias));
}

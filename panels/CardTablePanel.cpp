/*
 * Keeps a list of network cards, read from and written back to a card file through IpCardStore,
 * and shows it in a table whose rows stay in step with the `cards` list. Column 0 holds only a
 * check mark, which lives in the model alone; the other columns are rewritten from `cards` by
 * showCard. Every change to a card goes through the configuration or alias dialog and then
 * updateRow or a direct edit, followed by storeCards. Get, Setting and Reset need an open link to
 * the device through the shared protocol adapter. Setting and Reset also close an open network
 * link, because the card they write moves to another address.
 */
#include "CardTablePanel.h"

#include "widgets/RegularWeightHeaderView.h"

#include "CAliasSetting.h"
#include "CConfigIPDlg.h"
#include "ConfirmDialog.h"
#include "IpCardStore.h"
#include "OperatorNotice.h"
#include "protocol/NetCardReply.h"
#include "protocol/protocoladapter.h"
#include "settings/LogCategory.h"
#include "widgets/CIPEdit.h"
#include "widgets/CheckBoxDelegate.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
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
    // A default IpCardInfo carries the factory card's values (onReset relies on this), so each
    // address field is cleared by hand here.
    IpCardInfo card;
    card.ip.clear();
    card.port.clear();
    card.subnet.clear();
    card.gateway.clear();
    return card;
}

constexpr int IpLabelMaxWidth = 40;
constexpr int IpEditWidth = 120;
constexpr int RowHeight = 21;
// Index in buttonColumn, which holds Add, Setting, All and Clear in that order, so a link button
// placed here sits between Add and Setting.
constexpr int LinkButtonPlace = 1; // under "Add"
// The panel shares the window's fixed height with the serial row, the link lines and the
// resolution: its five buttons and the table beside them fit only with tight spacing.
constexpr int ButtonSpacing = 3;
constexpr int GroupSpacing = 4;
constexpr QMargins GroupMargins(9, 2, 9, 6);

// Column numbers of the model; CardColumnCount also sizes ColumnWidths and the model.
enum CardColumn { CheckColumn = 0, IpColumn = 1, PortColumn = 2, AliasColumn = 3, CardColumnCount = 4 };
// Pixel widths, indexed by CardColumn, set once in setUpTable.
constexpr int ColumnWidths[CardColumnCount] = {20, 90, 40, 90};

protocoladapter &cardAdapter()
{
    return protocoladapter::getInstance();
}

// Every refusal and file problem of this panel reaches the operator through OperatorNotice.
void refuseCardAction(const QString &text)
{
    OperatorNotice::instance().refuse(text);
}

// True only when the adapter reports the given link kind as Up; other states count as down.
bool linkUp(LinkKind kind)
{
    return cardAdapter().linkStatus(kind).state == LinkState::Up;
}

} // namespace

// The order matters. buildControls creates the model and button column that setUpTable and
// placeLinkButton use. setUpTable must run before connectControls, because the table has a
// selection model only after setModel. setUpMenu must come before retranslateUi, which names its
// actions. The closing followLink sets the buttons from the link as it stands now.
CardTablePanel::CardTablePanel(QWidget *parent)
    : QGroupBox(parent)
{
    setObjectName(QStringLiteral("cardPanel"));
    buildControls();
    setUpTable();
    setUpMenu();
    cardStore.reset(new IpCardStore);
    cards = cardStore->items();
    refreshTable();
    // Reports the state the store gives for the card file, so this has to come after the store is
    // created.
    tellCardFileState();
    connectControls();
    retranslateUi();
    followLink(cardAdapter().linkStatus(LinkKind::Net));
}

// The card file is written once more on the way out.
CardTablePanel::~CardTablePanel()
{
    // A failed write here goes unreported; during the session storeCards reports failures instead.
    cardStore->setItems(cards);
    cardStore.reset();

    // Without a parent widget the dialogs have no owner but this panel.
    if (configDialog && !configDialog->parent())
        delete configDialog;
    if (aliasDialog && !aliasDialog->parent())
        delete aliasDialog;
}

void CardTablePanel::buildControls()
{
    cardTable = new QTableView(this);
    cardTable->setObjectName(QStringLiteral("cardTable"));
    cardModel = new QStandardItemModel(0, CardColumnCount, cardTable);
    ipLabel = new QLabel(this);
    ipLabel->setMaximumWidth(IpLabelMaxWidth);
    ipEdit = new CIPEdit(this);
    ipEdit->setObjectName(QStringLiteral("ipEdit"));
    ipEdit->setFixedWidth(IpEditWidth);
    netPortLabel = new QLabel(this);
    netPortEdit = new QLineEdit(this);
    netPortEdit->setObjectName(QStringLiteral("netPortEdit"));
    // Each button is parented to the panel and named, so the names can be matched in style sheets
    // or lookups.
    const auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    getButton = button("getButton");
    addButton = button("addButton");
    settingButton = button("settingButton");
    allButton = button("allButton");
    clearButton = button("clearButton");

    // Kept as a member so that placeLinkButton can insert into it later; Get sits in the address
    // row instead.
    buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(ButtonSpacing);
    for (QPushButton *b : {addButton, settingButton, allButton, clearButton})
        buttonColumn->addWidget(b);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(cardTable);
    tableRow->addLayout(buttonColumn);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(ipLabel);
    addressRow->addWidget(ipEdit);
    addressRow->addWidget(netPortLabel);
    addressRow->addWidget(netPortEdit);
    addressRow->addWidget(getButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(GroupMargins);
    layout->setSpacing(GroupSpacing);
    layout->addLayout(tableRow);
    layout->addLayout(addressRow);
}

// Reparents the button to this panel and puts it under Add. buttonColumn must already exist, and
// buildControls from the constructor creates it.
void CardTablePanel::placeLinkButton(QPushButton *button)
{
    button->setParent(this);
    buttonColumn->insertWidget(LinkButtonPlace, button);
}

void CardTablePanel::setUpTable()
{
    // Measured in its own weight: a bold header would open the bold CJK face at start for nothing.
    cardTable->setHorizontalHeader(new RegularWeightHeaderView(Qt::Horizontal, cardTable));
    cardTable->setModel(cardModel); // the header texts come with the others in retranslateUi
    for (int column = 0; column < CardColumnCount; ++column)
        cardTable->setColumnWidth(column, ColumnWidths[column]);
    cardTable->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cardTable->verticalHeader()->hide();
    // RowHeight keeps the rows tight, to fit the panel's fixed share of the window height.
    cardTable->verticalHeader()->setDefaultSectionSize(RowHeight);
    cardTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are never edited in place: a double click opens the configuration dialog, which edits
    // the whole card.
    cardTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy the table emits customContextMenuRequested, which setUpMenu connects to
    // slotContextMenu.
    cardTable->setContextMenuPolicy(Qt::CustomContextMenu);
    cardTable->setItemDelegate(new CheckBoxDelegate(cardTable));
}

void CardTablePanel::setUpMenu()
{
    // The actions start with empty texts; retranslateUi names them, including after a language
    // change.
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

void CardTablePanel::connectControls()
{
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
    // Every change of any link, serial or network, runs followLink again to enable or disable the
    // controls.
    connect(&cardAdapter(), &protocoladapter::linkStateChanged, this, &CardTablePanel::followLink);
}

void CardTablePanel::changeEvent(QEvent *event)
{
    // The base class handles the event first; only a language change then rewrites the texts.
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void CardTablePanel::retranslateUi()
{
    setTitle(tr("Net Setting"));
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
}

// Only a network-link status affects the address fields: they stay disabled while that link is
// held. Setting and Get are enabled when the adapter is connected and at least one of the serial
// or network links is Up.
void CardTablePanel::followLink(const LinkStatus &status)
{
    if (status.kind == LinkKind::Net) {
        ipEdit->setEnabled(!status.held());
        netPortEdit->setEnabled(!status.held());
    }
    const bool anyLink = cardAdapter().isConnected() && (linkUp(LinkKind::Serial) || linkUp(LinkKind::Net));
    settingButton->setEnabled(anyLink);
    getButton->setEnabled(anyLink);
}

// Returns a copy of the first ticked card in list order, or nothing when no row is ticked.
std::optional<IpCardInfo> CardTablePanel::firstTickedCard() const
{
    const int row = firstTickedRow();
    if (row < 0)
        return std::nullopt;
    return cards.at(row);
}

// Set from outside while queryNetCard is waiting. onGet clears it before each query and reads it
// only when the reply holds no card.
void CardTablePanel::noteWaitCancelled()
{
    waitCancelled = true;
}

void CardTablePanel::doItemClicked(const QModelIndex &index)
{
    showCardFields(index.row());
}

// Rows outside the list, including the -1 that currentCardRow gives when nothing is current, leave
// the fields as they are.
void CardTablePanel::showCardFields(int row)
{
    if (row < 0 || row >= cards.size())
        return;
    const IpCardInfo &card = cards.at(row);
    ipEdit->setText(card.ip);
    netPortEdit->setText(card.port);
}

// When the write fails the list stays in memory and the operator is told; the destructor tries to
// write it once more.
void CardTablePanel::storeCards()
{
    if (!cardStore->setItems(cards))
        refuseCardAction(tr("The card list could not be written to %1 (%2); it is kept until the program ends.")
                   .arg(QLatin1String(IpCardStore::FileName), cardStore->errorString()));
}

// One dialog, parented to the window, is created on first use and reused. The port can be edited
// only for a list entry, and the address settings are required only when writing to the device. On
// cancel, result is left untouched and false is returned.
bool CardTablePanel::editCard(const IpCardInfo &card, IpCardInfo &result, CardUse use)
{
    if (!configDialog)
        configDialog = new CConfigIPDlg(window());
    configDialog->setConfig(card);
    configDialog->setPortEditable(use == CardUse::ListEntry);
    configDialog->setSettingsRequired(use == CardUse::DeviceSettings);
    if (configDialog->exec() != QDialog::Accepted)
        return false;
    result = configDialog->config();
    return true;
}

void CardTablePanel::onAdd()
{
    IpCardInfo card;
    // A cancelled dialog adds nothing: neither the row nor the list changes.
    if (!editCard(blankCard(), card, CardUse::ListEntry))
        return;
    // Column 0 gets no item: the new card starts unchecked.
    showCard(cardModel->rowCount(), card);
    cards.append(card);
    storeCards();
}

void CardTablePanel::doItemDoubleClicked(const QModelIndex &index)
{
    const int row = index.row();
    if (row < 0 || row >= cards.size())
        return;
    const IpCardInfo card = cards.at(row);
    IpCardInfo edited;
    if (!editCard(card, edited, CardUse::ListEntry))
        return;
    // The dialog never returns an alias: an unchanged card keeps its own.
    const bool unchanged = edited.ip == card.ip && edited.port == card.port && edited.subnet == card.subnet
        && edited.gateway == card.gateway && edited.mac == card.mac;
    // For example, if a card named "Hall" is opened and accepted without changes, edited.alias
    // differs from "Hall", so the row is left alone and keeps its name.
    if (unchanged && edited.alias != card.alias)
        return;
    updateRow(row, edited);
}

// The command runs first and the network link closes afterwards, because the written card no
// longer answers at the address this link was opened to.
void CardTablePanel::sendMovingCardCommand(const std::function<void()> &command)
{
    command();
    // The adapter reports the closed link: the host's controls follow it from there.
    if (cardAdapter().isNetConnected())
        cardAdapter().disconnectNet();
}

bool CardTablePanel::confirm(const QString &question, const QString &goAheadText)
{
    return ConfirmDialog::ask(window(), question, goAheadText);
}

void CardTablePanel::onSetting()
{
    const QString action = tr("Setting");
    if (!linkOrRefuse(action))
        return;
    if (cards.isEmpty()) {
        refuseCardAction(tr("%1: the list has no card.").arg(action));
        return;
    }
    const QModelIndex current = cardTable->currentIndex();
    // When no row is current, the first card is used. For example, with three cards and no current
    // index, row 0 is the one edited and written.
    const int row = current.isValid() && current.row() < cards.size() ? current.row() : 0;
    const IpCardInfo listed = cards.at(row);
    IpCardInfo card;
    if (!editCard(listed, card, CardUse::DeviceSettings))
        return;
    // The card moves to a new address but stays the operator's card: it keeps its name.
    card.alias = listed.alias;
    const QString question = tr("Write address %1, mask %2 and gateway %3 to the card %4? The card moves to the "
                                "new address and an open network link to it closes.")
                                 .arg(card.ip, card.subnet, card.gateway, cardName(listed));
    if (!confirm(question, tr("Write")))
        return;
    // The list is updated before the command goes out, so it already holds the new address when
    // the link closes.
    updateRow(row, card);
    // The lambda captures card by reference. This is safe because sendMovingCardCommand calls it
    // before returning.
    sendMovingCardCommand([&card] { cardAdapter().setNetCard(card.ip, card.subnet, card.gateway); });
}

// The card keeps its place and its check mark; its settings go back to a new card's.
void CardTablePanel::onReset()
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
    // The command is sent first. The row is then overwritten with factory values, and refreshTable
    // redraws all rows, leaving every check mark as it was.
    sendMovingCardCommand([] { cardAdapter().resetNetCard(); });
    cards[row] = factory;
    refreshTable();
    storeCards();
}

void CardTablePanel::onGet()
{
    const QString action = tr("Get");
    if (!linkOrRefuse(action))
        return;
    // Cleared before the query, so a cancel from an earlier Get cannot change how this one is
    // reported.
    waitCancelled = false;
    const QString reply = cardAdapter().queryNetCard();
    qCDebug(lcMatrix) << "network card reply" << reply;
    IpCardInfo card;
    // A failed reply is told apart in three ways: the operator cancelled the wait, the reply was
    // empty, or it did not parse as a card.
    if (!cardFromReply(reply, card)) {
        if (waitCancelled)
            refuseCardAction(tr("%1: cancelled by the operator; nothing was taken.").arg(action));
        else
            refuseCardAction(reply.isEmpty() ? tr("%1: the device did not answer.").arg(action)
                                   : tr("%1: the device's answer is no card.").arg(action));
        return;
    }
    int row = 0;
    // Cards are matched by address only, and the first matching row wins.
    while (row < cards.size() && cards.at(row).ip != card.ip)
        ++row;
    if (row < cards.size()) {
        // Same address, same card: it keeps its name.
        card.alias = cards.at(row).alias;
        updateRow(row, card);
    } else {
        refuseCardAction(tr("%1: the device reports the card %2, which is not in the list.").arg(action, card.ip));
    }
    // Over a serial link the fields show the reported card whenever the reply parsed, even when
    // that card is not in the list.
    if (cardAdapter().isSerialConnected()) {
        ipEdit->setText(card.ip);
        netPortEdit->setText(card.port);
    }
}

// On failure, card is left as it was and the number of comma-separated fields is logged against
// the number expected.
bool CardTablePanel::cardFromReply(const QString &reply, IpCardInfo &card)
{
    NetCardReply fields;
    if (!NetCardReply::fromReply(reply, fields)) {
        qCDebug(lcMatrix) << "network card reply with" << reply.split(QLatin1Char(',')).size() << "fields, expected"
                 << NetCardReply::FieldCount;
        return false;
    }
    // Starts from a default card, so alias and any fields the reply does not set come from the
    // default.
    card = IpCardInfo();
    card.ip = fields.ip;
    card.port = fields.port;
    card.subnet = fields.subnet;
    card.gateway = fields.gateway;
    card.mac = fields.mac;
    return true;
}

// Ticks every row and also selects every row in the view; ticks and selection are separate states.
void CardTablePanel::onSeleteAll()
{
    for (int row = 0; row < cardModel->rowCount(); ++row)
        setTicked(row, true);
    cardTable->selectAll();
}

void CardTablePanel::onClearAll()
{
    const QString action = tr("Clear");
    if (cards.isEmpty()) {
        refuseCardAction(tr("%1: the list is already empty.").arg(action));
        return;
    }
    const QString question = tr("Remove every card from the list (%1 in all)? The device is not told.")
                                 .arg(cards.size());
    if (!confirm(question, action))
        return;
    clearCards();
    storeCards();
}

// The model and the list are emptied together, which keeps the rows and `cards` the same length.
void CardTablePanel::clearCards()
{
    cardModel->removeRows(0, cardModel->rowCount());
    cards.clear();
}

// The other cards keep their check marks.
void CardTablePanel::onDelete()
{
    const QString action = tr("Delete");
    const int row = cardRowOrRefuse(action);
    if (row < 0)
        return;
    const QString question = tr("Remove the card %1 from the list? The device is not told.").arg(cardName(cards.at(row)));
    if (!confirm(question, action))
        return;
    // The row is removed from the model and from `cards` at the same index, so the two stay
    // aligned.
    cardModel->removeRow(row);
    cards.removeAt(row);
    storeCards();
    // After the removal the view's current row may point to another card or to none; the fields
    // follow it, or stay as they were when there is none.
    showCardFields(currentCardRow());
}

void CardTablePanel::onSetAlias()
{
    const int row = cardRowOrRefuse(tr("Set Alias"));
    if (row < 0)
        return;
    if (!aliasDialog)
        aliasDialog = new CAliasSetting(IpCard, window());
    IpCardInfo card = cards.at(row);
    aliasDialog->setDefaultText(card.ip);
    aliasDialog->setNewText(card.alias);
    if (aliasDialog->exec() != QDialog::Accepted)
        return;
    card.alias = aliasDialog->value();
    updateRow(row, card);
}

// The card takes its check mark along and stays the current one.
void CardTablePanel::swapCards(int row, int other)
{
    // showCard leaves column 0 alone, so the two check marks are swapped here by hand.
    const bool rowTicked = isTicked(row);
    setTicked(row, isTicked(other));
    setTicked(other, rowTicked);
    cards.swapItemsAt(row, other);
    showCard(row, cards.at(row));
    showCard(other, cards.at(other));
    storeCards();
    // The current index follows the moved card, keeping its column, so a second Up moves the same
    // card again. For example, Up on row 2 swaps rows 2 and 1 and makes row 1 current.
    cardTable->setCurrentIndex(cardModel->index(other, cardTable->currentIndex().column()));
}

void CardTablePanel::onUp()
{
    const int row = cardRowOrRefuse(tr("Up"));
    // Row 0 has nowhere to go and stays put silently; only a missing current row is refused.
    if (row > 0)
        swapCards(row, row - 1);
}

void CardTablePanel::onDown()
{
    const int row = cardRowOrRefuse(tr("Down"));
    if (row >= 0 && row + 1 < cards.size())
        swapCards(row, row + 1);
}

int CardTablePanel::currentCardRow() const
{
    const int row = cardTable->currentIndex().row();
    // A current index past the end of the list also counts as no card, giving -1.
    return row >= 0 && row < cards.size() ? row : -1;
}

int CardTablePanel::cardRowOrRefuse(const QString &action) const
{
    const int row = currentCardRow();
    if (row < 0)
        refuseCardAction(tr("%1: pick a card in the list first.").arg(action));
    return row;
}

bool CardTablePanel::linkOrRefuse(const QString &action) const
{
    // Only checks that the adapter is connected; whether a link is Up is left to followLink's
    // button states.
    if (cardAdapter().isConnected())
        return true;
    refuseCardAction(tr("%1: no link to the device is open.").arg(action));
    return false;
}

int CardTablePanel::firstTickedRow() const
{
    // Bounded by both the list and the model, so a row that exists in only one of them is never
    // read.
    for (int row = 0; row < cards.size() && row < cardModel->rowCount(); ++row) {
        if (isTicked(row))
            return row;
    }
    return -1;
}

bool CardTablePanel::isTicked(int row) const
{
    // A row with no item in column 0, such as a newly added card, gives an invalid value, which
    // reads as unticked.
    return cardModel->data(cardModel->index(row, CheckColumn)).toBool();
}

void CardTablePanel::setTicked(int row, bool ticked)
{
    cardModel->setData(cardModel->index(row, CheckColumn), ticked, Qt::EditRole);
}

QString CardTablePanel::cardName(const IpCardInfo &card)
{
    // An unnamed card is called by its address; a named one by its name in quotes followed by its
    // address in brackets.
    return card.alias.isEmpty() ? card.ip : QStringLiteral("\"%1\" (%2)").arg(card.alias, card.ip);
}

void CardTablePanel::tellCardFileState() const
{
    QString text;
    // A file that was read, or is simply missing, needs no message; only the two failure states
    // are reported.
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
    QTimer::singleShot(0, &OperatorNotice::instance(), [text] { refuseCardAction(text); });
}

void CardTablePanel::slotContextMenu(QPoint pos)
{
    const QModelIndex index = cardTable->indexAt(pos);
    // A click outside any row shows no menu.
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    // Up and Down are enabled from the row under the cursor, but every menu action works on the
    // current row through cardRowOrRefuse.
    upAction->setEnabled(index.row() != 0);
    downAction->setEnabled(index.row() != cards.size() - 1);
    cardMenu->exec(QCursor::pos());
}

void CardTablePanel::refreshTable()
{
    // Rewrites only the address, port and alias columns of rows 0 to size−1; column 0 is not
    // touched.
    for (int row = 0; row < cards.size(); ++row)
        showCard(row, cards.at(row));
}

void CardTablePanel::updateRow(int row, const IpCardInfo &card)
{
    // The model, the list and the file are updated in that order; the fields are refreshed only
    // when the row is the current one.
    qCDebug(lcMatrix) << "card row" << row << "now" << card.ip;
    showCard(row, card);
    cards[row] = card;
    storeCards();
    if (row == currentCardRow())
        showCardFields(row);
}

// Column 0, the check mark, is left as it is.
void CardTablePanel::showCard(int row, const IpCardInfo &card)
{
    // Each call replaces the row's items with new ones; a row past the end grows the model.
    cardModel->setItem(row, IpColumn, new QStandardItem(card.ip));
    cardModel->setItem(row, PortColumn, new QStandardItem(card.port));
    cardModel->setItem(row, AliasColumn, new QStandardItem(card.alias));
}

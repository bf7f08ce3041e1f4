/*
 * The connection panel. It offers a serial row (port, baud and connect), a link row (status
 * indicator and auto-reconnect box), the card table with the network connect button, and a
 * resolution choice. Every link action goes through the protocoladapter singleton, whose
 * linkStateChanged signals drive the indicator and the buttons. An open runs one way: refuse a
 * device held by a local service, mark which kind is opening, call the adapter synchronously, then
 * show either its status or a made-up failure, and after a success read the device's status and
 * mark a link that stays silent. The port and baud are saved when the frame is destroyed.
 */
#include "CConnectFrame.h"

#include "CConfigIPDlg.h"
#include "CardTablePanel.h"
#include "LinkIndicator.h"
#include "LinkText.h"
#include "OperatorNotice.h"
#include "SerialPortList.h"
#include "protocol/protocoladapter.h"
#include "service/ControlServer.h"
#include "service/MatrixService.h"
#include "settings/DeviceFacts.h"
#include "settings/LogCategory.h"
#include "settings/Preset.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "widgets/CIPEdit.h"
#include "widgets/ElidingComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// Vertical shares: the card table gets four parts, the serial and resolution groups one each, and
// the link row only its own height.
constexpr int FrameMargin = 10;
constexpr int SerialStretch = 1;
constexpr int NetStretch = 4;
constexpr int ResolutionStretch = 1;
constexpr int LinkRowStretch = 0;
constexpr int RowStretch = 10;
constexpr int PortCharacters = 7; // "/dev/ttyS0" whole
constexpr int ResolutionListStretch = 2;
constexpr int ResolutionButtonStretch = 1;

// Device names are never translated.
const QStringList &resolutionNames()
{
    return Preset::resolutionNames();
}

const QStringList &baudRates()
{
    // Built once from DeviceFacts::BaudRates as decimal texts, so a saved baud is found by exact
    // text.
    static const QStringList rates = [] {
        QStringList texts;
        for (int rate : DeviceFacts::BaudRates)
            texts << QString::number(rate);
        return texts;
    }();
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
    // The combo takes ownership of the view it is given.
    list->setView(new QListView(list));
    return list;
}

// A text that is not in the list leaves the current entry (the first one) selected.
void selectText(QComboBox *list, const QString &text)
{
    // findText needs an exact, case-sensitive match. For example, a saved "115200 " with a
    // trailing space selects nothing.
    const int index = list->findText(text);
    if (index >= 0)
        list->setCurrentIndex(index);
}

} // namespace

CConnectFrame::CConnectFrame(QWidget *parent)
    : QFrame(parent)
{
    // The widgets are built before anything fills or wires them. retranslateUi runs last and sets
    // connectText and disconnectText, which updateLinkUi relies on.
    buildSerialGroup();
    buildNetGroup();
    buildResolutionGroup();
    buildLinkRow();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(FrameMargin, FrameMargin, FrameMargin, FrameMargin);
    layout->addWidget(serialGroup, SerialStretch);
    layout->addWidget(linkRow, LinkRowStretch);
    layout->addWidget(cardPanel, NetStretch);
    layout->addWidget(resolutionGroup, ResolutionStretch);

    fillPortList();
    fillBaudList();
    connectControls();
    retranslateUi();
}

// The port and baud shown now are the ones offered at the next start.
CConnectFrame::~CConnectFrame()
{
    SettingsSnapshot &settings = settingsSnapshot();
    settings.port = ports->portToSave();
    // Both the in-memory snapshot and the store are updated, so the values hold for the rest of
    // this run and for the next start.
    SettingsStore::setPort(settings.port);
    settings.baud = baudList->currentText();
    SettingsStore::setBaud(settings.baud);
}

void CConnectFrame::buildSerialGroup()
{
    serialGroup = new QGroupBox(this);
    portLabel = new QLabel(serialGroup);
    portList = withListView(new ElidingComboBox(serialGroup)); // device paths can be long
    portList->setMinimumContentsLength(PortCharacters);
    portList->setObjectName(QStringLiteral("portList"));
    ports = new SerialPortList(portList, this);
    baudLabel = new QLabel(serialGroup);
    baudList = withListView(new QComboBox(serialGroup));
    baudList->setObjectName(QStringLiteral("baudList"));
    serialConnectButton = new QPushButton(serialGroup);
    serialConnectButton->setObjectName(QStringLiteral("serialConnectButton"));

    // Every pixel the row can spare goes to the port's name.
    auto *row = new QHBoxLayout(serialGroup);
    row->addWidget(portLabel);
    row->addWidget(portList, RowStretch);
    row->addWidget(baudLabel);
    row->addWidget(baudList);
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

    // The box and the adapter start from the same stored choice before any link opens. The
    // indicator is seeded with both links' current states.
    const bool reconnect = SettingsStore::getAutoReconnect();
    reconnectBox->setChecked(reconnect);
    adapter().setAutoReconnect(reconnect);
    for (LinkKind kind : {LinkKind::Serial, LinkKind::Net})
        linkIndicator->setStatus(adapter().linkStatus(kind));
    linkIndicator->setCommandLink(adapter().commandLink());
}

void CConnectFrame::buildNetGroup()
{
    cardPanel = new CardTablePanel(this);
    netConnectButton = new QPushButton(cardPanel);
    netConnectButton->setObjectName(QStringLiteral("netConnectButton"));
    cardPanel->placeLinkButton(netConnectButton);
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


void CConnectFrame::fillPortList()
{
    ports->fillOnceShown(settingsSnapshot().port);
}

void CConnectFrame::fillBaudList()
{
    baudList->addItems(baudRates());
    // A saved baud not in the list leaves the first rate selected.
    selectText(baudList, settingsSnapshot().baud);
}

void CConnectFrame::connectControls()
{
    connect(serialConnectButton, SIGNAL(clicked()), this, SLOT(onConnectPort()));
    connect(resolutionButton, SIGNAL(clicked()), this, SLOT(onResokClick()));
    connect(netConnectButton, SIGNAL(clicked()), this, SLOT(onConnectNet()));
    connect(reconnectBox, &QCheckBox::toggled, this, &CConnectFrame::onReconnectToggled);
    connect(&adapter(), &protocoladapter::linkStateChanged, this, &CConnectFrame::onLinkStateChanged);
    // Keeps only the latest notice. readDeviceStatus clears it before a read and uses it as the
    // reason when the device stays silent.
    connect(&adapter(), &protocoladapter::linkNotice, this, [this](const QString &text) { lastLinkNotice = text; });
    // Only a route table the device actually reported counts as an answer. It clears the command
    // link's not-answering mark, passing an empty reason.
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
    resolutionGroup->setTitle(tr("Resolution"));
    resolutionButton->setText(tr("OK"));
    // Cached for updateLinkUi, which runs on every link change.
    connectText = tr("Connect");
    disconnectText = tr("Disconnect");
    // A button whose link is held keeps offering to close it.
    serialConnectButton->setText(linkHeld(LinkKind::Serial) ? disconnectText : tr("Connect"));
    netConnectButton->setText(linkHeld(LinkKind::Net) ? disconnectText : tr("Connect"));
    reconnectBox->setText(tr("Reconnect"));
    reconnectBox->setToolTip(tr("Opens a lost link again by itself; \"Disconnect\" stops it"));
}

void CConnectFrame::updateLinkUi(const LinkStatus &status)
{
    // While the serial link is held, port and baud are locked so they cannot change under an open
    // line; the network link changes only its button text.
    const bool held = status.held();
    const QString &text = held ? disconnectText : connectText;
    if (status.kind == LinkKind::Net) {
        netConnectButton->setText(text);
    } else {
        serialConnectButton->setText(text);
        portList->setEnabled(!held);
        baudList->setEnabled(!held);
    }
}



bool CConnectFrame::linkHeld(LinkKind kind) const
{
    return adapter().linkStatus(kind).held();
}

// The link's controls follow the adapter: a failed open leaves them offering to open it.
void CConnectFrame::showLinkStatus(const LinkStatus &status)
{
    // The command link may move to the other kind on any change, so it is refreshed with every
    // status.
    linkIndicator->setStatus(status);
    linkIndicator->setCommandLink(adapter().commandLink());
    updateLinkUi(status);
}

void CConnectFrame::onLinkStateChanged(const LinkStatus &status)
{
    // A signal for the kind being opened, arriving during the synchronous open, means the adapter
    // has shown its own outcome.
    if (opening == status.kind)
        openReported = true;
    showLinkStatus(status);
}

void CConnectFrame::showFailedOpen(LinkKind kind, const QString &target)
{
    // The adapter already reported this open, so its status is left in place instead of a made-up
    // Failed one.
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

// A service on this machine (matrixd) holds that device, under whatever name it was given: a link
// of the panel's own would take the service's replies on a serial line, or knock its connection
// off a network card. The panel's own service is not another.
bool CConnectFrame::refuseServedDevice(const QString &target)
{
    // The target is a device path, or "ip:port" for a card. It returns false when nobody serves
    // that name or when the server is this panel's own service.
    const QString socket = ControlServer::localNameFor(target);
    if (socket == MatrixService::panelService().localSocketPath() || !ControlServer::isServed(socket))
        return false;
    refuse(tr("Connect: %1 is held by a service on this machine (%2); nothing was opened.").arg(target, socket));
    return true;
}

void CConnectFrame::onReconnectToggled(bool on)
{
    // Stored and pushed to the adapter together, so the next start and the running adapter agree.
    SettingsStore::setAutoReconnect(on);
    adapter().setAutoReconnect(on);
}

void CConnectFrame::onConnectPort()
{
    // A held link makes the same button close it.
    if (linkHeld(LinkKind::Serial)) {
        adapter().closeSerial(); // also ends a reconnect in progress
        showLinkStatus(adapter().linkStatus(LinkKind::Serial));
        return;
    }
    const QString port = portList->currentText();
    if (refuseServedDevice(port))
        return;
    // opening and openReported bracket the synchronous open, so onLinkStateChanged can tell this
    // open's signals from any others; opening is reset right after.
    opening = LinkKind::Serial;
    openReported = false;
    // The other link being up must not make a failed open look like a success.
    const bool opened = adapter().openSerial(port, baudList->currentText()) && adapter().isSerialConnected();
    opening.reset();
    if (!opened) {
        qCDebug(lcMatrix) << "can't open port";
        showFailedOpen(LinkKind::Serial, port);
        // Runs after the failure is shown, so the refusal notice comes first.
        ports->explainFailedOpen(port);
        return;
    }
    qCDebug(lcMatrix) << "open port" << port;
    showLinkStatus(adapter().linkStatus(LinkKind::Serial));
    readDeviceStatus(LinkKind::Serial);
}

void CConnectFrame::onResokClick()
{
    // The index is passed as-is; the list holds Preset's resolution names in their own order.
    adapter().setResolution(resolutionList->currentIndex());
}

int CConnectFrame::resolutionIndex() const
{
    return resolutionList->currentIndex();
}

void CConnectFrame::showResolution(int index)
{
    // Indexes outside the list, such as -1 or count(), leave the choice unchanged.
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
    // Only the first ticked card is tried.
    const std::optional<IpCardInfo> ticked = cardPanel->firstTickedCard();
    if (!ticked) {
        refuse(tr("Connect: tick the card to connect to."));
        return;
    }
    const IpCardInfo &card = *ticked;
    // Stricter than CConfigIPDlg, which lets an address with an empty last number pass. Here the
    // address must rate Acceptable, and the port must be 1 to 65535.
    if (CIPEdit::rateAddress(card.ip) != QValidator::Acceptable || !CConfigIPDlg::isValidPort(card.port)) {
        refuse(tr("Connect: the card %1 has no usable address and port.").arg(CardTablePanel::cardName(card)));
        return;
    }
    // The same "ip:port" text names the target here and in the failure notice.
    if (refuseServedDevice(QStringLiteral("%1:%2").arg(card.ip, card.port)))
        return;
    opening = LinkKind::Net;
    openReported = false;
    const bool opened = adapter().connectNet(card.ip, card.port) && adapter().isNetConnected();
    opening.reset();
    if (!opened) {
        qCDebug(lcMatrix) << "can't connect to service";
        showFailedOpen(LinkKind::Net, QStringLiteral("%1:%2").arg(card.ip, card.port));
        return;
    }
    qCDebug(lcMatrix) << "Connect to " << card.ip << ":" << card.port;
    showLinkStatus(adapter().linkStatus(LinkKind::Net));
    readDeviceStatus(LinkKind::Net);
}

void CConnectFrame::readDeviceStatus(LinkKind kind)
{
    // Cleared first, so only a notice or a cancel from this read can become the reason.
    lastLinkNotice.clear();
    waitCancelled = false;
    adapter().readStatus();
    // Nothing is marked when the link is not up, or when a route reply was read.
    if (adapter().linkStatus(kind).state != LinkState::Up || adapter().lastRouteReplyRead())
        return;
    QString why = lastLinkNotice.isEmpty() ? tr("the status read got no usable reply") : lastLinkNotice;
    // A cancel outranks any notice as the reason. For example, a timeout notice followed by a
    // cancel reads "cancelled by the operator".
    if (waitCancelled)
        why = tr("the status read was cancelled by the operator");
    linkIndicator->setNotAnswering(kind, why);
}

// Counts only while readDeviceStatus is running, because that method clears the flag before
// reading. The card table is told too.
void CConnectFrame::noteWaitCancelled()
{
    waitCancelled = true;
    cardPanel->noteWaitCancelled();
}

#include "CTitleFrame.h"

#include "app/CAboutversion.h"
#include "app/NoticeLabel.h"
#include "panels/CAliasSetting.h"
#include "panels/CPairDialog.h"
#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"
#include "service/AccessToken.h"
#include "service/MatrixService.h"
#include "service/WebAccess.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include <climits>

namespace {

constexpr int BarHeight = 40;

// The language entries in menu order; the position is the stored language number. The names are
// each language's own and are never translated.
const char *const LanguageNames[] = {"简体中文", "繁體中文", "English"};
constexpr int LanguageCount = int(sizeof(LanguageNames) / sizeof(LanguageNames[0]));

int languageNumber(const QString &name)
{
    if (name == QString::fromUtf8(LanguageNames[1]))
        return 1;
    if (name == QString::fromUtf8(LanguageNames[2]))
        return 2;
    return 0;
}

} // namespace

CTitleFrame::CTitleFrame(QWidget *parent)
    : QFrame(parent)
{
    setFixedHeight(BarHeight);
    titleLabel = new QLabel(QStringLiteral("Matrix Controller"), this);
    noticeLabel = new NoticeLabel(this);
    remoteLabel = new QLabel(this);
    aboutButton = new QPushButton(this);
    minimizeButton = new QPushButton(this);
    closeButton = new QPushButton(this);

    auto *layout = new QHBoxLayout(this);
    layout->addSpacing(10);
    layout->addWidget(titleLabel);
    layout->addSpacing(10);
    layout->addWidget(noticeLabel, 200); // takes the room between the logo and the buttons
    layout->addWidget(remoteLabel);
    layout->addWidget(aboutButton);
    layout->addWidget(minimizeButton);
    layout->addWidget(closeButton);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 6, 6);

    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    remoteLabel->setObjectName(QStringLiteral("remoteLabel"));
    aboutButton->setObjectName(QStringLiteral("aboutButton"));
    minimizeButton->setObjectName(QStringLiteral("minimizeButton"));
    closeButton->setObjectName(QStringLiteral("closeButton"));

    // The logo replaces the text; without the file the label stays empty.
    titleLabel->setPixmap(QPixmap(QDir::currentPath() + QStringLiteral("/logo.png")));
    titleLabel->setScaledContents(true);

    buildMenu();
    addLanguageEntries();

    connect(actionCopyright, SIGNAL(triggered()), this, SLOT(slotActionCopyright()));
    connect(actionSetId, SIGNAL(triggered()), this, SLOT(slotActionSetID()));
    connect(actionPresets, SIGNAL(triggered()), this, SIGNAL(presetsRequested()));
    connect(actionRemote, &QAction::toggled, this, &CTitleFrame::slotRemoteControl);
    connect(actionPair, &QAction::triggered, this, &CTitleFrame::slotPair);
    connect(actionPoll, &QAction::toggled, this, &CTitleFrame::slotPollRoutes);
    connect(languageMenu, SIGNAL(triggered(QAction *)), this, SLOT(slotSwitchLang(QAction *)));
    connect(minimizeButton, SIGNAL(clicked()), this, SLOT(clickMinimum()));
    connect(closeButton, SIGNAL(clicked()), this, SLOT(clickClose()));
    connect(&OperatorNotice::instance(), SIGNAL(refused(QString)), noticeLabel, SLOT(showNotice(QString)));
    // After the notice is connected: ports taken at start are said in the window, not only on
    // standard error.
    applyRemoteControl();
}

CTitleFrame::~CTitleFrame()
{
    // The two entries have no parent; they live exactly as long as the bar.
    delete actionSetId;
    delete actionCopyright;
}

void CTitleFrame::buildMenu()
{
    menu = new QMenu(this);
    languageMenu = menu->addMenu(QString());
    actionSetId = new QAction(nullptr);
    actionCopyright = new QAction(nullptr);
    actionPresets = new QAction(this);
    actionRemote = new QAction(this);
    actionRemote->setCheckable(true);
    actionRemote->setChecked(SettingsStore::getRemoteControl());
    actionPair = new QAction(this);
    actionPoll = new QAction(this);
    actionPoll->setCheckable(true);
    actionPoll->setChecked(SettingsStore::getPollRoutes());
    menu->addAction(actionSetId);
    menu->addAction(actionPresets);
    menu->addAction(actionRemote);
    menu->addAction(actionPair);
    menu->addAction(actionPoll);
    menu->addAction(actionCopyright);
    aboutButton->setMenu(menu);
    retranslate();
}

void CTitleFrame::addLanguageEntries()
{
    for (const char *name : LanguageNames) {
        auto *entry = new QAction(QString::fromUtf8(name), this);
        entry->setCheckable(true);
        languageMenu->addAction(entry);
    }
    const int stored = settingsSnapshot().langType;
    if (stored >= 0 && stored < LanguageCount)
        languageMenu->actions().at(stored)->setChecked(true);
}

void CTitleFrame::retranslate()
{
    languageMenu->setTitle(tr("Language"));
    actionSetId->setText(tr("Matrix ID"));
    actionPresets->setText(tr("Presets…"));
    actionRemote->setText(tr("Remote control"));
    actionPair->setText(tr("Pair a device…"));
    actionPoll->setText(tr("Read the routes back every %1 s").arg(ServiceOptions::DefaultPollSeconds));
    showRemoteSummary();
    actionCopyright->setText(tr("Copyright"));
}

void CTitleFrame::slotRemoteControl(bool on)
{
    SettingsStore::setRemoteControl(on);
    applyRemoteControl();
}

// A code for a tablet of the room, made anew each time the dialog opens.
void CTitleFrame::slotPair()
{
    if (!pairDialog)
        pairDialog = new CPairDialog(MatrixService::panelService(), window());
    pairDialog->offerCode();
    pairDialog->exec();
}

void CTitleFrame::slotPollRoutes(bool on)
{
    SettingsStore::setPollRoutes(on);
    MatrixService::panelService().setPollSeconds(on ? ServiceOptions::DefaultPollSeconds : 0);
}

// Serves the panel's device to remote controllers while the entry is ticked; the panel alone
// sends nothing more than it did without it.
void CTitleFrame::applyRemoteControl()
{
    MatrixService &service = MatrixService::panelService();
    service.setPollSeconds(actionPoll->isChecked() ? ServiceOptions::DefaultPollSeconds : 0);
    if (!actionRemote->isChecked()) {
        service.stopListening();
    } else if (!service.startListening(remoteOptions())) {
        OperatorNotice::instance().refuse(tr("Remote control: %1").arg(service.errors().join(QStringLiteral("; "))));
    }
    showRemoteSummary();
}

// Where the panel listens: 127.0.0.1 and the usual ports unless AppConfig.ini says otherwise
// (remoteListen, remoteVideohubPort, remoteControlPort; port 0 takes any free port; remoteAllow,
// the networks whose Videohub clients may change the matrix).
ServiceOptions CTitleFrame::remoteOptions()
{
    ServiceOptions options;
    QHostAddress address;
    const QString listen = SettingsStore::getRemoteListen();
    if (address.setAddress(listen))
        options.listenAddress = address;
    else if (!listen.isEmpty())
        OperatorNotice::instance().refuse(tr("Remote control: remoteListen in AppConfig.ini, \"%1\", is not an IP address; "
                                             "it listens on 127.0.0.1.")
                                              .arg(listen.left(64)));
    options.videohubPort = quint16(SettingsStore::getRemotePort("remoteVideohubPort", options.videohubPort));
    options.controlPort = quint16(SettingsStore::getRemotePort("remoteControlPort", options.controlPort));
    options.serveHttp = true; // the web remote and its API (remoteHttpPort)
    options.httpPort = quint16(SettingsStore::getRemotePort("remoteHttpPort", options.httpPort));
    if (!WebAccess::isLoopbackAddress(options.listenAddress))
        options.accessToken = webToken(options.accessTokenProblem);
    readVideohubAllow(options.videohubAllow);
    return options;
}

// A remoteAllow that does not read is said, and leaves the list at this computer only.
void CTitleFrame::readVideohubAllow(AllowList &allow)
{
    const QString text = SettingsStore::getRemoteAllow();
    if (!text.isEmpty() && !allow.parse(text))
        OperatorNotice::instance().refuse(tr("Remote control: remoteAllow in AppConfig.ini: %1. Only this computer's "
                                             "Videohub clients may change the matrix.")
                                              .arg(allow.error()));
}

// Off the loopback address clients need a token: the panel's own is kept in the working directory
// as matrixd keeps its; one that cannot be read keeps every listener on 127.0.0.1, as the notice says.
QByteArray CTitleFrame::webToken(QString &problem)
{
    QByteArray token;
    if (!AccessToken::loadOrCreate(QString::fromLatin1(AccessToken::DefaultFileName), token, problem))
        OperatorNotice::instance().refuse(tr("Remote control: %1").arg(problem));
    return token;
}

// What each port is for ("Videohub 9990 · API 9991 · Web 8080"), or why remote control is not
// open; the addresses and every error in the tooltip.
void CTitleFrame::showRemoteSummary()
{
    const MatrixService &service = MatrixService::panelService();
    QStringList tip;
    if (service.isListening())
        tip << service.listeningSummary();
    tip << service.errors();
    remoteLabel->setText(actionRemote->isChecked() ? remoteText(service) : QString());
    remoteLabel->setToolTip(actionRemote->isChecked() ? tip.join(QLatin1Char('\n')) : QString());
}

QString CTitleFrame::remoteText(const MatrixService &service)
{
    QStringList busy;
    for (quint16 port : service.portsInUse())
        busy << QString::number(port);
    if (!busy.isEmpty())
        return tr("Remote control: port %1 in use").arg(busy.join(QStringLiteral(", ")));
    if (!service.errors().isEmpty())
        return tr("Remote control: not open (see the tooltip)");
    QStringList ports;
    if (service.videohubPort() != 0)
        ports << tr("Videohub %1").arg(service.videohubPort());
    if (service.controlPort() != 0)
        ports << tr("API %1").arg(service.controlPort());
    if (service.webPort() != 0)
        ports << tr("Web %1").arg(service.webPort());
    return ports.join(QStringLiteral(" \u00b7 "));
}

void CTitleFrame::clickMinimum()
{
    window()->showMinimized();
}

void CTitleFrame::clickClose()
{
    window()->close();
}

void CTitleFrame::slotActionSetID()
{
    if (!idDialog) {
        idDialog = new CAliasSetting(MatrixId, parentWidget());
        idDialog->setValueCheck(matrixIdProblem); // a typo never becomes ID 0
    }
    SettingsSnapshot &settings = settingsSnapshot();
    idDialog->setAliasKind(MatrixId);
    idDialog->setIndex(settings.id);
    idDialog->setNewText(QString::number(settings.id));
    if (idDialog->exec() != QDialog::Accepted)
        return;
    settings.id = idDialog->value().toInt(nullptr, 10); // the dialog took only a number
    SettingsStore::setMatrixId(settings.id);
    protocoladapter::getInstance().setMatrixId(settings.id);
}

QString CTitleFrame::matrixIdProblem(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool fits = false;
    text.toInt(&fits, 10);
    if (digits.match(text).hasMatch() && fits)
        return QString();
    return tr("The matrix ID must be a whole number from 0 to %1.").arg(INT_MAX);
}

void CTitleFrame::slotActionCopyright()
{
    CAboutversion about(parentWidget());
    about.exec();
}

void CTitleFrame::slotSwitchLang(QAction *action)
{
    // An exclusive choice: clicking the checked entry keeps it checked.
    for (QAction *entry : languageMenu->actions())
        entry->setChecked(false);
    action->setChecked(true);

    const int chosen = languageNumber(action->text());
    // A language given for this start only (--lang) differs from the stored one: choosing the
    // stored language then still switches the window to it.
    if (chosen == SettingsStore::getLangType() && chosen == settingsSnapshot().langType)
        return;
    settingsSnapshot().langType = chosen;
    SettingsStore::setLangType(chosen);
    emit changLang(chosen);
}

void CTitleFrame::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    lastX = event->globalPos().x();
    lastY = event->globalPos().y();
    QFrame::mousePressEvent(event);
}

void CTitleFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (pressed) {
        const QPoint now = event->globalPos();
        const QPoint by(now.x() - lastX, now.y() - lastY);
        lastX = now.x();
        lastY = now.y();
        window()->move(window()->pos() + by);
    }
    QFrame::mouseMoveEvent(event);
}

void CTitleFrame::mouseReleaseEvent(QMouseEvent *event)
{
    pressed = false;
    QFrame::mouseReleaseEvent(event);
}

void CTitleFrame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

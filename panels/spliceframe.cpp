/*
 * Builds the splice panel's four groups (input signals, splice model, splice address, audio) and
 * sends each choice through the protocoladapter singleton. Every send first passes
 * LinkGuard::require(); all but the splice model run under a scoped SendWatch, and only when
 * something went out without a failure does the panel remember it in lastSignal, lastAudio,
 * addressDisplay or turns. refreshSentMarks() turns that memory into a "sent" property the style
 * sheet keys on, plus tooltips, and runs after each change. Status from the adapter fills the
 * model fields and marks the turn state as reported; any link state but Up or Failed clears what
 * was remembered.
 */
#include "spliceframe.h"

#include "LinkGuard.h"
#include "OperatorNotice.h"
#include "SendWatch.h"
#include "protocol/protocoladapter.h"
#include "settings/DeviceFacts.h"
#include "settings/LogCategory.h"
#include "widgets/WordWrapLabel.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

// Button texts are a prefix plus a number from 1, and senderNumber strips the prefix to read the
// number back, e.g. "HDMI3" gives 3.
const QString HdmiPrefix = QStringLiteral("HDMI");
const QString AudioPrefix = QStringLiteral("UA");

// Items "1" to highest, so index i holds i + 1; a highest below 1 leaves the combo empty.
QComboBox *numberCombo(int highest)
{
    auto *combo = new QComboBox;
    for (int n = 1; n <= highest; ++n)
        combo->addItem(QString::number(n));
    return combo;
}

// Shows text in the combo when it is one of its items; anything else leaves the combo alone.
void selectItem(QComboBox *combo, const QString &text)
{
    // findText needs the whole text, so a value the combo lacks, e.g. 0, keeps the current
    // selection.
    const int index = combo->findText(text);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

spliceframe::spliceframe(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(buildSignalsGroup());
    layout->addWidget(buildModelGroup());
    layout->addWidget(buildAddressGroup());
    layout->addWidget(buildAudioGroup());
    // Runs after every group exists, since it sets all texts and then reads the combos in
    // refreshSentMarks.
    retranslate();

    // The string-based connect names matrixStatus by its type name; each onreceive status reaches
    // onGetStatus.
    connect(&protocoladapter::getInstance(), SIGNAL(onreceive(matrixStatus)), this,
            SLOT(onGetStatus(matrixStatus)));
    connect(&protocoladapter::getInstance(), &protocoladapter::linkStateChanged, this, &spliceframe::forgetSent);
}

void spliceframe::forgetSent(const LinkStatus &status)
{
    if (status.state == LinkState::Up || status.state == LinkState::Failed)
        return; // a failed open changes nothing on a link that stays up
    // With these cleared, refreshSentMarks removes every mark and sent tooltip.
    lastSignal = Preset::Signal::None;
    lastAudio = 0;
    addressDisplay = AddressDisplay::Unknown;
    turns = TurnKnowledge::Unknown;
    refreshSentMarks();
}

QPushButton *spliceframe::fixedButton(const QString &text, const char *slot)
{
    auto *button = new QPushButton(text); // device names: never translated
    // slot is a SLOT() string, so the connection is checked only at run time.
    connect(button, SIGNAL(clicked(bool)), this, slot);
    return button;
}

QGroupBox *spliceframe::buildSignalsGroup()
{
    signalsGroup = new QGroupBox(this);
    signalsGroup->setObjectName(QStringLiteral("signalsGroup"));
    auto *row = new QHBoxLayout(signalsGroup);
    // HDMI buttons first and DP last: refreshSentMarks marks the button whose position from 1
    // equals int(lastSignal).
    for (int n = 1; n <= DeviceFacts::WallHdmiCount; ++n)
        signalButtons << fixedButton(HdmiPrefix + QString::number(n), SLOT(onSignalsClick()));
    signalButtons << fixedButton(QStringLiteral("DP"), SLOT(onClickDP()));
    for (QPushButton *button : signalButtons)
        row->addWidget(button);
    return signalsGroup;
}

QGroupBox *spliceframe::buildModelGroup()
{
    modelGroup = new QGroupBox(this);
    rowLabel = new QLabel;
    columnLabel = new QLabel;
    rowGapLabel = new QLabel;
    columnGapLabel = new QLabel;
    rowCombo = numberCombo(DeviceFacts::WallSideMax);
    columnCombo = numberCombo(DeviceFacts::WallSideMax);
    // One validator serves both gap fields; it admits digits only, so a gap cannot be typed
    // negative, while an empty field is still allowed.
    auto *digitsOnly = new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$")), this);
    columnGapEdit = new QLineEdit;
    columnGapEdit->setValidator(digitsOnly);
    rowGapEdit = new QLineEdit;
    rowGapEdit->setValidator(digitsOnly);
    modelOkButton = new QPushButton;
    connect(modelOkButton, SIGNAL(clicked(bool)), this, SLOT(onSpliceModelClick()));

    auto *grid = new QGridLayout(modelGroup);
    grid->addWidget(rowLabel, 0, 0);
    grid->addWidget(rowCombo, 0, 1);
    grid->addWidget(columnLabel, 0, 2);
    grid->addWidget(columnCombo, 0, 3);
    grid->addWidget(rowGapLabel, 1, 0);
    grid->addWidget(rowGapEdit, 1, 1);
    grid->addWidget(columnGapLabel, 1, 2);
    grid->addWidget(columnGapEdit, 1, 3);
    // OK spans two columns on the second row, right of the gap fields.
    grid->addWidget(modelOkButton, 1, 4, 1, 2);
    return modelGroup;
}

QGroupBox *spliceframe::buildAddressGroup()
{
    addressGroup = new QGroupBox(this);
    openButton = new QPushButton;
    closeButton = new QPushButton;
    noTurnButton = new QPushButton;
    noTurnButton->setObjectName(QStringLiteral("noTurnButton"));
    turnButton = new QPushButton;
    turnButton->setObjectName(QStringLiteral("turnButton"));
    // The address row is the widest of the panel: the two labels break into two lines at their
    // spaces rather than squeezing the combos, which never get narrower than their numbers.
    physicalLabel = new WordWrapLabel;
    softwareLabel = new WordWrapLabel;
    physicalCombo = numberCombo(DeviceFacts::AddressCount);
    physicalCombo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    softwareCombo = numberCombo(DeviceFacts::AddressCount);
    softwareCombo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(openButton, SIGNAL(clicked(bool)), this, SLOT(onSpliceAddrOpen()));
    connect(closeButton, SIGNAL(clicked(bool)), this, SLOT(onSpliceAddrClose()));
    connect(noTurnButton, SIGNAL(clicked(bool)), this, SLOT(onSpliceAddrDone()));
    connect(turnButton, SIGNAL(clicked(bool)), this, SLOT(onSpliceAddrTrun()));
    // Which of Turn and No Turn is marked depends on the selected display's bit, so a new physical
    // address needs new marks.
    connect(physicalCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(refreshSentMarks()));

    auto *commands = new QHBoxLayout;
    commands->setContentsMargins(20, 0, 20, 0);
    commands->addStretch();
    commands->addWidget(openButton);
    commands->addWidget(closeButton);
    commands->addStretch();
    auto *addresses = new QHBoxLayout;
    addresses->addWidget(physicalLabel);
    addresses->addWidget(physicalCombo);
    addresses->addWidget(softwareLabel);
    addresses->addWidget(softwareCombo);
    addresses->addWidget(noTurnButton);
    addresses->addWidget(turnButton);
    auto *rows = new QVBoxLayout(addressGroup);
    rows->addLayout(commands);
    rows->addLayout(addresses);
    return addressGroup;
}

QGroupBox *spliceframe::buildAudioGroup()
{
    audioGroup = new QGroupBox(this);
    auto *row = new QHBoxLayout(audioGroup);
    for (int n = 1; n <= DeviceFacts::AudioCount; ++n) {
        audioButtons << fixedButton(AudioPrefix + QString::number(n), SLOT(onAudioSwitch()));
        row->addWidget(audioButtons.last());
    }
    return audioGroup;
}

// Meant for slots called by a button's signal; with any other sender, or text that is no number
// once the prefix is removed, the result is 0.
int spliceframe::senderNumber(const QString &prefix) const
{
    const auto *button = qobject_cast<const QPushButton *>(sender());
    return button ? QString(button->text()).remove(prefix, Qt::CaseSensitive).toInt() : 0;
}

void spliceframe::onSignalsClick()
{
    const int hdmi = senderNumber(HdmiPrefix);
    qCDebug(lcMatrix) << "signal changed: " << hdmi;
    if (!LinkGuard::require())
        return;
    // The watch lives across the adapter call, counting the sendData and sendFailed signals that
    // call emits.
    const SendWatch watch;
    protocoladapter::getInstance().setInputSignal(hdmi);
    // Only a send that went out whole is remembered; a refusal or failure keeps the previous mark.
    if (watch.wentOut())
        lastSignal = Preset::Signal(hdmi);
    // Runs either way, so the marks always follow what is remembered.
    refreshSentMarks();
}

void spliceframe::onClickDP()
{
    if (!LinkGuard::require())
        return;
    const SendWatch watch;
    protocoladapter::getInstance().selectDpSignal();
    if (watch.wentOut())
        lastSignal = Preset::Signal::Dp;
    refreshSentMarks();
}

// Returns true with gap set when the text is empty (read as 0) or a number up to GapMax; otherwise
// shows a refusal quoting the text entered and returns false.
bool spliceframe::readGap(const QLineEdit *field, const QString &name, int &gap) const
{
    const QString text = field->text();
    bool ok = true;
    gap = text.isEmpty() ? 0 : text.toInt(&ok); // digits only: a failed number is beyond the int range
    if (ok && gap <= DeviceFacts::GapMax)
        return true;
    OperatorNotice::instance().refuse(
        tr("The %1 must lie between 0 and %2 (entered: %3); nothing was sent.")
            .arg(name)
            .arg(DeviceFacts::GapMax)
            .arg(text));
    return false;
}

void spliceframe::onSpliceModelClick()
{
    if (!LinkGuard::require())
        return;
    const int columns = columnCombo->currentText().toInt();
    const int rows = rowCombo->currentText().toInt();
    int columnGap = 0;
    int rowGap = 0;
    // Column gap is checked first and the first refusal stops, so one click shows one notice at
    // most.
    if (!readGap(columnGapEdit, tr("Column Gap"), columnGap) || !readGap(rowGapEdit, tr("Row Gap"), rowGap))
        return;
    qCDebug(lcMatrix) << "Column: " << columns << "Row: " << rows << "Column Gap: " << columnGap
                      << "Row Gap: " << rowGap;
    // No mark is kept for the model, so no watch is needed; the fields show what onGetStatus last
    // filled or what the operator typed.
    protocoladapter::getInstance().setSpliceModel(rows, columns, rowGap, columnGap);
}

void spliceframe::onSpliceAddrOpen()
{
    if (!LinkGuard::require())
        return;
    const SendWatch watch;
    // Open and Close share addressDisplay, so the later successful send decides which of them is
    // marked.
    protocoladapter::getInstance().setSpliceAddressOpen(true);
    if (watch.wentOut())
        addressDisplay = AddressDisplay::Shown;
    refreshSentMarks();
}

void spliceframe::onSpliceAddrClose()
{
    if (!LinkGuard::require())
        return;
    const SendWatch watch;
    protocoladapter::getInstance().setSpliceAddressOpen(false);
    if (watch.wentOut())
        addressDisplay = AddressDisplay::Hidden;
    refreshSentMarks();
}

void spliceframe::onSpliceAddrDone()
{
    if (!LinkGuard::require())
        return;
    const SendWatch watch;
    // Both addresses are the combo texts, 1 to AddressCount.
    protocoladapter::getInstance().spliceAddrDone(physicalCombo->currentText().toInt(),
                                                  softwareCombo->currentText().toInt());
    // Either turn command makes the turn state assumed; which button gets the mark still comes
    // from the adapter's turn mask, read in refreshSentMarks.
    if (watch.wentOut())
        turns = TurnKnowledge::Assumed;
    refreshSentMarks();
}

void spliceframe::onSpliceAddrTrun()
{
    if (!LinkGuard::require())
        return;
    const SendWatch watch;
    protocoladapter::getInstance().spliceAddrTurn(physicalCombo->currentText().toInt(),
                                                  softwareCombo->currentText().toInt());
    if (watch.wentOut())
        turns = TurnKnowledge::Assumed;
    refreshSentMarks();
}

void spliceframe::onAudioSwitch()
{
    const int value = senderNumber(AudioPrefix);
    qCDebug(lcMatrix) << "Audio chang to : " << value;
    if (!LinkGuard::require())
        return;
    const SendWatch watch;
    protocoladapter::getInstance().switchAudio(value);
    if (watch.wentOut())
        lastAudio = value;
    refreshSentMarks();
}

void spliceframe::markSent(QPushButton *button, const QString &knowledge)
{
    // An unchanged property skips the unpolish and polish, which would restyle the button for
    // nothing.
    if (button->property("sent").toString() == knowledge)
        return;
    button->setProperty("sent", knowledge);
    button->style()->unpolish(button); // the style sheet keys on the property
    button->style()->polish(button);
}

// Displays 1 to 16 whose bit is set in the adapter's turn mask.
QString spliceframe::turnedDisplays() const
{
    QStringList turned;
    // Bit n - 1 stands for display n, e.g. mask 0x5 gives "1, 3".
    const unsigned mask = static_cast<unsigned>(protocoladapter::getInstance().currentTurnMask());
    for (int display = 1; display <= DeviceFacts::AddressCount; ++display) {
        if (mask & (1u << (display - 1)))
            turned << QString::number(display);
    }
    // An empty mask reads as the translated "none" in the tooltip.
    return turned.isEmpty() ? tr("none") : turned.join(QStringLiteral(", "));
}

void spliceframe::refreshSentMarks()
{
    const QString assumed = QStringLiteral("assumed");
    const QString sentTip = tr("Sent last by this panel: assumed, the device does not report it.");
    for (int k = 0; k < signalButtons.size(); ++k) {
        // A button is marked only when int(lastSignal) equals its position counted from 1; all
        // others lose mark and tooltip.
        const bool last = int(lastSignal) == k + 1;
        markSent(signalButtons.at(k), last ? assumed : QString());
        signalButtons.at(k)->setToolTip(last ? sentTip : QString());
    }
    for (int k = 0; k < audioButtons.size(); ++k) {
        // lastAudio 0 matches no button, since k + 1 starts at 1.
        const bool last = lastAudio == k + 1;
        markSent(audioButtons.at(k), last ? assumed : QString());
        audioButtons.at(k)->setToolTip(last ? sentTip : QString());
    }
    // Both follow one state, so at most one of Open and Close is marked.
    markSent(openButton, addressDisplay == AddressDisplay::Shown ? assumed : QString());
    markSent(closeButton, addressDisplay == AddressDisplay::Hidden ? assumed : QString());
    openButton->setToolTip(addressDisplay == AddressDisplay::Shown ? sentTip : QString());
    closeButton->setToolTip(addressDisplay == AddressDisplay::Hidden ? sentTip : QString());

    // Unknown turns give an empty knowledge, so neither turn button is marked then.
    const QString knowledge = turns == TurnKnowledge::Reported ? QStringLiteral("reported")
        : turns == TurnKnowledge::Assumed                      ? assumed
                                                               : QString();
    const int display = physicalCombo->currentText().toInt();
    // The selected display's bit chooses the marked button, e.g. display 3 with mask 0x4 marks
    // Turn and clears No Turn.
    const bool turned = protocoladapter::getInstance().currentTurnMask() & (1 << (display - 1));
    markSent(turnButton, turned ? knowledge : QString());
    markSent(noTurnButton, turned ? QString() : knowledge);
    const QString tip = turns == TurnKnowledge::Reported
        ? tr("Turned displays, as the device reported: %1")
        : tr("Turned displays, as this panel sent them (assumed, not read back): %1");
    // No tooltip while the turn state is unknown; otherwise it lists the turned displays.
    const QString turnTip = turns == TurnKnowledge::Unknown ? QString() : tip.arg(turnedDisplays());
    turnButton->setToolTip(turnTip);
    noTurnButton->setToolTip(turnTip);
}

void spliceframe::onGetStatus(matrixStatus status)
{
    // Only values the combos hold are selected; the gap fields take the reported numbers as they
    // come.
    selectItem(columnCombo, QString::number(status.column));
    selectItem(rowCombo, QString::number(status.row));
    columnGapEdit->setText(QString::number(status.columnGap));
    rowGapEdit->setText(QString::number(status.rowGap));
    turns = TurnKnowledge::Reported; // the model reply carries the turn mask
    refreshSentMarks();
}

// Fills preset from the fields and returns true, or sets why and returns false with preset partly
// written. Gaps are checked before rows and columns; unlike readGap, an empty gap field fails
// here, since toInt on empty text does not succeed.
bool spliceframe::presetValues(Preset &preset, QString &why) const
{
    bool rowGapRead = false;
    bool columnGapRead = false;
    preset.rowGap = rowGapEdit->text().toInt(&rowGapRead);
    preset.columnGap = columnGapEdit->text().toInt(&columnGapRead);
    const auto fits = [](bool read, int gap) { return read && gap >= 0 && gap <= DeviceFacts::GapMax; };
    if (!fits(rowGapRead, preset.rowGap) || !fits(columnGapRead, preset.columnGap)) {
        why = tr("the gaps must be numbers from 0 to %1").arg(DeviceFacts::GapMax);
        return false;
    }
    preset.rows = rowCombo->currentText().toInt();
    preset.columns = columnCombo->currentText().toInt();
    // Rows and columns must lie between 1 and Preset::WallSideMax.
    const auto holds = [](int side) { return side >= 1 && side <= Preset::WallSideMax; };
    if (!holds(preset.rows) || !holds(preset.columns)) {
        why = tr("rows and columns must be 1 to %1").arg(Preset::WallSideMax);
        return false;
    }
    preset.hasWall = true;
    // Signal and audio are what this panel last sent, None and 0 when nothing is remembered.
    preset.signal = lastSignal;
    preset.audio = lastAudio;
    return true;
}

void spliceframe::showPreset(const Preset &preset)
{
    // Wall fields change only for a preset with a wall.
    if (preset.hasWall) {
        selectItem(rowCombo, QString::number(preset.rows));
        selectItem(columnCombo, QString::number(preset.columns));
        rowGapEdit->setText(QString::number(preset.rowGap));
        columnGapEdit->setText(QString::number(preset.columnGap));
    }
    // A signal of None or audio of 0 keeps what the panel already remembers, so a preset without
    // them clears no mark.
    if (preset.signal != Preset::Signal::None)
        lastSignal = preset.signal;
    if (preset.audio != 0)
        lastAudio = preset.audio;
    refreshSentMarks();
}

void spliceframe::changeEvent(QEvent *event)
{
    // The base handler runs first; a language change then rewrites every text.
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void spliceframe::retranslate()
{
    signalsGroup->setTitle(tr("Input Signals"));
    modelGroup->setTitle(tr("Splice Model"));
    addressGroup->setTitle(tr("Splice Address"));
    audioGroup->setTitle(tr("Audio"));
    columnLabel->setText(tr("Column"));
    rowLabel->setText(tr("Row"));
    columnGapLabel->setText(tr("Column Gap"));
    rowGapLabel->setText(tr("Row Gap"));
    modelOkButton->setText(tr("OK"));
    openButton->setText(tr("Open"));
    closeButton->setText(tr("Close"));
    physicalLabel->setText(tr("physical address"));
    softwareLabel->setText(tr("Software address"));
    noTurnButton->setText(tr("No Turn"));
    turnButton->setText(tr("Turn"));
    // Called last, since its tooltips and "none" are translated too.
    refreshSentMarks();
}

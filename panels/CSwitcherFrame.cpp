#include "CSwitcherFrame.h"

#include "CAliasSetting.h"
#include "DefaultPortName.h"
#include "LinkGuard.h"
#include "OperatorNotice.h"
#include "RouteConfirmation.h"
#include "RouteSourceLabel.h"
#include "service/MatrixService.h"
#include "protocol/protocoladapter.h"
#include "settings/DeviceFacts.h"
#include "settings/AliasStore.h"
#include "settings/PortName.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {

constexpr int FourChannelsIndex = DeviceFacts::InputCount - 1; // the last input box feeds four channels at once
constexpr int OutputRows = 4;
constexpr int InputGroupMinHeight = 142;
constexpr int OutputGroupMinHeight = 112;
constexpr int HighestSwitchType = 3;
constexpr int OneByOneOutputs = DeviceFacts::OneByOneCount;
const QKeySequence SwitchShortcut(Qt::CTRL | Qt::Key_Return);

QStringList allOutputNumbers()
{
    QStringList outputs;
    for (int n = 1; n <= DeviceFacts::OutputCount; ++n)
        outputs << QString::number(n);
    return outputs;
}

QList<int> firstOutputs(int count)
{
    QList<int> outputs;
    for (int k = 0; k < count; ++k)
        outputs << k;
    return outputs;
}

QList<int> outputIndexes(const QStringList &numbers)
{
    QList<int> outputs;
    for (const QString &number : numbers)
        outputs << number.toInt() - 1;
    return outputs;
}

// Where a check box's text begins: past its indicator and the gap after it.
int textIndent(const QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
}

bool anyLinkUp()
{
    const protocoladapter &adapter = protocoladapter::getInstance();
    return adapter.linkStatus(LinkKind::Serial).state == LinkState::Up
        || adapter.linkStatus(LinkKind::Net).state == LinkState::Up;
}

} // namespace

CSwitcherFrame::CSwitcherFrame(QWidget *parent)
    : QFrame(parent)
    , aliases(new AliasStore)
{
    buildInputs();
    buildOutputs();
    buildButtons();

    const int type = settingsSnapshot().audio;
    hasStartType = type >= 0 && type <= HighestSwitchType;
    startType = type;

    groupRow = new QHBoxLayout;
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->addWidget(inputGroup, 1);
    groupRow->addWidget(outputGroup, 4);
    outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(10, 0, 10, 0);
    outerLayout->addLayout(groupRow);
    outerLayout->addLayout(buttonRow);

    connect(switchButton, SIGNAL(clicked(bool)), this, SLOT(clickSwitcher()));
    connect(switchAllButton, SIGNAL(clicked(bool)), this, SLOT(clickSwitchToAll()));
    connect(oneByOneButton, SIGNAL(clicked(bool)), this, SLOT(clickSwitchOneByOne()));
    connect(this, SIGNAL(clickInput(int)), this, SLOT(clickInputSlot(int)));
    connect(this, SIGNAL(clickOutput(int)), this, SLOT(clickOutputSlot(int)));
    connect(this, SIGNAL(renameOutput(int)), this, SLOT(renameOutputSlot(int)));
    connect(this, SIGNAL(renameInput(int)), this, SLOT(renameInputSlot(int)));
    const protocoladapter *adapter = &protocoladapter::getInstance();
    connect(adapter, SIGNAL(routeTableChanged(QMap<int, int>, bool)), this,
            SLOT(onRouteTableChanged(QMap<int, int>, bool)));
    connect(adapter, SIGNAL(linkStateChanged(LinkStatus)), this, SLOT(onLinkStateChanged(LinkStatus)));
    followRemoteNames();
}

// The panel's names are the service's: a client that renames a channel renames it here too.
void CSwitcherFrame::followRemoteNames()
{
    MatrixState &state = MatrixService::panelService().state();
    state.attachNames(aliases);
    connect(&state, &MatrixState::inputNameChanged, this, [this](int index) {
        if (index < DeviceFacts::InputCount) {
            showBoxText(true, index);
            refreshSources();
        }
    });
    connect(&state, &MatrixState::outputNameChanged, this, [this](int index) {
        if (index < DeviceFacts::OutputCount)
            showBoxText(false, index);
    });
    connect(&state, &MatrixState::lockChanged, this, [this](int index) {
        if (index < DeviceFacts::OutputCount)
            showBoxText(false, index);
    });
}

// A take to an output another controller holds is refused whole, naming who holds it.
bool CSwitcherFrame::refuseLocked(const QList<int> &outputs) const
{
    const MatrixState &state = MatrixService::panelService().state();
    const QList<int> locked = state.lockedAgainst(outputs, 0);
    if (locked.isEmpty())
        return false;
    QStringList named;
    for (int output : locked)
        named << tr("output %1 (held by %2)").arg(output + 1).arg(state.lockHolder(output));
    OperatorNotice::instance().refuse(tr("Locked by another controller: %1; nothing was sent.").arg(named.join(QStringLiteral(", "))));
    return true;
}

// Puts back the switch type the panel started with, then lets the alias store save its file.
CSwitcherFrame::~CSwitcherFrame()
{
    if (hasStartType) {
        settingsSnapshot().audio = startType;
        SettingsStore::setAudio(startType);
    }
    MatrixState &state = MatrixService::panelService().state();
    if (state.names() == aliases)
        state.attachNames(nullptr);
    delete aliases;
}

QSize CSwitcherFrame::minimumSizeHint() const
{
    return QSize(QFrame::minimumSizeHint().width(), sizeHint().height());
}

QGroupBox *CSwitcherFrame::buildGroup(QGridLayout *&grid)
{
    // No scroll area: every box and source line stays in sight, and the layout keeps the room
    // they need (the console below gives way).
    auto *group = new QGroupBox(this);
    grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 0); // the group's padding already sets the title apart
    return group;
}

CheckBoxWithMenu *CSwitcherFrame::addBox(QGridLayout *grid, int row, int column, int index,
                                         QSignalMapper *clickMapper, QSignalMapper *renameMapper,
                                         QWidget *below)
{
    auto *box = new CheckBoxWithMenu;
    box->setMenuText(tr("Rename"));
    clickMapper->setMapping(box, index);
    renameMapper->setMapping(box, index);
    if (below) {
        // The source has a line of its own, under the box's text, so neither cuts the other short.
        auto *cell = new QVBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(box);
        cell->addWidget(below);
        below->setContentsMargins(textIndent(box), 0, 0, 0);
        grid->addLayout(cell, row, column);
    } else {
        grid->addWidget(box, row, column);
    }
    connect(box, SIGNAL(clicked(bool)), clickMapper, SLOT(map()));
    connect(box, SIGNAL(trigger()), renameMapper, SLOT(map()));
    return box;
}

void CSwitcherFrame::buildInputs()
{
    QGridLayout *grid = nullptr;
    inputGroup = buildGroup(grid);
    inputGroup->setTitle(tr("Matrix In"));
    inputGroup->setMinimumHeight(InputGroupMinHeight);
    grid->setVerticalSpacing(0); // the five boxes share the group's height evenly, all in sight
    inputClickMapper = new QSignalMapper(this);
    inputRenameMapper = new QSignalMapper(this);
    inputSelection.reset();
    for (int i = 0; i < DeviceFacts::InputCount; ++i) {
        inputBoxes << addBox(grid, i, 0, i, inputClickMapper, inputRenameMapper);
        inputBoxes.last()->setText(boxText(true, i));
    }
    connect(inputRenameMapper, SIGNAL(mappedInt(int)), this, SIGNAL(renameInput(int)));
    connect(inputClickMapper, SIGNAL(mappedInt(int)), this, SIGNAL(clickInput(int)));
}

void CSwitcherFrame::buildOutputs()
{
    QGridLayout *grid = nullptr;
    outputGroup = buildGroup(grid);
    outputGroup->setTitle(tr("Matrix Out"));
    outputGroup->setMinimumHeight(OutputGroupMinHeight);
    grid->setVerticalSpacing(0); // each output's source line already sets the rows apart
    outputClickMapper = new QSignalMapper(this);
    outputRenameMapper = new QSignalMapper(this);
    for (int i = 0; i < DeviceFacts::OutputCount; ++i) {
        sourceLabels << new RouteSourceLabel;
        outputBoxes << addBox(grid, i % OutputRows, i / OutputRows, i, outputClickMapper, outputRenameMapper,
                              sourceLabels.last());
        outputBoxes.last()->setText(boxText(false, i));
    }
    outputSelection.reset();
    connect(outputClickMapper, SIGNAL(mappedInt(int)), this, SIGNAL(clickOutput(int)));
    connect(outputRenameMapper, SIGNAL(mappedInt(int)), this, SIGNAL(renameOutput(int)));
}

void CSwitcherFrame::buildButtons()
{
    switchButton = new QPushButton(tr("Switch"));
    switchButton->setShortcut(SwitchShortcut);
    switchButton->setToolTip(switchToolTip());
    switchAllButton = new QPushButton(tr("Switch All"));
    oneByOneButton = new QPushButton(tr("One By One"));
    buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(switchButton);
    buttonRow->addWidget(switchAllButton);
    buttonRow->addWidget(oneByOneButton);
    buttonRow->addStretch();
}

QString CSwitcherFrame::switchToolTip() const
{
    return tr("Send the ticked input to the ticked outputs (%1)")
        .arg(switchButton->shortcut().toString(QKeySequence::NativeText));
}

void CSwitcherFrame::untickOthers(const QList<CheckBoxWithMenu *> &boxes, int keep,
                                  QSignalMapper *clickMapper, const char *panelSignal)
{
    disconnect(clickMapper, SIGNAL(mappedInt(int)), this, panelSignal);
    for (int i = 0; i < boxes.size(); ++i) {
        if (i != keep && boxes.at(i)->isChecked())
            boxes.at(i)->setChecked(false);
    }
    connect(clickMapper, SIGNAL(mappedInt(int)), this, panelSignal);
}

void CSwitcherFrame::clickInputSlot(int index)
{
    inputSelection.reset();
    untickOthers(inputBoxes, index, inputClickMapper, SIGNAL(clickInput(int)));
    if (inputBoxes.value(index) && inputBoxes.at(index)->isChecked())
        inputSelection.set(index);
}

void CSwitcherFrame::clickOutputSlot(int index)
{
    if (settingsSnapshot().audio == EdidType) {
        outputSelection.reset();
        untickOthers(outputBoxes, index, outputClickMapper, SIGNAL(clickOutput(int)));
    }
    if (outputBoxes.value(index) && outputBoxes.at(index)->isChecked())
        outputSelection.set(index);
    else
        outputSelection.reset(index);
}

QList<int> CSwitcherFrame::selectedInputs() const
{
    QList<int> inputs;
    for (size_t i = 0; i < inputSelection.size(); ++i) {
        if (inputSelection.test(i))
            inputs << int(i);
    }
    return inputs;
}

QStringList CSwitcherFrame::selectedOutputs() const
{
    QStringList outputs;
    for (size_t n = 1; n <= outputSelection.size(); ++n) {
        if (outputSelection.test(n - 1))
            outputs << QString::number(n);
    }
    return outputs;
}

bool CSwitcherFrame::requireOneInput(const QList<int> &inputs) const
{
    if (inputs.size() == 1 || (!inputs.isEmpty() && inputs.first() == FourChannelsIndex))
        return true;
    OperatorNotice::instance().refuse(tr("Tick one input first: nothing was sent."));
    return false;
}

void CSwitcherFrame::clickSwitcher()
{
    if (!LinkGuard::require())
        return;
    const QList<int> inputs = selectedInputs();
    const QStringList outputs = selectedOutputs();
    if (!requireOneInput(inputs))
        return;
    if (outputs.isEmpty()) {
        OperatorNotice::instance().refuse(tr("Tick at least one output first: nothing was sent."));
        return;
    }
    if (!refuseLocked(outputIndexes(outputs)) && confirmUnreadRoutes(outputIndexes(outputs)))
        sendTake(inputs.first(), outputs);
}

void CSwitcherFrame::clickSwitchToAll()
{
    if (!LinkGuard::require())
        return;
    const QList<int> inputs = selectedInputs();
    if (requireOneInput(inputs) && !refuseLocked(firstOutputs(DeviceFacts::OutputCount))
        && confirmUnreadRoutes(firstOutputs(DeviceFacts::OutputCount)))
        sendTake(inputs.first(), allOutputNumbers());
}

void CSwitcherFrame::clickSwitchOneByOne()
{
    if (LinkGuard::require() && !refuseLocked(firstOutputs(OneByOneOutputs)) && confirmUnreadRoutes(firstOutputs(OneByOneOutputs)))
        protocoladapter::getInstance().switchOneByOne();
}

// The adapter announces a route table it assumes only after the frame was written, so that
// announcement during the call is the proof the take went out; a refused or failed take keeps
// the ticks for another try.
void CSwitcherFrame::sendTake(int input, const QStringList &outputs)
{
    protocoladapter &adapter = protocoladapter::getInstance();
    bool sent = false;
    const QMetaObject::Connection watch = connect(&adapter, &protocoladapter::routeTableChanged, this,
                                                  [&sent](const QMap<int, int> &, bool reported) {
                                                      sent = sent || !reported;
                                                  });
    adapter.switchToOutputs(input, outputs);
    disconnect(watch);
    if (sent)
        untickOutputs();
}

void CSwitcherFrame::untickOutputs()
{
    for (CheckBoxWithMenu *box : outputBoxes)
        box->setChecked(false);
    outputSelection.reset();
}

bool CSwitcherFrame::confirmUnreadRoutes(const QList<int> &targeted)
{
    const protocoladapter &adapter = protocoladapter::getInstance();
    if (routesSettled || adapter.lastRouteReplyRead())
        return true;
    const QStringList changes = RouteConfirmation::changes(adapter.currentRouteTable(), targeted,
                                                           [this](int input) { return sourceName(input); });
    // A route that sets every output itself overwrites nothing the operator left alone.
    if (!changes.isEmpty() && !RouteConfirmation::ask(this, changes))
        return false;
    routesSettled = true;
    return true;
}

void CSwitcherFrame::onRouteTableChanged(QMap<int, int> table, bool reported)
{
    for (int k = 0; k < sourceLabels.size(); ++k) {
        if (!table.contains(k))
            continue;
        RouteSourceLabel *label = sourceLabels.at(k);
        const int input = table.value(k);
        // Sending an output the input the device reported for it leaves that report standing.
        const bool stillReported = label->knowledge() == RouteSourceLabel::Knowledge::Reported
            && label->input() == input;
        label->setRoute(input, reported || stillReported ? RouteSourceLabel::Knowledge::Reported
                                                         : RouteSourceLabel::Knowledge::Assumed);
    }
    if (reported)
        routesSettled = true;
    refreshSources();
}

// Every open, loss or close starts a new link: its routes are to be read (or confirmed) anew,
// and with no link up at all the panel no longer knows what the outputs show.
void CSwitcherFrame::onLinkStateChanged(LinkStatus)
{
    routesSettled = false;
    if (anyLinkUp())
        return;
    for (RouteSourceLabel *label : sourceLabels)
        label->setUnknown();
}

void CSwitcherFrame::renameInputSlot(int index)
{
    rename(MatrixIn, index);
}

void CSwitcherFrame::renameOutputSlot(int index)
{
    rename(MatrixOut, index);
}

void CSwitcherFrame::rename(int kind, int index)
{
    const bool input = kind == MatrixIn;
    const QList<CheckBoxWithMenu *> &boxes = input ? inputBoxes : outputBoxes;
    if (!boxes.value(index))
        return;
    if (!aliasDialog) {
        // Without a parent window the panel keeps the dialog itself, so it is not leaked.
        aliasDialog = new CAliasSetting(kind, parentWidget() ? parentWidget() : this);
        aliasDialog->setValueCheck([](const QString &name) { return nameRefusal(name); });
    } else {
        aliasDialog->setAliasKind(kind);
    }
    aliasDialog->setIndex(index);
    aliasDialog->setDefaultText(defaultBoxText(input, index)); // the box as the operator knows it
    aliasDialog->setNewText(boxText(input, index)); // what the box reads, not a stored default
    if (aliasDialog->exec() != QDialog::Accepted)
        return;
    // Choosing the box's default text (or any language's) takes the name away: the store keeps
    // none, and the box follows the language like any other unnamed one.
    if (!storeAlias(input, index, aliasDialog->value()))
        OperatorNotice::instance().refuse(
            tr("The name could not be written to %1; it is kept until the program ends.")
                .arg(QLatin1String(AliasStore::FileName)));
    showBoxText(input, index);
    if (input)
        refreshSources();
}

// The rule every face of the service holds names to, in the panel's own words.
QString CSwitcherFrame::nameRefusal(const QString &name)
{
    return PortName::isAcceptable(name)
               ? QString()
               : tr("A name holds at most %1 characters and no control characters.").arg(PortName::MaxLength);
}

QString CSwitcherFrame::storedAlias(bool input, int index) const
{
    return input ? aliases->inputAlias(index) : aliases->outputAlias(index);
}

// Through the service's state, so that its remote clients learn the new name; kept in the audit
// log either way.
bool CSwitcherFrame::storeAlias(bool input, int index, const QString &name)
{
    MatrixService &service = MatrixService::panelService();
    const bool written = writeAlias(service.state(), input, index, name);
    service.audit().record(service.localOperator(), AuditLog::labelChange(input, index, name), written,
                           written ? QString() : QStringLiteral("the alias file could not be written"));
    return written;
}

bool CSwitcherFrame::writeAlias(MatrixState &state, bool input, int index, const QString &name)
{
    if (state.names() != aliases)
        return input ? aliases->setInputAlias(index, name) : aliases->setOutputAlias(index, name);
    // A name the panel could not write is kept until it ends, as its operator is told, and the
    // other clients see it as the panel does.
    const QString origin = MatrixService::panelService().localOrigin();
    const auto keep = AliasStore::IfUnwritten::KeepAndRetry;
    return input ? state.setInputName(index, name, origin, keep) : state.setOutputName(index, name, origin, keep);
}

QString CSwitcherFrame::defaultBoxText(bool input, int index) const
{
    return DefaultPortName::of(input, index);
}

QString CSwitcherFrame::boxText(bool input, int index) const
{
    const bool renamed = input ? aliases->isInputRenamed(index) : aliases->isOutputRenamed(index);
    return renamed ? storedAlias(input, index) : defaultBoxText(input, index);
}

// The box shortens a long name; its tool tip shows it whole, and who holds an output's lock.
void CSwitcherFrame::showBoxText(bool input, int index)
{
    CheckBoxWithMenu *box = (input ? inputBoxes : outputBoxes).at(index);
    const bool renamed = input ? aliases->isInputRenamed(index) : aliases->isOutputRenamed(index);
    box->setText(boxText(input, index));
    QStringList tip;
    if (renamed)
        tip << storedAlias(input, index);
    const MatrixState &state = MatrixService::panelService().state();
    const bool locked = !input && state.lockOwner(index) != 0;
    if (locked)
        tip << tr("Locked by %1").arg(state.lockHolder(index));
    box->setToolTip(tip.join(QLatin1Char('\n')));
    if (box->property("locked").toBool() != locked) {
        box->setProperty("locked", locked);
        box->style()->unpolish(box); // the style sheet keys on the property
        box->style()->polish(box);
    }
}

void CSwitcherFrame::applyBoxTexts()
{
    for (int i = 0; i < DeviceFacts::InputCount; ++i)
        showBoxText(true, i);
    for (int i = 0; i < DeviceFacts::OutputCount; ++i)
        showBoxText(false, i);
}

QString CSwitcherFrame::sourceName(int input) const
{
    return boxText(true, input);
}

QString CSwitcherFrame::shortSourceName(int input) const
{
    if (aliases->isInputRenamed(input))
        return aliases->inputAlias(input);
    if (input == FourChannelsIndex)
        return tr("4 Ch");
    return tr("In%1").arg(input + 1);
}

void CSwitcherFrame::refreshSources()
{
    for (RouteSourceLabel *label : sourceLabels) {
        if (label->input() >= 0)
            label->setSourceName(shortSourceName(label->input()), sourceName(label->input()));
    }
}

void CSwitcherFrame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// After a language change the boxes without a name of their own read the new language's default;
// the names the operator gave stay.
void CSwitcherFrame::retranslate()
{
    inputGroup->setTitle(tr("Matrix In"));
    outputGroup->setTitle(tr("Matrix Out"));
    for (int i = 0; i < DeviceFacts::InputCount; ++i) {
        if (i != FourChannelsIndex) // the "4 Channels" entry keeps its first text
            inputBoxes.at(i)->setMenuText(tr("Rename"));
    }
    for (CheckBoxWithMenu *box : outputBoxes)
        box->setMenuText(tr("Rename"));
    applyBoxTexts();
    refreshSources();
    switchButton->setText(tr("Switch"));
    switchButton->setToolTip(switchToolTip());
    switchAllButton->setText(tr("Switch All"));
    oneByOneButton->setText(tr("One By One"));
}

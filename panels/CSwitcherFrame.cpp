#include "CSwitcherFrame.h"

#include "CAliasSetting.h"
#include "protocol/protocoladapter.h"
#include "settings/AliasStore.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {

constexpr int FourChannelsIndex = 4; // the fifth input box feeds four channels at once
constexpr int OutputRows = 4;
constexpr int InputGroupMinHeight = 142;
constexpr int OutputGroupMinHeight = 112;
constexpr int HighestSwitchType = 3;
const QKeySequence SwitchShortcut(Qt::CTRL | Qt::Key_Return);

QStringList allOutputNumbers()
{
    QStringList outputs;
    for (int n = 1; n <= CSwitcherFrame::OutputCount; ++n)
        outputs << QString::number(n);
    return outputs;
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
}

// Puts back the switch type the panel started with, then lets the alias store save its file.
CSwitcherFrame::~CSwitcherFrame()
{
    if (hasStartType) {
        settingsSnapshot().audio = startType;
        SettingsStore::setAudio(startType);
    }
    delete aliases;
}

QGroupBox *CSwitcherFrame::buildGroup(QGridLayout *&grid)
{
    auto *group = new QGroupBox(this);
    auto *frame = new QFrame;
    grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(frame);
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 10, 0, 0);
    row->addWidget(scroll);
    return group;
}

CheckBoxWithMenu *CSwitcherFrame::addBox(QGridLayout *grid, int row, int column, int index,
                                         QSignalMapper *clickMapper, QSignalMapper *renameMapper)
{
    auto *box = new CheckBoxWithMenu;
    box->setMenuText(tr("Rename"));
    clickMapper->setMapping(box, index);
    renameMapper->setMapping(box, index);
    grid->addWidget(box, row, column);
    connect(box, SIGNAL(clicked(bool)), clickMapper, SLOT(map()));
    connect(box, SIGNAL(trigger()), renameMapper, SLOT(map()));
    return box;
}

void CSwitcherFrame::buildInputs()
{
    inputPrefix = tr("Input");
    QGridLayout *grid = nullptr;
    inputGroup = buildGroup(grid);
    inputGroup->setTitle(tr("Matrix In"));
    inputGroup->setMinimumHeight(InputGroupMinHeight);
    grid->setVerticalSpacing(0); // the five boxes share the group's height evenly, all in sight
    inputClickMapper = new QSignalMapper(this);
    inputRenameMapper = new QSignalMapper(this);
    inputSelection.reset();
    for (int i = 0; i < InputCount; ++i) {
        CheckBoxWithMenu *box = addBox(grid, i, 0, i, inputClickMapper, inputRenameMapper);
        box->setText(i == FourChannelsIndex ? tr("4 Channels") : inputPrefix + QString::number(i + 1));
        inputBoxes << box;
    }
    connect(inputRenameMapper, SIGNAL(mappedInt(int)), this, SIGNAL(renameInput(int)));
    connect(inputClickMapper, SIGNAL(mappedInt(int)), this, SIGNAL(clickInput(int)));
}

void CSwitcherFrame::buildOutputs()
{
    outputPrefix = tr("Output");
    QGridLayout *grid = nullptr;
    outputGroup = buildGroup(grid);
    outputGroup->setTitle(tr("Matrix Out"));
    outputGroup->setMinimumHeight(OutputGroupMinHeight);
    outputClickMapper = new QSignalMapper(this);
    outputRenameMapper = new QSignalMapper(this);
    for (int i = 0; i < OutputCount; ++i) {
        CheckBoxWithMenu *box = addBox(grid, i % OutputRows, i / OutputRows, i, outputClickMapper,
                                       outputRenameMapper);
        box->setText(outputPrefix + QString::number(i + 1));
        outputBoxes << box;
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

void CSwitcherFrame::clickSwitcher()
{
    const QList<int> inputs = selectedInputs();
    QStringList outputs;
    for (size_t n = 1; n <= outputSelection.size(); ++n) {
        if (outputSelection.test(n - 1))
            outputs << QString::number(n);
    }
    if (inputs.size() == 1 && !outputs.isEmpty())
        protocoladapter::getInstance().switchToOutputs(inputs.first(), outputs);
}

void CSwitcherFrame::clickSwitchToAll()
{
    const QList<int> inputs = selectedInputs();
    if (inputs.isEmpty())
        return;
    if (inputs.first() == FourChannelsIndex || inputs.size() == 1)
        protocoladapter::getInstance().switchToOutputs(inputs.first(), allOutputNumbers());
}

void CSwitcherFrame::clickSwitchOneByOne()
{
    protocoladapter::getInstance().switchOneByOne();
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
    } else {
        aliasDialog->setAliasKind(kind);
    }
    aliasDialog->setIndex(index);
    aliasDialog->setNewText(input ? aliases->inputAlias(index) : aliases->outputAlias(index));
    if (aliasDialog->exec() != QDialog::Accepted)
        return;
    const QString name = aliasDialog->value();
    if (input)
        aliases->setInputAlias(index, name);
    else
        aliases->setOutputAlias(index, name);
    boxes.at(index)->setText(name);
    boxes.at(index)->setToolTip(name); // the box shortens a long name; its tool tip shows it whole
}

void CSwitcherFrame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// After a language change every box shows its default label again, aliases included.
void CSwitcherFrame::retranslate()
{
    inputGroup->setTitle(tr("Matrix In"));
    outputGroup->setTitle(tr("Matrix Out"));
    inputPrefix = tr("Input");
    outputPrefix = tr("Output");
    for (int i = 0; i < InputCount; ++i) {
        if (i == FourChannelsIndex) {
            inputBoxes.at(i)->setText(tr("4 Channels")); // its menu entry keeps its first text
            continue;
        }
        inputBoxes.at(i)->setMenuText(tr("Rename"));
        inputBoxes.at(i)->setText(tr("Matrix In") + QString::number(i + 1));
        inputBoxes.at(i)->setToolTip(QString());
    }
    for (int i = 0; i < OutputCount; ++i) {
        outputBoxes.at(i)->setMenuText(tr("Rename"));
        outputBoxes.at(i)->setText(tr("Matrix Out") + QString::number(i + 1));
        outputBoxes.at(i)->setToolTip(QString());
    }
    switchButton->setText(tr("Switch"));
    switchButton->setToolTip(switchToolTip());
    switchAllButton->setText(tr("Switch All"));
    oneByOneButton->setText(tr("One By One"));
}

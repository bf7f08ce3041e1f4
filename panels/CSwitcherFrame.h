#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <bitset>

class AliasStore;
class CAliasSetting;
class CheckBoxWithMenu;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSignalMapper;
class QVBoxLayout;

// Routes the matrix's inputs to its outputs: one input box and any output boxes are ticked and an
// action button hands them to the protocol adapter. Every box can be renamed from its menu; the
// names live in the panel's alias store.
class CSwitcherFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int InputCount = 5;
    static constexpr int OutputCount = 16;
    static constexpr int EdidType = 3; // switch type that allows a single output

    explicit CSwitcherFrame(QWidget *parent = nullptr);
    ~CSwitcherFrame() override;

signals:
    void clickOutput(int index);
    void clickInput(int index);
    void renameInput(int index);
    void renameOutput(int index);

public slots:
    void clickInputSlot(int index);
    void clickOutputSlot(int index);
    void clickSwitcher();
    void clickSwitchToAll();
    void clickSwitchOneByOne();
    void renameInputSlot(int index);
    void renameOutputSlot(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    using Selection = std::bitset<128>;

    QGroupBox *buildGroup(QGridLayout *&grid);
    CheckBoxWithMenu *addBox(QGridLayout *grid, int row, int column, int index,
                             QSignalMapper *clickMapper, QSignalMapper *renameMapper);
    void buildInputs();
    void buildOutputs();
    void buildButtons();
    void retranslate();
    QString switchToolTip() const;
    // Unticks every box of the list but the one at keep, without the clicks reaching the panel.
    void untickOthers(const QList<CheckBoxWithMenu *> &boxes, int keep, QSignalMapper *clickMapper,
                      const char *panelSignal);
    QList<int> selectedInputs() const;
    void rename(int kind, int index);

    QGroupBox *inputGroup = nullptr;
    QGroupBox *outputGroup = nullptr;
    QHBoxLayout *buttonRow = nullptr;
    QPushButton *switchButton = nullptr;
    QPushButton *switchAllButton = nullptr;
    QPushButton *oneByOneButton = nullptr;
    QSignalMapper *outputClickMapper = nullptr;
    QSignalMapper *inputClickMapper = nullptr;
    Selection outputSelection;
    Selection inputSelection;
    QList<CheckBoxWithMenu *> inputBoxes;
    QList<CheckBoxWithMenu *> outputBoxes;
    QSignalMapper *inputRenameMapper = nullptr;
    QSignalMapper *outputRenameMapper = nullptr;
    AliasStore *aliases = nullptr;
    CAliasSetting *aliasDialog = nullptr;
    QVBoxLayout *outerLayout = nullptr;
    QHBoxLayout *groupRow = nullptr;
    QString inputPrefix;
    QString outputPrefix;
    bool hasStartType = false;
    int startType = 0;
};

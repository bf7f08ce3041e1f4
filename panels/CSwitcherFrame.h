#pragma once

#include "protocol/LinkStatus.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>

#include <bitset>

class AliasStore;
class CAliasSetting;
class CheckBoxWithMenu;
class MatrixState;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QSignalMapper;
class QVBoxLayout;
class RouteSourceLabel;

// Routes the matrix's inputs to its outputs: one input box and any output boxes are ticked and an
// action button hands them to the protocol adapter. Beside each output stands the input it shows,
// as the device reported it or as this panel sent it. Every box can be renamed from its menu; the
// names live in the panel's alias store and are shown from the start.
class CSwitcherFrame : public QFrame
{
    Q_OBJECT

public:
    static constexpr int EdidType = 3; // switch type that allows a single output

    explicit CSwitcherFrame(QWidget *parent = nullptr);
    ~CSwitcherFrame() override;

    // An input's or output's (from 0) name as its box shows it.
    QString channelName(bool input, int index) const { return boxText(input, index); }

    // Every box and source line in sight: the panel is not squeezed below the room it asks for
    // (where room is short it scrolls instead).
    QSize minimumSizeHint() const override;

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
    void onRouteTableChanged(QMap<int, int> table, bool reported);
    void onLinkStateChanged(LinkStatus status);

protected:
    void changeEvent(QEvent *event) override;

private:
    using Selection = std::bitset<128>;

    QGroupBox *buildGroup(QGridLayout *&grid);
    CheckBoxWithMenu *addBox(QGridLayout *grid, int row, int column, int index,
                             QSignalMapper *clickMapper, QSignalMapper *renameMapper,
                             QWidget *below = nullptr);
    void buildInputs();
    void buildOutputs();
    void buildButtons();
    void retranslate();
    QString switchToolTip() const;
    // Unticks every box of the list but the one at keep, without the clicks reaching the panel.
    void untickOthers(const QList<CheckBoxWithMenu *> &boxes, int keep, QSignalMapper *clickMapper,
                      const char *panelSignal);
    QList<int> selectedInputs() const;
    QStringList selectedOutputs() const;
    // One input ticked (the single-input rule allows no more); otherwise says why nothing is sent.
    bool requireOneInput(const QList<int> &inputs) const;
    // On a link whose routes could not be read, asks before outputs not in targeted (from 0) are
    // set as the panel holds them; true when the route may go out.
    bool confirmUnreadRoutes(const QList<int> &targeted);
    // Hands a take to the adapter; once its frame went out the output ticks clear (the input tick
    // stays), so the next take moves only the outputs ticked after it.
    void sendTake(int input, const QStringList &outputs);
    void untickOutputs();
    bool refuseLocked(const QList<int> &outputs) const;
    void rename(int kind, int index);
    void followRemoteNames();
    static QString nameRefusal(const QString &name);
    QString storedAlias(bool input, int index) const;
    bool storeAlias(bool input, int index, const QString &name);
    bool writeAlias(MatrixState &state, bool input, int index, const QString &name);
    // What a box without a name of its own shows, and what it shows now.
    QString defaultBoxText(bool input, int index) const;
    QString boxText(bool input, int index) const;
    void showBoxText(bool input, int index);
    void applyBoxTexts();
    // How an input (from 0) is named: as its box reads; beside an output, where room is short, a
    // default reads shorter ("In2").
    QString sourceName(int input) const;
    QString shortSourceName(int input) const;
    void refreshSources();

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
    QList<RouteSourceLabel *> sourceLabels;
    // The operator agreed to send the panel's table on this link, or it is the device's own.
    bool routesSettled = false;
    bool hasStartType = false;
    int startType = 0;
};

#pragma once

#include "IpCardInfo.h"
#include "protocol/LinkStatus.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CAliasSetting;
class CConfigIPDlg;
class CIPEdit;
class IpCardStore;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;

// The device's network cards: a checked table kept in the card file, its buttons and menu, and
// the address fields under it that follow the current card. The state of the links is read from
// the protocol adapter whenever it matters; the panel that hosts this one opens and closes them.
class CardTablePanel : public QGroupBox
{
    Q_OBJECT

public:
    explicit CardTablePanel(QWidget *parent = nullptr);
    ~CardTablePanel() override;

    // Reads a network card reply "HNW<ip>,<port>,<subnet>,<gateway>,<mac>[,...]"; false when the
    // reply is not one or carries fewer than five fields.
    static bool cardFromReply(const QString &reply, IpCardInfo &card);
    // The card's name and address, as questions and notices name it.
    static QString cardName(const IpCardInfo &card);

    // The host's link button takes its place in the button column, under "Add".
    void placeLinkButton(QPushButton *button);
    // The card whose check mark comes first: the one the network link goes to.
    std::optional<IpCardInfo> firstTickedCard() const;

public slots:
    // The operator cancelled the wait under way: a missing answer is then said as cancelled.
    void noteWaitCancelled();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void onAdd();
    void onGet();
    void onSetting();
    void onReset();
    void onSeleteAll();
    void onClearAll();
    void onDelete();
    void onSetAlias();
    void onUp();
    void onDown();
    void doItemClicked(const QModelIndex &index);
    void doItemDoubleClicked(const QModelIndex &index);
    void slotContextMenu(QPoint pos);
    // Follows the adapter's report on a link: "Setting" and "Get" need one up, and the address
    // fields rest while the network link is held.
    void followLink(const LinkStatus &status);

private:
    void buildControls();
    void setUpTable();
    void setUpMenu();
    void connectControls();
    void retranslateUi();
    void refreshTable();
    void updateRow(int row, const IpCardInfo &card);
    void showCard(int row, const IpCardInfo &card);
    // Empties the table and the card list without asking.
    void clearCards();
    // Writes the card list at once, as the aliases are; says so when it could not be written.
    void storeCards();
    // The address fields under the table show the card of row (none: they stay as they are).
    void showCardFields(int row);
    // The card row the menu actions work on, or -1 when there is no current card.
    int currentCardRow() const;
    // The current card row; with none, says that the action needs one and gives -1.
    int cardRowOrRefuse(const QString &action) const;
    // Whether a link is open; without one, says that the action needs one.
    bool linkOrRefuse(const QString &action) const;
    int firstTickedRow() const;
    // A check mark belongs to its card: it moves when the card moves.
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void swapCards(int row, int other);
    // Runs the net setting dialog on a card; true when it was accepted, with its record. A card
    // for the list needs its address and port; one whose settings go to the device keeps its
    // port and needs its mask and gateway.
    enum class CardUse { ListEntry, DeviceSettings };
    bool editCard(const IpCardInfo &card, IpCardInfo &result, CardUse use);
    bool confirm(const QString &question, const QString &goAheadText);
    // Sends a command that gives the card a new address; an open network link to it is given up.
    void sendMovingCardCommand(const std::function<void()> &command);
    // Tells the operator when the card file could not be used as it was.
    void tellCardFileState() const;

    QTableView *cardTable;
    QStandardItemModel *cardModel;
    QVBoxLayout *buttonColumn;
    QLabel *ipLabel;
    CIPEdit *ipEdit;
    QLabel *netPortLabel;
    QLineEdit *netPortEdit;
    QPushButton *getButton;
    QPushButton *addButton;
    QPushButton *settingButton;
    QPushButton *allButton;
    QPushButton *clearButton;
    QMenu *cardMenu;
    QAction *settingAction;
    QAction *resetAction;
    QAction *deleteAction;
    QAction *aliasAction;
    QAction *upAction;
    QAction *downAction;

    bool waitCancelled = false; // the operator cancelled a wait since the action began
    QList<IpCardInfo> cards;    // the working copy, in table order
    std::unique_ptr<IpCardStore> cardStore;
    CConfigIPDlg *configDialog = nullptr; // made on first use, kept
    CAliasSetting *aliasDialog = nullptr;  // made on first use, kept
};

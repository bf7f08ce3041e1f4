#pragma once

#include "IpCardInfo.h"
#include "protocol/LinkStatus.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class CAliasSetting;
class CConfigIPDlg;
class CIPEdit;
class IpCardStore;
class LinkIndicator;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTableView;
class SerialPortList;

// The panel that links the program to the matrix switcher: the serial port, the device's network
// cards (a checked table; the TCP link goes to the first checked card) and the output resolution.
// All traffic goes through the protocol adapter. The serial port and baud and the card list are
// saved when the panel is destroyed.
class CConnectFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CConnectFrame(QWidget *parent = nullptr);
    ~CConnectFrame() override;

    // Reads a network card reply "HNW<ip>,<port>,<subnet>,<gateway>,<mac>[,...]"; false when the
    // reply is not one or carries fewer than five fields.
    static bool cardFromReply(const QString &reply, IpCardInfo &card);

    // For a preset: the output resolution the panel shows; and a recalled one shown.
    int resolutionIndex() const;
    void showResolution(int index);

protected:
    void changeEvent(QEvent *event) override;

public slots:
    // The operator cancelled the wait under way: a missing answer is then said as cancelled.
    void noteWaitCancelled();

private slots:
    void onConnectPort();
    void onResokClick();
    void onConnectNet();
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
    void onLinkStateChanged(const LinkStatus &status);
    void onReconnectToggled(bool on);

private:
    void buildSerialGroup();
    void buildNetGroup();
    void buildResolutionGroup();
    void buildLinkRow();
    void setUpCardTable();
    void fillPortList();
    void fillBaudList();
    void connectControls();
    void retranslateUi();
    void updateLinkUi(bool network, bool connected);
    // Shows a link's state as the adapter reported it: the indicator and that link's controls.
    void showLinkStatus(const LinkStatus &status);
    // An open that did not succeed: shown in the indicator and the console (unless the adapter
    // has reported it already); every control stays as it was.
    void showFailedOpen(LinkKind kind, const QString &target);
    // Reads the device's state on a link just opened; a device that does not answer leaves the
    // link up but shown as not answering, with the adapter's last word on why.
    void readDeviceStatus(LinkKind kind);
    // Up, or being reconnected: the link's button then offers to close it.
    bool linkHeld(LinkKind kind) const;
    bool linkUp(LinkKind kind) const;
    // "Setting" and "Get" need a link that is up.
    void refreshCardButtons();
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
    // The first card whose check mark is set, or -1.
    int firstTickedRow() const;
    // A check mark belongs to its card: it moves when the card moves.
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void swapCards(int row, int other);
    // Runs the net setting dialog on a card; true when it was accepted, with its record.
    enum class PortField { Shown, Typed };
    bool editCard(const IpCardInfo &card, IpCardInfo &result, PortField port = PortField::Shown);
    bool confirm(const QString &question, const QString &goAheadText);
    // Sends a command that gives the card a new address; an open network link to it is given up.
    void sendMovingCardCommand(const std::function<void()> &command);
    // Tells the operator when the card file could not be used as it was.
    void tellCardFileState() const;
    // The card's name and address, as questions and notices name it.
    static QString cardName(const IpCardInfo &card);

    // Serial group
    QGroupBox *serialGroup;
    QLabel *portLabel;
    QComboBox *portList;
    SerialPortList *ports;
    QLabel *baudLabel;
    QComboBox *baudList;
    QPushButton *serialConnectButton;

    // Network group
    QGroupBox *netGroup;
    QTableView *cardTable;
    QStandardItemModel *cardModel;
    QLabel *ipLabel;
    CIPEdit *ipEdit;
    QLabel *netPortLabel;
    QLineEdit *netPortEdit;
    QPushButton *netConnectButton;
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

    // Link state row
    QWidget *linkRow;
    LinkIndicator *linkIndicator;
    QCheckBox *reconnectBox;
    std::optional<LinkKind> opening; // the link being opened right now
    bool openReported = false;       // the adapter reported on it during the open
    QString lastLinkNotice;          // the adapter's last notice, why a status read was not taken
    bool waitCancelled = false;      // the operator cancelled a wait since the action began

    // Resolution group
    QGroupBox *resolutionGroup;
    QComboBox *resolutionList;
    QPushButton *resolutionButton;

    QString connectText;
    QString disconnectText;

    QList<IpCardInfo> cards; // the working copy, in table order
    std::unique_ptr<IpCardStore> cardStore;
    CConfigIPDlg *configDialog = nullptr; // made on first use, kept
    CAliasSetting *aliasDialog = nullptr;  // made on first use, kept
};

#pragma once

#include "IpCardInfo.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CAliasSetting;
class CConfigIPDlg;
class CIPEdit;
class IpCardStore;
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

    // Windows names its serial ports COM<n> and the list offers only those; elsewhere every
    // enumerated port is offered, plus the saved port when it names a device file not listed.
    enum class PortNaming { Windows, DeviceFiles };
    static QStringList offeredPorts(const QStringList &enumerated, const QString &savedPort, PortNaming naming);

    // Reads a network card reply "HNW<ip>,<port>,<subnet>,<gateway>,<mac>[,...]"; false when the
    // reply is not one or carries fewer than five fields.
    static bool cardFromReply(const QString &reply, IpCardInfo &card);

    // For a preset: the output resolution the panel shows; and a recalled one shown.
    int resolutionIndex() const;
    void showResolution(int index);

protected:
    void changeEvent(QEvent *event) override;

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

private:
    void buildSerialGroup();
    void buildNetGroup();
    void buildResolutionGroup();
    void setUpCardTable();
    void fillPortList();
    void fillBaudList();
    void connectControls();
    void retranslateUi();
    void updateLinkUi(bool network, bool connected);
    void refreshTable();
    void updateRow(int row, const IpCardInfo &card);
    void showCard(int row, const IpCardInfo &card);
    // The card row the menu actions work on, or -1 when there is no current card.
    int currentCardRow() const;
    void swapCards(int row, int other);
    // Runs the net setting dialog on a card; true when it was accepted, with its record.
    bool editCard(const IpCardInfo &card, IpCardInfo &result);
    // Sends a command that gives the card a new address; an open network link to it is given up.
    void sendMovingCardCommand(const std::function<void()> &command);

    // Serial group
    QGroupBox *serialGroup;
    QLabel *portLabel;
    QComboBox *portList;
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

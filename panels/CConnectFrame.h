#pragma once

#include "protocol/LinkStatus.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <optional>

class CardTablePanel;
class LinkIndicator;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class SerialPortList;

// The panel that links the program to the matrix switcher: the serial port, the TCP link to the
// first checked card of the card table it hosts, and the output resolution. All traffic goes
// through the protocol adapter, which also keeps the links' state. The serial port and baud are
// saved when the panel is destroyed.
class CConnectFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CConnectFrame(QWidget *parent = nullptr);
    ~CConnectFrame() override;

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
    void onLinkStateChanged(const LinkStatus &status);
    void onReconnectToggled(bool on);

private:
    void buildSerialGroup();
    void buildNetGroup();
    void buildResolutionGroup();
    void buildLinkRow();
    void fillPortList();
    void fillBaudList();
    void connectControls();
    void retranslateUi();
    // A link's button and fields as the adapter reported the link.
    void updateLinkUi(const LinkStatus &status);
    // Shows a link's state as the adapter reported it: the indicator and that link's controls.
    void showLinkStatus(const LinkStatus &status);
    // An open that did not succeed: shown in the indicator and the console (unless the adapter
    // has reported it already); every control stays as it was.
    void showFailedOpen(LinkKind kind, const QString &target);
    static bool refuseServedDevice(const QString &target);
    // Reads the device's state on a link just opened; a device that does not answer leaves the
    // link up but shown as not answering, with the adapter's last word on why.
    void readDeviceStatus(LinkKind kind);
    // Up, or being reconnected, as the adapter has it now.
    bool linkHeld(LinkKind kind) const;

    // Serial group
    QGroupBox *serialGroup;
    QLabel *portLabel;
    QComboBox *portList;
    SerialPortList *ports;
    QLabel *baudLabel;
    QComboBox *baudList;
    QPushButton *serialConnectButton;

    // Network cards; the network link's button sits among their buttons
    CardTablePanel *cardPanel;
    QPushButton *netConnectButton;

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
};

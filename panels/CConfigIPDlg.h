#pragma once

#include "IpCardInfo.h"

#include <QDialog>

class CIPEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Views and edits one network card: address, mask and gateway are editable, port and MAC only
// shown (the port can be typed for a card being added). The card's alias is neither shown nor
// returned. "OK" with an address or port that cannot be used keeps the dialog open and says why.
// Mask and gateway matter only when they are written to the device: until then either may be
// left empty (returned empty), never half typed.
class CConfigIPDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CConfigIPDlg(QWidget *parent = nullptr);

    void setConfig(const IpCardInfo &card);
    // The fields' texts; the alias is always empty.
    IpCardInfo config() const;
    // A card being added takes its port from the operator; a listed card keeps its own.
    void setPortEditable(bool editable);
    // The card's settings are to be written to the device: mask and gateway are needed too.
    void setSettingsRequired(bool required);
    bool isInputValid() const;
    // Why "OK" cannot close the dialog (translated), or empty when it can.
    QString invalidReason() const;

    // A TCP port the card can listen on: a decimal number from 1 to 65535.
    static bool isValidPort(const QString &port);

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void slotOk();
    void slotCancel();

private:
    void retranslateUi();

    QLabel *ipLabel;
    QLabel *portLabel;
    QLabel *subnetLabel;
    QLabel *gatewayLabel;
    QLabel *macLabel;
    CIPEdit *ipEdit;
    QLineEdit *portEdit;
    CIPEdit *subnetEdit;
    CIPEdit *gatewayEdit;
    QLineEdit *macEdit;
    QLabel *reasonLabel;
    QPushButton *okButton;
    QPushButton *cancelButton;
    bool settingsRequired = true;
};

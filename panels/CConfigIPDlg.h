#pragma once

#include "IpCardInfo.h"

#include <QDialog>

class CIPEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// Views and edits one network card: address, mask and gateway are editable, port and MAC only
// shown. The card's alias is neither shown nor returned.
class CConfigIPDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CConfigIPDlg(QWidget *parent = nullptr);

    void setConfig(const IpCardInfo &card);
    // The fields' texts; the alias is always empty.
    IpCardInfo config() const;
    bool isInputValid() const;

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
    QPushButton *okButton;
    QPushButton *cancelButton;
};

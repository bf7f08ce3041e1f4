#include "CConfigIPDlg.h"

#include "widgets/CIPEdit.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PortFieldMaxWidth = 68;

} // namespace

CConfigIPDlg::CConfigIPDlg(QWidget *parent)
    : QDialog(parent)
{
    ipLabel = new QLabel(this);
    portLabel = new QLabel(this);
    subnetLabel = new QLabel(this);
    gatewayLabel = new QLabel(this);
    macLabel = new QLabel(this);
    ipEdit = new CIPEdit(this);
    portEdit = new QLineEdit(this);
    portEdit->setMaximumWidth(PortFieldMaxWidth);
    portEdit->setEnabled(false);
    subnetEdit = new CIPEdit(this);
    gatewayEdit = new CIPEdit(this);
    macEdit = new QLineEdit(this);
    macEdit->setEnabled(false);
    okButton = new QPushButton(this);
    cancelButton = new QPushButton(this);

    auto *form = new QFormLayout;
    form->addRow(ipLabel, ipEdit);
    form->addRow(portLabel, portEdit);
    form->addRow(subnetLabel, subnetEdit);
    form->addRow(gatewayLabel, gatewayEdit);
    form->addRow(macLabel, macEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(okButton, SIGNAL(clicked(bool)), this, SLOT(slotOk()));
    connect(cancelButton, SIGNAL(clicked(bool)), this, SLOT(slotCancel()));
    retranslateUi();
}

void CConfigIPDlg::retranslateUi()
{
    setWindowTitle(tr("Net Setting"));
    ipLabel->setText(tr("ip"));
    portLabel->setText(tr("port"));
    subnetLabel->setText(tr("subnet"));
    gatewayLabel->setText(tr("gateway"));
    macLabel->setText(tr("mac"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
}

void CConfigIPDlg::setConfig(const IpCardInfo &card)
{
    ipEdit->setText(card.ip);
    portEdit->setText(card.port);
    subnetEdit->setText(card.subnet);
    gatewayEdit->setText(card.gateway);
    macEdit->setText(card.mac);
}

IpCardInfo CConfigIPDlg::config() const
{
    IpCardInfo card;
    card.ip = ipEdit->text();
    card.port = portEdit->text();
    card.subnet = subnetEdit->text();
    card.gateway = gatewayEdit->text();
    card.mac = macEdit->text();
    card.alias = QString();
    return card;
}

// An address whose last number is still empty passes (it rates Intermediate); an empty first,
// second or third number does not.
bool CConfigIPDlg::isInputValid() const
{
    for (const CIPEdit *field : {ipEdit, subnetEdit, gatewayEdit}) {
        if (CIPEdit::rateAddress(field->text()) == QValidator::Invalid)
            return false;
    }
    return true;
}

void CConfigIPDlg::slotOk()
{
    if (isInputValid())
        accept();
}

void CConfigIPDlg::slotCancel()
{
    reject();
}

void CConfigIPDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

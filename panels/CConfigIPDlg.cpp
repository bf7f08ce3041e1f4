/*
 * A dialog that shows and edits one network card's fields. setConfig loads a card and clears any
 * shown reason, and config() reads the fields back. invalidReason() is the single rule check, used
 * by isInputValid, by "OK" and by retranslation. Which fields it checks depends on two switches
 * set by the caller: settingsRequired (true unless told otherwise) decides whether an empty mask
 * or gateway is allowed, and whether the port field is enabled decides whether the port is checked
 * at all. isValidPort is static so the same port rule can be applied without the dialog.
 */
#include "CConfigIPDlg.h"

#include "widgets/CIPEdit.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int PortFieldMaxWidth = 68;
constexpr int MaxPortDigits = 5;
constexpr int LowestPort = 1;
constexpr int HighestPort = 65535;
const char *const ReasonStyle = "color:#c0392b;";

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
    portEdit->setObjectName(QStringLiteral("portEdit"));
    portEdit->setMaximumWidth(PortFieldMaxWidth);
    // Five digits through a digits-only validator means the field can still hold "0" or "99999",
    // which isValidPort refuses.
    portEdit->setMaxLength(MaxPortDigits);
    portEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), portEdit));
    // Disabled by default, so a listed card's port is shown but never checked or typed.
    portEdit->setEnabled(false);
    subnetEdit = new CIPEdit(this);
    gatewayEdit = new CIPEdit(this);
    macEdit = new QLineEdit(this);
    macEdit->setEnabled(false);
    reasonLabel = new QLabel(this);
    reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    reasonLabel->setStyleSheet(QLatin1String(ReasonStyle));
    reasonLabel->setWordWrap(true);
    reasonLabel->hide();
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
    layout->addWidget(reasonLabel);
    layout->addLayout(buttons);

    connect(okButton, SIGNAL(clicked(bool)), this, SLOT(slotOk()));
    connect(cancelButton, SIGNAL(clicked(bool)), this, SLOT(slotCancel()));
    retranslateUi();
}

void CConfigIPDlg::retranslateUi()
{
    setWindowTitle(tr("Net Setting"));
    ipLabel->setText(tr("IP"));
    portLabel->setText(tr("Port"));
    subnetLabel->setText(tr("Subnet mask"));
    gatewayLabel->setText(tr("Gateway"));
    macLabel->setText(tr("MAC"));
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
    // A shown reason is worked out again from the current fields, so it reads in the new language.
    // A hidden, cleared label stays empty.
    if (!reasonLabel->text().isEmpty())
        reasonLabel->setText(invalidReason());
}

void CConfigIPDlg::setConfig(const IpCardInfo &card)
{
    ipEdit->setText(card.ip);
    portEdit->setText(card.port);
    subnetEdit->setText(card.subnet);
    gatewayEdit->setText(card.gateway);
    macEdit->setText(card.mac);
    // Clearing the text, not only hiding the label, keeps retranslateUi from bringing back a
    // reason that belonged to the previous card.
    reasonLabel->clear();
    reasonLabel->hide();
}

void CConfigIPDlg::setPortEditable(bool editable)
{
    portEdit->setEnabled(editable);
}

void CConfigIPDlg::setSettingsRequired(bool required)
{
    settingsRequired = required;
}

IpCardInfo CConfigIPDlg::config() const
{
    IpCardInfo card;
    card.ip = ipEdit->text();
    card.port = portEdit->text();
    // An empty mask or gateway is returned as an empty string, rather than whatever text the edit
    // holds while empty.
    card.subnet = subnetEdit->isEmpty() ? QString() : subnetEdit->text();
    card.gateway = gatewayEdit->isEmpty() ? QString() : gatewayEdit->text();
    card.mac = macEdit->text();
    card.alias = QString();
    return card;
}

bool CConfigIPDlg::isInputValid() const
{
    return invalidReason().isEmpty();
}

// An address whose last number is still empty passes (it rates Intermediate); an empty first,
// second or third number does not. An empty mask or gateway passes unless they are to be written. A port is checked only where the operator could type it.
QString CConfigIPDlg::invalidReason() const
{
    if (CIPEdit::rateAddress(ipEdit->text()) == QValidator::Invalid)
        return tr("The address is missing a number.");
    // Only when writing is not required may the mask be left empty. If it is required, an empty
    // mask goes to rateAddress like any other.
    const bool maskLeftOut = !settingsRequired && subnetEdit->isEmpty();
    if (!maskLeftOut && CIPEdit::rateAddress(subnetEdit->text()) == QValidator::Invalid)
        return tr("The subnet mask is missing a number.");
    const bool gatewayLeftOut = !settingsRequired && gatewayEdit->isEmpty();
    if (!gatewayLeftOut && CIPEdit::rateAddress(gatewayEdit->text()) == QValidator::Invalid)
        return tr("The gateway is missing a number.");
    // The checks run in field order, so the first failure decides the single reason shown:
    // address, then mask, gateway, port.
    if (portEdit->isEnabled() && !isValidPort(portEdit->text()))
        return tr("The port must be a number from 1 to 65535.");
    return QString();
}

bool CConfigIPDlg::isValidPort(const QString &port)
{
    // Compiled once. At most five digits, so toInt cannot overflow. For example, "8080" passes;
    // "", "0", "65536" and "+80" fail.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(port).hasMatch())
        return false;
    const int number = port.toInt();
    return number >= LowestPort && number <= HighestPort;
}

void CConfigIPDlg::slotOk()
{
    // The same check the caller can run through isInputValid, so the two never disagree.
    const QString reason = invalidReason();
    if (reason.isEmpty()) {
        accept();
        return;
    }
    reasonLabel->setText(reason);
    reasonLabel->show();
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

/*
 * A modal dialog for renaming one numbered thing. The kind chooses the window title and the label
 * word. setIndex builds the read-only default text "<label> <n>" from that label, so the kind must
 * be set before the index. "OK" passes value() to the optional check: an empty answer accepts the
 * dialog, and any other answer is shown under the fields while the dialog stays open. Each opening
 * hides the reason again. A language change retranslates the fixed texts and the stored label.
 */
#include "CAliasSetting.h"

#include "settings/LogCategory.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAliasSetting::CAliasSetting(int kind, QWidget *parent)
    : QDialog(parent)
    , kind(kind)
{
    // With a kind outside the table, title and label stay empty, so the window has no title and
    // setIndex gives " <n>".
    kindTexts(kind, title, label);
    setWindowTitle(title);

    defaultLabel = new QLabel(tr("Default"), this);
    newLabel = new QLabel(tr("New"), this);
    defaultEdit = new QLineEdit(this);
    // Disabled, so only the new field takes typing. It still carries the fallback that value()
    // returns.
    defaultEdit->setEnabled(false);
    defaultEdit->setAlignment(Qt::AlignCenter);
    newEdit = new QLineEdit(this);
    newEdit->setAlignment(Qt::AlignCenter);
    okButton = new QPushButton(tr("OK"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    refusalLabel = new QLabel(this);
    refusalLabel->setObjectName(QStringLiteral("refusalLabel"));
    refusalLabel->setWordWrap(true);
    refusalLabel->hide();

    auto *form = new QFormLayout;
    form->addRow(defaultLabel, defaultEdit);
    form->addRow(newLabel, newEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(refusalLabel);
    layout->addLayout(buttons);

    connect(okButton, SIGNAL(clicked(bool)), this, SLOT(doOK()));
    connect(cancelButton, SIGNAL(clicked(bool)), this, SLOT(doCancel()));
}

// Fills both texts and returns true for the five AliasKind values. Any other int leaves both
// untouched.
bool CAliasSetting::kindTexts(int kind, QString &title, QString &label)
{
    switch (kind) {
    case Scene: title = tr("Scene Alias"); label = tr("Scene"); return true;
    case MatrixIn: title = tr("Matrix In Alias"); label = tr("Matrix In"); return true;
    case MatrixOut: title = tr("Matrix Out Alias"); label = tr("Matrix Out"); return true;
    case MatrixId: title = tr("Matrix ID Setting"); label = tr("Matrix ID"); return true;
    case IpCard: title = tr("IP Card Alias"); label = tr("IP"); return true;
    default: return false; // an unknown kind keeps the texts it had
    }
}

// Updates only the stored kind, title and label. Nothing on screen changes until setAliasKind or
// setIndex uses them.
void CAliasSetting::applyKind(int newKind)
{
    kind = newKind;
    kindTexts(kind, title, label);
}

void CAliasSetting::setAliasKind(int newKind)
{
    applyKind(newKind);
    setWindowTitle(title);
}

void CAliasSetting::setIndex(int n)
{
    index = n;
    // For example, label "Scene" and n 3 give "Scene 3". The label of the kind set at that moment
    // is used.
    defaultText = QStringLiteral("%1 %2").arg(label).arg(n);
    defaultEdit->setText(defaultText);
    qCDebug(lcMatrix) << "XXXXXXXXXX" << n;
    qCDebug(lcMatrix) << "XXXXXXXXXX" << index;
}

void CAliasSetting::setDefaultText(const QString &text)
{
    defaultEdit->setText(text);
}

void CAliasSetting::setNewText(const QString &text)
{
    newEdit->setText(text);
    qCDebug(lcMatrix) << "XXXXXXXXXX" << text;
}

QString CAliasSetting::value() const
{
    // A new text of only spaces is not empty, so it is returned as typed instead of the default.
    return newEdit->text().isEmpty() ? defaultEdit->text() : newEdit->text();
}

void CAliasSetting::setValueCheck(std::function<QString(const QString &)> check)
{
    valueCheck = std::move(check);
}

QString CAliasSetting::refusal() const
{
    // While hidden the label may still hold an older reason, so the hidden state decides, not the
    // text.
    return refusalLabel->isHidden() ? QString() : refusalLabel->text();
}

void CAliasSetting::doOK()
{
    // Without a check every value is accepted. The check sees value(), so an empty new field is
    // judged as the default text.
    const QString why = valueCheck ? valueCheck(value()) : QString();
    if (why.isEmpty()) {
        accept();
        return;
    }
    refusalLabel->setText(why);
    refusalLabel->show();
}

// Every opening starts without the last refusal.
void CAliasSetting::showEvent(QShowEvent *event)
{
    refusalLabel->hide();
    QDialog::showEvent(event);
}

void CAliasSetting::doCancel()
{
    reject();
}

void CAliasSetting::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // The window title and the default field follow at the next setAliasKind and setIndex.
    applyKind(kind);
    // The button and field labels are plain texts, so they are set again here in the new language.
    okButton->setText(tr("OK"));
    cancelButton->setText(tr("Cancel"));
    defaultLabel->setText(tr("Default"));
    newLabel->setText(tr("New"));
}

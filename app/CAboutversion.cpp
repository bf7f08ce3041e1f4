/*
 * Builds a fixed-size version dialog whose maker's notice starts hidden. Pressing Enter in the
 * entry line compares its text with the access code from SettingsStore and shows the notice on a
 * match.
 */
#include "CAboutversion.h"

#include "BuildInfo.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int DialogWidth = 340;
constexpr int DialogHeight = 120;
constexpr int EntryMaxWidth = 120;
constexpr int Gap = 6;

} // namespace

CAboutversion::CAboutversion(QWidget *parent)
    : QDialog(parent)
{
    setFixedSize(DialogWidth, DialogHeight);
    setWindowTitle(QStringLiteral("Version"));

    auto *version = new QLabel(QStringLiteral("MATRIX switcher System V%1").arg(QLatin1String(BuildInfo::Version)));
    entry = new QLineEdit;
    entry->setMaximumWidth(EntryMaxWidth);
    entry->setAlignment(Qt::AlignHCenter);
    notice = new QLabel(QStringLiteral("Matrix Controller, made by the Matrix Controller project"));
    // Once shown, the notice stays visible for the dialog's lifetime, because nothing hides it
    // again.
    notice->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addSpacing(Gap);
    layout->addWidget(entry, 0, Qt::AlignHCenter);
    layout->addSpacing(Gap);
    layout->addWidget(notice, 0, Qt::AlignHCenter);
    // The stretch keeps the rows together at the top of the fixed height.
    layout->addStretch(20);

    // A string-based connect: the slot must stay declared under private slots, or the connection
    // fails at run time.
    connect(entry, SIGNAL(returnPressed()), this, SLOT(updateVersion()));
}

void CAboutversion::updateVersion()
{
    // Read at each try, so a provisioned code counts at once; without one nothing unlocks.
    const QString code = SettingsStore::getAboutCode();
    if (!code.isEmpty() && entry->text() == code)
        notice->show();
}

/*
 * Lists the presets held by the store, shows what the chosen one contains, and saves, recalls,
 * renames or deletes presets. Each action reloads the store or writes through it, then lists the
 * presets again with the affected name selected, so the list, the contents text and the enabled
 * buttons follow the store. Reading the current settings and showing a recalled preset are left to
 * the two callbacks given at construction. A recall leaves out outputs locked by another
 * controller, goes out through PresetRecall inside the service's recordOperatorChange, and reaches
 * the panels only when every command went out. While the dialog is visible the store's change
 * signal relists the presets, and showing the dialog reloads them.
 */
#include "CPresetDialog.h"

#include "OperatorNotice.h"
#include "PresetTexts.h"
#include "protocol/PresetRecall.h"
#include "service/MatrixService.h"
#include "service/PresetWatch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int DialogWidth = 460;
constexpr int DialogHeight = 340;

// What the audit log says of a recall that did not go out whole (in the log's own words).
QString recallFailure(PresetRecall::Outcome outcome)
{
    // Gives the audit log's reason for a recall that failed; Sent gives an empty string.
    switch (outcome) {
    case PresetRecall::Outcome::NoLink: return QStringLiteral("no link is open");
    case PresetRecall::Outcome::Incomplete: return QStringLiteral("the link did not take every command");
    case PresetRecall::Outcome::Sent: break;
    }
    return QString();
}

} // namespace

CPresetDialog::CPresetDialog(Capture capture, Show show, QWidget *parent)
    : QDialog(parent)
    , captureSettings(std::move(capture))
    , showSettings(std::move(show))
    , list(new QListWidget(this))
    , contents(new QLabel(this))
    , message(new QLabel(this))
    , saveButton(new QPushButton(this))
    , recallButton(new QPushButton(this))
    , renameButton(new QPushButton(this))
    , deleteButton(new QPushButton(this))
    , closeButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("presetDialog"));
    setFixedSize(DialogWidth, DialogHeight);
    list->setObjectName(QStringLiteral("presetList"));
    contents->setObjectName(QStringLiteral("presetContents"));
    message->setObjectName(QStringLiteral("presetMessage"));
    contents->setWordWrap(true);
    contents->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    message->setWordWrap(true);
    const std::pair<QPushButton *, const char *> buttons[] = {
        {saveButton, "presetSaveButton"},     {recallButton, "presetRecallButton"},
        {renameButton, "presetRenameButton"}, {deleteButton, "presetDeleteButton"},
        {closeButton, "presetCloseButton"},
    };
    auto *buttonRow = new QHBoxLayout;
    for (const auto &[button, name] : buttons) {
        button->setObjectName(QLatin1String(name));
        // With auto-default off no button becomes the default when it takes focus, so Return in
        // the dialog does not press Save as or Delete by itself.
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
    }
    auto *top = new QHBoxLayout;
    top->addWidget(list, 1);
    top->addWidget(contents, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(message);
    layout->addLayout(buttonRow);

    connect(saveButton, SIGNAL(clicked(bool)), this, SLOT(clickSaveAs()));
    connect(recallButton, SIGNAL(clicked(bool)), this, SLOT(clickRecall()));
    connect(renameButton, SIGNAL(clicked(bool)), this, SLOT(clickRename()));
    connect(deleteButton, SIGNAL(clicked(bool)), this, SLOT(clickDelete()));
    connect(closeButton, SIGNAL(clicked(bool)), this, SLOT(accept()));
    connect(list, SIGNAL(currentRowChanged(int)), this, SLOT(onSelectionChanged()));
    // Saved, renamed or deleted by a remote client or another program: the list follows.
    connect(&MatrixService::panelService().presets(), &PresetWatch::presetsChanged, this, [this] {
        // A hidden dialog skips the reload, since showEvent reloads the store whenever the dialog
        // is shown again.
        if (!isVisible())
            return;
        store.load();
        // Keeps the name selected before; when that preset is gone, the first one is selected.
        listPresets(selectedName());
    });
    retranslate();
}

void CPresetDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refresh();
}

void CPresetDialog::refresh()
{
    message->clear();
    store.load();
    listPresets(selectedName());
    // Problems met while reading the file are reported in the message line.
    tell(PresetTexts::loadProblems(store));
}

void CPresetDialog::listPresets(const QString &select)
{
    list->clear();
    for (const Preset &preset : store.presets())
        list->addItem(preset.name);
    const QList<QListWidgetItem *> found = list->findItems(select, Qt::MatchExactly);
    // Selects the exact name if it is listed, otherwise the first row; on an empty list item(0) is
    // null and nothing is selected.
    list->setCurrentItem(found.isEmpty() ? list->item(0) : found.first());
    // Called directly so the contents text and buttons match the new selection, whatever signals
    // the list emitted while it was refilled.
    onSelectionChanged();
}

QString CPresetDialog::selectedName() const
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->text() : QString();
}

void CPresetDialog::onSelectionChanged()
{
    const Preset *preset = store.find(selectedName());
    // No selection, or a name the store no longer has, clears the contents and disables Recall,
    // Rename and Delete.
    contents->setText(preset ? PresetTexts::describe(*preset, channelNamer) : QString());
    recallButton->setEnabled(preset);
    renameButton->setEnabled(preset);
    deleteButton->setEnabled(preset);
}

void CPresetDialog::tell(const QString &text)
{
    message->setText(text);
}

void CPresetDialog::refuse(const QString &text)
{
    tell(text);
    OperatorNotice::instance().refuse(text);
}

bool CPresetDialog::askName(const QString &title, const QString &current, QString &name)
{
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("presetNameDialog"));
    ask.setWindowTitle(title);
    ask.setLabelText(tr("Name of the preset:"));
    ask.setTextValue(current);
    ask.setOkButtonText(tr("OK"));
    ask.setCancelButtonText(tr("Cancel"));
    if (ask.exec() != QDialog::Accepted)
        return false;
    // The name is trimmed, so "  Morning " becomes "Morning"; a cancelled dialog returns false and
    // leaves name as it was.
    name = ask.textValue().trimmed();
    return true;
}

bool CPresetDialog::confirm(const QString &question)
{
    QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("presetConfirm"));
    box.setButtonText(QMessageBox::Yes, tr("Yes"));
    box.setButtonText(QMessageBox::No, tr("No"));
    // No is the default, so pressing Enter declines the replacement or deletion.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void CPresetDialog::clickSaveAs()
{
    Preset preset;
    QString why;
    // The settings are captured first, so settings that cannot be saved are refused before the
    // operator types a name.
    if (!captureSettings(preset, why)) {
        refuse(tr("Not saved: %1").arg(why));
        return;
    }
    QString name;
    if (!askName(tr("Save as preset"), selectedName(), name))
        return;
    preset.name = name;
    // The check runs on the trimmed name, after the dialog has closed.
    if (!PresetStore::isValidName(name)) {
        refuse(PresetTexts::nameRule());
        return;
    }
    // The store is reloaded just before the lookup, so a preset of that name saved elsewhere in
    // the meantime is asked about before it is replaced.
    store.load();
    if (store.find(name) && !confirm(tr("Replace the preset \"%1\"?").arg(name)))
        return;
    if (!store.put(preset)) {
        refuse(PresetTexts::changeFailed(store, name));
        return;
    }
    listPresets(name);
    QString done = tr("Saved \"%1\".").arg(name);
    // When the store set the earlier file aside, the message names the copy.
    if (!store.copiedAsideAs().isEmpty())
        done += QLatin1Char(' ') + tr("The file as it was is kept as %1.").arg(store.copiedAsideAs());
    tell(done);
}

void CPresetDialog::clickRecall()
{
    const QString name = selectedName();
    // Reloaded so that a preset removed elsewhere since the list was drawn is found missing and
    // refused.
    store.load();
    const Preset *found = store.find(name);
    if (!found) {
        refuse(tr("Choose a preset to recall."));
        listPresets(QString());
        return;
    }
    // Outputs another controller holds keep their routes.
    QList<int> skipped;
    MatrixService &service = MatrixService::panelService();
    // skipped receives the indexes of the outputs left out, and the preset sent has no routes for
    // them.
    const Preset preset = service.state().withoutLocked(*found, 0, skipped);
    // outcome stays NoLink unless the callback runs.
    PresetRecall::Outcome outcome = PresetRecall::Outcome::NoLink;
    // The recall runs inside recordOperatorChange with the command and the preset's name; the
    // callback gives back the failure wording, empty for Sent.
    service.recordOperatorChange({{QStringLiteral("cmd"), QStringLiteral("preset.recall")}, {QStringLiteral("name"), name}}, [&] {
        outcome = PresetRecall::recall(preset);
        return recallFailure(outcome);
    });
    switch (outcome) {
    case PresetRecall::Outcome::NoLink:
        refuse(tr("\"%1\" not recalled: no link is open.").arg(name));
        return;
    case PresetRecall::Outcome::Incomplete:
        refuse(tr("\"%1\" was not recalled completely: the link did not take every command.").arg(name));
        return;
    case PresetRecall::Outcome::Sent:
        break;
    }
    // The panels show the preset only after a full send, so they never show values the device did
    // not take whole.
    showSettings(preset);
    if (skipped.isEmpty()) {
        tell(tr("Recalled \"%1\".").arg(name));
        return;
    }
    QStringList outputs;
    for (int output : skipped)
        outputs << QString::number(output + 1);
    tell(tr("Recalled \"%1\"; outputs %2 are locked by another controller and kept their routes.")
             .arg(name, outputs.join(QStringLiteral(", "))));
}

void CPresetDialog::clickRename()
{
    const QString from = selectedName();
    QString to;
    if (from.isEmpty() || !askName(tr("Rename preset"), from, to))
        return;
    if (!store.rename(from, to)) {
        // Names the preset the failure concerns: the old name when the store has no such preset,
        // otherwise the new one.
        refuse(PresetTexts::changeFailed(store, store.error() == PresetStore::Error::NoSuchPreset ? from : to));
        return;
    }
    listPresets(to);
    tell(tr("Renamed \"%1\" to \"%2\".").arg(from, to));
}

void CPresetDialog::clickDelete()
{
    const QString name = selectedName();
    // An empty name means no preset is selected, so there is nothing to delete.
    if (name.isEmpty() || !confirm(tr("Delete the preset \"%1\"?").arg(name)))
        return;
    if (!store.remove(name)) {
        refuse(PresetTexts::changeFailed(store, name));
        return;
    }
    // With the deleted name gone, the first remaining preset is selected.
    listPresets(QString());
    tell(tr("Deleted \"%1\".").arg(name));
}

void CPresetDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CPresetDialog::retranslate()
{
    setWindowTitle(tr("Presets"));
    saveButton->setText(tr("Save as…"));
    recallButton->setText(tr("Recall"));
    renameButton->setText(tr("Rename…"));
    deleteButton->setText(tr("Delete"));
    closeButton->setText(tr("Close"));
    // Describes the chosen preset again, so its contents read in the new language.
    onSelectionChanged();
}

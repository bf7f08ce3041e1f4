#pragma once

#include "PresetTexts.h"
#include "settings/PresetStore.h"

#include <QDialog>

#include <functional>
#include <utility>

class QLabel;
class QListWidget;
class QPushButton;

// The operator's presets: the list kept in presets.json, what the chosen one holds, and "Save as…"
// (the current routes and wall settings under a name), "Recall" (sends them again), "Rename…" and
// "Delete". Every refusal and failure is said in the dialog and through OperatorNotice.
class CPresetDialog : public QDialog
{
    Q_OBJECT

public:
    // Fills a preset with the current settings; false, with the reason, when they cannot be saved.
    using Capture = std::function<bool(Preset &preset, QString &why)>;
    // Shows a recalled preset's values in the panels.
    using Show = std::function<void(const Preset &preset)>;

    CPresetDialog(Capture capture, Show show, QWidget *parent = nullptr);

    // How a preset's routes name the inputs and outputs (as the switcher shows them).
    void setChannelNamer(PresetTexts::ChannelNamer namer) { channelNamer = std::move(namer); }

    // Reads presets.json again and lists it.
    void refresh();

private slots:
    void clickSaveAs();
    void clickRecall();
    void clickRename();
    void clickDelete();
    void onSelectionChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString selectedName() const;
    bool askName(const QString &title, const QString &current, QString &name);
    bool confirm(const QString &question);
    void listPresets(const QString &select);
    void tell(const QString &text);
    void refuse(const QString &text);
    void retranslate();

    Capture captureSettings;
    Show showSettings;
    PresetTexts::ChannelNamer channelNamer;
    PresetStore store;
    QListWidget *list;
    QLabel *contents;
    QLabel *message;
    QPushButton *saveButton;
    QPushButton *recallButton;
    QPushButton *renameButton;
    QPushButton *deleteButton;
    QPushButton *closeButton;
};

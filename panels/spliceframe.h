#pragma once

#include "protocol/LinkStatus.h"
#include "protocol/matrixStatus.h"
#include "settings/Preset.h"

#include <QFrame>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The video wall: its input signal, its layout of rows and columns (1 to 15 each, a nibble of one
// byte on the wire) with the gaps between them, the displays' addresses and the audio. Shows the
// layout the device reports after the serial link opens. The device does not report the signal,
// the audio or whether addresses are shown: the buttons of the last ones this panel sent stand
// out, marked as assumed; "Turn" or "No Turn" stands out for the chosen display as the device
// reported its turn (or as this panel last sent it).
class spliceframe : public QFrame
{
    Q_OBJECT

public:
    explicit spliceframe(QWidget *parent = nullptr);

    // For a preset: the wall as the panel shows it, and the input signal and audio it sent last
    // (the buttons show neither). False, saying why, when a gap field holds no gap the device takes.
    bool presetValues(Preset &preset, QString &why) const;
    // Shows a recalled preset's wall, and takes its signal and audio as the last ones sent.
    void showPreset(const Preset &preset);

public slots:
    void onSignalsClick();
    void onClickDP();
    void onSpliceModelClick();
    void onSpliceAddrOpen();
    void onSpliceAddrClose();
    void onSpliceAddrDone();
    void onSpliceAddrTrun();
    void onAudioSwitch();
    void onGetStatus(matrixStatus status);
    void refreshSentMarks();
    // A link that went down or closed: the device may have restarted fresh, so nothing sent
    // before stands for its state any more.
    void forgetSent(const LinkStatus &status);

protected:
    void changeEvent(QEvent *event) override;

private:
    QGroupBox *buildSignalsGroup();
    QGroupBox *buildModelGroup();
    QGroupBox *buildAddressGroup();
    QGroupBox *buildAudioGroup();
    QPushButton *fixedButton(const QString &text, const char *slot);
    // The number in the text of the button that sent the click, after its prefix.
    int senderNumber(const QString &prefix) const;
    // The gap in field (empty: 0); false, saying why, when it is above the largest gap or not an int.
    bool readGap(const QLineEdit *field, const QString &name, int &gap) const;
    void retranslate();
    // "assumed" or "reported" on the button that stands for the state, "" on the others.
    static void markSent(QPushButton *button, const QString &knowledge);
    QString turnedDisplays() const;

    QGroupBox *signalsGroup = nullptr;
    QGroupBox *modelGroup = nullptr;
    QGroupBox *addressGroup = nullptr;
    QGroupBox *audioGroup = nullptr;
    QLabel *rowLabel = nullptr;
    QLabel *columnLabel = nullptr;
    QLabel *rowGapLabel = nullptr;
    QLabel *columnGapLabel = nullptr;
    QPushButton *modelOkButton = nullptr;
    QLabel *physicalLabel = nullptr;
    QLabel *softwareLabel = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *closeButton = nullptr;
    QPushButton *noTurnButton = nullptr;
    QPushButton *turnButton = nullptr;
    QComboBox *columnCombo = nullptr;
    QComboBox *rowCombo = nullptr;
    QLineEdit *columnGapEdit = nullptr;
    QLineEdit *rowGapEdit = nullptr;
    QComboBox *physicalCombo = nullptr;
    QComboBox *softwareCombo = nullptr;
    QList<QPushButton *> signalButtons; // HDMI1 to HDMI4, then DP
    QList<QPushButton *> audioButtons;  // UA1 to UA4
    Preset::Signal lastSignal = Preset::Signal::None;
    int lastAudio = 0;
    enum class AddressDisplay { Unknown, Shown, Hidden };
    AddressDisplay addressDisplay = AddressDisplay::Unknown;
    enum class TurnKnowledge { Unknown, Assumed, Reported };
    TurnKnowledge turns = TurnKnowledge::Unknown;
};

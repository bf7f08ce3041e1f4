#pragma once

#include "service/ServiceOptions.h"

#include <QFrame>

class CAliasSetting;
class CPairDialog;
class MatrixService;
class NoticeLabel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The window's own title bar: the logo, the latest refusal of any panel as a short status text,
// dragging, minimise and close, and the application menu with the language choice, the matrix-ID
// entry and the about dialog.
class CTitleFrame : public QFrame
{
    Q_OBJECT

public:
    explicit CTitleFrame(QWidget *parent = nullptr);
    ~CTitleFrame() override;

signals:
    // A language number that differs from the stored one; it has been stored already.
    void changLang(int language);
    // The "Presets…" entry was chosen.
    void presetsRequested();

private slots:
    void clickMinimum();
    void clickClose();
    void slotActionSetID();
    void slotActionCopyright();
    void slotSwitchLang(QAction *action);
    void slotRemoteControl(bool on);
    void slotPair();
    void slotPollRoutes(bool on);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenu();
    void addLanguageEntries();
    void retranslate();
    void applyRemoteControl();
    void showRemoteSummary();
    static QString remoteText(const MatrixService &service);
    static ServiceOptions remoteOptions();
    static QByteArray webToken(QString &problem);
    static void readVideohubAllow(AllowList &allow);
    // Why a matrix-ID entry cannot be taken (translated), or empty when it is a matrix ID.
    static QString matrixIdProblem(const QString &text);

    bool pressed = false;
    int lastX = 0;
    int lastY = 0;
    QLabel *titleLabel;
    NoticeLabel *noticeLabel;
    QPushButton *aboutButton;
    QPushButton *minimizeButton;
    QPushButton *closeButton;
    QMenu *menu = nullptr;
    QMenu *languageMenu = nullptr;
    QAction *actionSetId = nullptr;
    QAction *actionPresets = nullptr;
    QAction *actionCopyright = nullptr;
    QAction *actionRemote = nullptr;
    QAction *actionPair = nullptr;
    CPairDialog *pairDialog = nullptr;
    QAction *actionPoll = nullptr;
    QLabel *remoteLabel;
    CAliasSetting *idDialog = nullptr;
};

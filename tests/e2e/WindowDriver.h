#pragma once

#include "ConnectFrameDriver.h"
#include "ModalQuestion.h"
#include "TitleBarProbe.h"

#include <QString>
#include <QStringList>

class MainWindow;
class QComboBox;
class QLineEdit;
class QWidget;

// Drives the real main window as an operator does: the panels are found by their object names,
// their controls by the texts they show (or by the object names the connection panel gives them),
// and every action is a click, a choice in a list or typing.
class WindowDriver
{
public:
    explicit WindowDriver(MainWindow *window);

    QWidget *panel(const char *objectName) const;
    QWidget *splice() const { return panel("spliceWidget"); }
    QWidget *switcher() const { return panel("switchWidget"); }
    QWidget *console() const { return panel("debugWidget"); }
    ConnectFrameDriver connection() const;
    TitleBarProbe titleBar() const;

    // Clicks the enabled button below root that shows text; false when there is none.
    static bool click(QWidget *root, const QString &text);
    // Clicks the buttons one after the other; false at the first that is missing.
    static bool clickAll(QWidget *root, const QStringList &texts);
    // Ticks the check box below root that shows text unless it is ticked already.
    static bool tick(QWidget *root, const QString &text);
    // Clicks a route button of the switcher and answers "Send" when the panel asks first (a link
    // whose routes could not be read); asked, when given, tells what it asked.
    static bool clickRoute(QWidget *switcher, const QString &text, ModalQuestion *asked = nullptr);

    QComboBox *spliceList(const QString &label) const;
    QLineEdit *spliceField(const QString &label) const;
    static void choose(QComboBox *list, const QString &text);
    // Clears the field and types the text key by key, as the field's validator sees it.
    static void retype(QLineEdit *field, const QString &text);

    // The debug console: types into the entry line, with "Hex" ticked or not, and presses "send".
    bool sendFromConsole(const QString &typed, bool hex) const;
    // What the console's two logs show as sent, line by line, without the time stamps and marks.
    QStringList textLog() const;
    QStringList hexLog() const;

    // Chooses a language entry of the title bar's menu and lets the change reach every widget.
    void chooseLanguage(int position) const;

private:
    QStringList logLines(int which) const;

    MainWindow *window;
};

// Answers the next name dialog (matrix ID, rename, card alias): types into its "New" field after
// clearing it and presses "OK". The shared flag tells whether the dialog came up.
std::shared_ptr<bool> answerNextNameDialog(const QString &typed);

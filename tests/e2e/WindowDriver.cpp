/*
 * Finds and operates the main window's widgets the way a user would, by object name, button text
 * or the label beside a field. Clicks go through clickButton and only reach enabled, visible
 * buttons, and typing goes through key events. The debug console's two logs are parsed back into
 * just the lines the window sent.
 */
#include "WindowDriver.h"

#include "ModalDialog.h"
#include "WidgetFinder.h"
#include "app/CTitleFrame.h"
#include "app/MainWindow.h"
#include "panels/CConnectFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

namespace {

enum Log { TextLog = 0, HexLog = 1 };
// This is the width of the timestamp that starts each log line.
const int StampLength = QStringLiteral("hh:mm:ss:zzz ").size();
const QString SentMark = QStringLiteral("\u2192 ");
const QRegularExpression LinkTag(QStringLiteral("^\\[[^\\]]+\\] ")); // "[Serial] ": the link the line went over

} // namespace

WindowDriver::WindowDriver(MainWindow *mainWindow) : window(mainWindow) {}

QWidget *WindowDriver::panel(const char *objectName) const
{
    QWidget *found = window->findChild<QWidget *>(QLatin1String(objectName));
    // A missing panel aborts the whole test run instead of failing a single check.
    if (!found)
        qFatal("the main window has no %s", objectName);
    return found;
}

ConnectFrameDriver WindowDriver::connection() const
{
    return ConnectFrameDriver(qobject_cast<CConnectFrame *>(panel("connectWidget")));
}

TitleBarProbe WindowDriver::titleBar() const
{
    return TitleBarProbe(window->findChild<CTitleFrame *>());
}

bool WindowDriver::click(QWidget *root, const QString &text)
{
    QAbstractButton *button = buttonWithText(root, text);
    // A button that is missing, disabled or hidden is not clicked, and the result is false.
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    clickButton(button);
    return true;
}

bool WindowDriver::tick(QWidget *root, const QString &text)
{
    auto *box = buttonWithText<QCheckBox>(root, text);
    // A box that is already ticked is left alone, because clicking it would untick it.
    return box && (box->isChecked() || click(root, text));
}

bool WindowDriver::clickRoute(QWidget *switcher, const QString &text, ModalQuestion *asked)
{
    bool clicked = false;
    const ModalQuestion question = ModalQuestion::during(QStringLiteral("Send"), [&] { clicked = click(switcher, text); });
    // The question seen during the click is passed out only when the caller asks for it.
    if (asked)
        *asked = question;
    return clicked;
}

bool WindowDriver::clickAll(QWidget *root, const QStringList &texts)
{
    for (const QString &text : texts) {
        // It stops at the first text that cannot be clicked, so the later ones are not clicked.
        if (!click(root, text))
            return false;
    }
    return true;
}

QComboBox *WindowDriver::spliceList(const QString &label) const
{
    return fieldBeside<QComboBox>(splice(), label);
}

QLineEdit *WindowDriver::spliceField(const QString &label) const
{
    return fieldBeside<QLineEdit>(splice(), label);
}

void WindowDriver::choose(QComboBox *list, const QString &text)
{
    list->setCurrentIndex(list->findText(text));
}

void WindowDriver::retype(QLineEdit *field, const QString &text)
{
    // The field is cleared with a key press, not setText, so it sees the same edits a user's
    // typing would cause.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

bool WindowDriver::sendFromConsole(const QString &typed, bool hex) const
{
    auto *entry = console()->findChild<QLineEdit *>();
    auto *hexBox = buttonWithText<QCheckBox>(console(), QStringLiteral("Hex"));
    if (!entry || !hexBox)
        return false;
    entry->clear(); // an empty entry is not converted when "Hex" is toggled
    // The entry is cleared first, and the text is typed only after the Hex box matches the wanted
    // mode.
    if (hexBox->isChecked() != hex)
        clickButton(hexBox);
    QTest::keyClicks(entry, typed);
    return click(console(), QStringLiteral("send"));
}

// Only the lines marked as sent: received bytes, notices and refusals are left out.
QStringList WindowDriver::logLines(int which) const
{
    const QList<QTextEdit *> logs = console()->findChildren<QTextEdit *>();
    QStringList lines;
    // The console's first text edit is the text log and the second is the hex log. Empty lines are
    // skipped.
    for (const QString &line : logs.value(which)->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.mid(StampLength).startsWith(SentMark))
            lines << line.mid(StampLength + SentMark.size()).remove(LinkTag);
    }
    return lines;
}

QStringList WindowDriver::textLog() const
{
    return logLines(TextLog);
}

QStringList WindowDriver::hexLog() const
{
    return logLines(HexLog);
}

void WindowDriver::chooseLanguage(int position) const
{
    titleBar().chooseLanguage(position);
    // Qt posts the change to the application, which posts it on to every widget: two rounds.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

std::shared_ptr<bool> answerNextNameDialog(const QString &typed)
{
    // The flag is shared with the handler, so the caller can check after the dialog has run
    // whether it opened at all.
    auto opened = std::make_shared<bool>(false);
    onNextModal([=](QWidget *dialog) {
        *opened = true;
        const QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>();
        // The new name goes in the dialog's second line edit. value() gives null when there are
        // fewer than two.
        QLineEdit *newField = fields.value(1);
        QPushButton *ok = buttonWithText<QPushButton>(dialog, QStringLiteral("OK"));
        if (!newField || !ok) {
            // Closing a dialog that lacks the field or the OK button keeps the test from blocking
            // on it.
            dialog->close();
            return;
        }
        newField->clear();
        typeText(newField, typed);
        clickButton(ok);
    });
    return opened;
}

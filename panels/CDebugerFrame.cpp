/*
 * Shows every console feed line twice, as text in one bounded log and as hexadecimal in the other,
 * and keeps the same lines in shown so that Save writes what is on screen. Lines arrive at addLine
 * through the feed's lineAdded signal or through onDataSending, and each then goes on to the
 * traffic log, whose problems return to the feed as notices. The entry row sends the typed text
 * through the protocol adapter or, with Hex ticked, the parsed bytes through the feed. Ticking Hex
 * converts the entry in place, and the tick is undone whenever the conversion would lose
 * characters or not fit.
 */
#include "CDebugerFrame.h"

#include "ConsoleFeed.h"
#include "OperatorNotice.h"
#include "TrafficLog.h"
#include "protocol/HexText.h"
#include "protocol/protocoladapter.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char *const SaveDialogName = "consoleSaveDialog";

// The entry keeps hexadecimal bytes as Latin-1 characters, one character per byte, so that any
// byte sequence survives switching Hex off and on again.
QString bytesAsText(const QByteArray &bytes)
{
    // fromLatin1 maps each byte 0x00–0xFF to the character with the same code, so the bytes 0x00
    // 0xC5 become two characters and toLatin1 turns them back into the same two bytes; passing the
    // size keeps the text from ending at a zero byte.
    return QString::fromLatin1(bytes.constData(), bytes.size()); // zero bytes included
}

// True only when every character fits in one byte, code 0xFF or below; an empty text passes. For
// example "é" (0xE9) passes and "€" (0x20AC) fails, because it would not survive toLatin1.
bool isLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Appends one line as plain text: traffic such as "<b>" must show as typed, not as markup.
void appendLine(QTextEdit *log, const QString &line)
{
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    // A new block is added only when the log already holds text, so the first line does not sit
    // under an empty one; each block is one line, which is what the block limit counts.
    if (!log->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    // Setting the widget's cursor to the end and making it visible scrolls the log to the newest
    // line.
    log->setTextCursor(cursor);
    log->ensureCursorVisible();
}

QTextEdit *boundedLog()
{
    auto *log = new QTextEdit;
    log->setReadOnly(true);
    // Beyond MaxLines blocks the document drops the oldest ones, so each log keeps the last 2000
    // lines, the same rule addLine applies to shown.
    log->document()->setMaximumBlockCount(CDebugerFrame::MaxLines);
    return log;
}

} // namespace

CDebugerFrame::CDebugerFrame(QWidget *parent)
    : QFrame(parent)
    , entryGroup(new QGroupBox)
    , textLog(boundedLog())
    , hexLog(boundedLog())
    , hexBox(new QCheckBox)
    , entry(new QLineEdit)
    , sendButton(new QPushButton)
    , saveButton(new QPushButton)
    , feed(new ConsoleFeed(this))
    , trafficLog(new TrafficLog(this))
{
    buildEntryRow();
    auto *logs = new QHBoxLayout;
    logs->addWidget(textLog);
    logs->addWidget(hexLog);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 2, 10, 2); // the room goes to the lines, which the splitter above can add to
    layout->setSpacing(2);
    layout->addLayout(logs);
    layout->addWidget(entryGroup);
    retranslate();

    connect(sendButton, SIGNAL(clicked(bool)), this, SLOT(clickSend()));
    connect(entry, SIGNAL(returnPressed()), this, SLOT(clickSend()));
    connect(hexBox, SIGNAL(clicked(bool)), this, SLOT(clickCheckBox()));
    connect(saveButton, SIGNAL(clicked(bool)), this, SLOT(clickSave()));
    // inputRejected fires when typing or pasting would go past EntryCapacity, so the operator is
    // told the text was cut instead of finding out later.
    connect(entry, &QLineEdit::inputRejected, this,
            [this] { refuse(tr("The entry holds at most %1 characters; the rest was not taken.").arg(EntryCapacity)); });
    connect(feed, &ConsoleFeed::lineAdded, this, &CDebugerFrame::addLine);
    connect(trafficLog, &TrafficLog::problem, feed, &ConsoleFeed::addNotice);
}

void CDebugerFrame::buildEntryRow()
{
    entry->setMaxLength(EntryCapacity);
    saveButton->setObjectName(QStringLiteral("consoleSaveButton"));
    auto *entryRow = new QHBoxLayout(entryGroup);
    entryRow->setSpacing(10);
    entryRow->setContentsMargins(10, 2, 10, 4);
    entryRow->addWidget(hexBox);
    entryRow->addWidget(entry);
    entryRow->addWidget(sendButton);
    entryRow->addWidget(saveButton);
}

void CDebugerFrame::addLine(const ConsoleLine &line)
{
    appendLine(textLog, line.textForm());
    appendLine(hexLog, line.hexForm());
    shown.append(line);
    // One line is dropped each time shown passes MaxLines, so lines() and Save match both logs
    // line for line.
    if (shown.size() > MaxLines)
        shown.removeFirst();
    trafficLog->append(line);
}

void CDebugerFrame::onDataSending(QString strValue)
{
    addLine(ConsoleLine::sentText(QDateTime::currentDateTime(), strValue));
}

void CDebugerFrame::refuse(const QString &text)
{
    OperatorNotice::instance().refuse(text);
}

bool CDebugerFrame::commandBytes(QByteArray &bytes)
{
    // With Hex ticked the entry is parsed as hexadecimal; otherwise its size is measured in the
    // local 8-bit encoding. An entry of 5000 bytes is refused either way before anything is sent.
    bytes = hexBox->isChecked() ? HexText::hexStringToBytes(entry->text()) : entry->text().toLocal8Bit();
    if (bytes.size() <= MaxCommandBytes)
        return true;
    refuse(tr("Not sent: the command is %1 bytes long; one command holds at most %2.")
               .arg(bytes.size())
               .arg(MaxCommandBytes));
    return false;
}

// Hex entries go out as exactly the bytes typed; text goes out as the adapter writes text.
void CDebugerFrame::clickSend()
{
    QByteArray bytes;
    if (!commandBytes(bytes))
        return;
    // For text the byte form only served the size check; the adapter gets the entry's text itself.
    if (hexBox->isChecked())
        feed->sendTypedBytes(bytes);
    else
        protocoladapter::getInstance().sendCommand(entry->text());
}

// The conversion is refused, with the box put back, rather than done with a loss.
void CDebugerFrame::clickCheckBox()
{
    const QString text = entry->text();
    // An empty entry needs no conversion, and the box keeps its new state.
    if (text.isEmpty())
        return;
    // clicked is emitted after the toggle, so isChecked gives the state just asked for.
    const bool toHex = hexBox->isChecked();
    QString refusal;
    if (toHex && !isLatin1(text))
        refusal = tr("The entry holds characters that are not single bytes; it stays text.");
    const QString converted = toHex ? HexText::toHexString(text.toLatin1()) : bytesAsText(HexText::hexStringToBytes(text));
    // The length check comes after the character check, so a text refused for its characters
    // reports that reason and not its length.
    if (refusal.isEmpty() && converted.size() > entry->maxLength())
        refusal = tr("The entry cannot hold the converted text (%1 characters, at most %2); it is left as it was.")
                      .arg(converted.size())
                      .arg(entry->maxLength());
    if (!refusal.isEmpty()) {
        // This puts the box back to its state before the click; setChecked does not emit clicked,
        // so clickCheckBox does not run again.
        hexBox->setChecked(!toHex);
        refuse(refusal);
        return;
    }
    entry->setText(converted);
}

void CDebugerFrame::clickSave()
{
    QFileDialog dialog(this, tr("Save the console"), QStringLiteral("console-%1.log")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hhmmss"))));
    dialog.setObjectName(QLatin1String(SaveDialogName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling, or accepting without a file, leaves everything as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    QString error;
    if (saveTo(path, error))
        feed->addNotice(tr("Saved %n console lines to %1.", nullptr, shown.size()).arg(path));
    else
        refuse(tr("The console could not be saved to %1: %2").arg(path, error));
}

bool CDebugerFrame::saveTo(const QString &path, QString &error) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    for (const ConsoleLine &line : shown)
        file.write((line.fileForm() + QLatin1Char('\n')).toUtf8());
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

void CDebugerFrame::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CDebugerFrame::retranslate()
{
    entryGroup->setTitle(tr("Test code"));
    hexBox->setText(tr("Hex"));
    sendButton->setText(tr("send"));
    saveButton->setText(tr("Save…"));
    // The native name of the Enter key goes into both tool tips.
    const QString shortcut = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
    sendButton->setToolTip(tr("Sends the entry as one command (%1 in the entry)").arg(shortcut));
    entry->setToolTip(tr("A command as text, or with Hex ticked as bytes (C5 3A ...); %1 sends it").arg(shortcut));
    saveButton->setToolTip(tr("Writes the lines shown here to a file"));
}

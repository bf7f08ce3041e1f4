#include "CDebugerFrame.h"

#include "protocol/HexText.h"
#include "protocol/protocoladapter.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString TimeFormat = QStringLiteral("hh:mm:ss:zzz");

// The entry keeps hexadecimal bytes as Latin-1 characters, one character per byte, so that any
// byte sequence survives switching Hex off and on again.
QString bytesAsText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size()); // zero bytes included
}

// Appends one line as plain text: traffic such as "<b>" must show as typed, not as markup.
void appendLine(QTextEdit *log, const QString &line)
{
    QTextCursor cursor(log->document());
    cursor.movePosition(QTextCursor::End);
    if (!log->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    log->setTextCursor(cursor);
    log->ensureCursorVisible();
}

} // namespace

CDebugerFrame::CDebugerFrame(QWidget *parent)
    : QFrame(parent)
    , entryGroup(new QGroupBox)
    , textLog(new QTextEdit)
    , hexLog(new QTextEdit)
    , hexBox(new QCheckBox)
    , entry(new QLineEdit)
    , sendButton(new QPushButton)
{
    textLog->setReadOnly(true);
    hexLog->setReadOnly(true);

    auto *entryRow = new QHBoxLayout(entryGroup);
    entryRow->setSpacing(10);
    entryRow->addWidget(hexBox);
    entryRow->addWidget(entry);
    entryRow->addWidget(sendButton);

    auto *logs = new QHBoxLayout;
    logs->addWidget(textLog);
    logs->addWidget(hexLog);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(logs);
    layout->addWidget(entryGroup);
    retranslate();

    connect(sendButton, SIGNAL(clicked(bool)), this, SLOT(clickSend()));
    connect(hexBox, SIGNAL(clicked(bool)), this, SLOT(clickCheckBox()));
    connect(&protocoladapter::getInstance(), SIGNAL(sendData(QString)), this,
            SLOT(onDataSending(QString)));
}

void CDebugerFrame::onDataSending(QString strValue)
{
    const QString time = QDateTime::currentDateTime().toString(TimeFormat);
    appendLine(textLog, QStringLiteral("%1 %2").arg(time, strValue));
    appendLine(hexLog, QStringLiteral("%1 %2").arg(time, HexText::toHexString(strValue.toLatin1())));
}

// Hex entries go out as exactly the bytes typed; text goes out as the adapter writes text.
void CDebugerFrame::clickSend()
{
    protocoladapter &adapter = protocoladapter::getInstance();
    if (hexBox->isChecked())
        adapter.sendBytes(HexText::hexStringToBytes(entry->text()));
    else
        adapter.sendCommand(entry->text());
}

void CDebugerFrame::clickCheckBox()
{
    const QString text = entry->text();
    if (text.isEmpty())
        return;
    if (hexBox->isChecked())
        entry->setText(HexText::toHexString(text.toLatin1()));
    else
        entry->setText(bytesAsText(HexText::hexStringToBytes(text)));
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
}

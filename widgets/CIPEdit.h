#pragma once

#include <QString>
#include <QValidator>
#include <QWidget>

class CIpPartEdit;
class QLabel;

// A dotted IPv4 address editor made of four number fields that together look like one field.
// text() always has three full stops; setText() takes only a complete address.
class CIPEdit : public QWidget
{
    Q_OBJECT

public:
    explicit CIPEdit(QWidget *parent = nullptr);

    QString text() const;
    // No number typed in any of the four fields.
    bool isEmpty() const;
    void setText(const QString &address);

    // How a text rates as a dotted address of four numbers 0 to 255: Acceptable when complete,
    // Intermediate when it could still become one.
    static QValidator::State rateAddress(const QString &text);

signals:
    void textchanged(QString text);
    void textedited(QString text);

private slots:
    void textchangedslot(QString text);
    void texteditedslot(QString text);
    void subEditFocusIn();
    void subEditFocusOut();

private:
    enum Frame { Construction, FocusIn, FocusOut };
    static constexpr int PartCount = 4;

    void applyFrame(Frame frame);
    static QString styleSheetFor(int part, Frame frame);

    CIpPartEdit *parts[PartCount];
    QLabel *dots[PartCount - 1];
};

#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The kinds of name the alias dialog edits.
enum AliasKind { Scene = 0, MatrixIn = 1, MatrixOut = 2, MatrixId = 3, IpCard = 4 };

// A small modal dialog that shows a read-only default value and an editable new one. It stores
// nothing: the caller reads value() after the dialog is accepted. A caller whose value must have a
// form gives a check; "OK" then keeps the dialog open and shows why while the value fails it.
class CAliasSetting : public QDialog
{
    Q_OBJECT

public:
    CAliasSetting(int kind, QWidget *parent = nullptr);

    void setAliasKind(int kind);
    void setIndex(int n);
    void setDefaultText(const QString &text);
    void setNewText(const QString &text);
    // The new text, or the default field's text when the new one is empty.
    QString value() const;
    // check returns why a value cannot be taken (translated), or an empty text when it can.
    void setValueCheck(std::function<QString(const QString &)> check);
    QString refusal() const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void doOK();
    void doCancel();

private:
    // Title and label of a kind; false for a kind outside the table.
    static bool kindTexts(int kind, QString &title, QString &label);
    void applyKind(int newKind);

    QLabel *defaultLabel;
    QLabel *newLabel;
    QLineEdit *defaultEdit;
    QLineEdit *newEdit;
    QPushButton *okButton;
    QPushButton *cancelButton;
    QLabel *refusalLabel;
    std::function<QString(const QString &)> valueCheck;
    int index = 0;
    QString defaultText;
    QString label;
    QString title;
    int kind;
};

#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The about dialog: product line and version, and the maker's notice, which shows only after the
// access code has been typed into the entry line and confirmed with Enter.
class CAboutversion : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutversion(QWidget *parent = nullptr);

private slots:
    void updateVersion();

private:
    QLabel *notice;
    QLineEdit *entry;
};

#pragma once

#include "service/Pairing.h"

#include <QDialog>

class MatrixService;
class QLabel;
class QPushButton;
class QTimer;

// Pairs a tablet with the panel's service: a six-digit code, the web page's address and its QR
// code. The code is good for five minutes and one device; "New code" makes another.
class CPairDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CPairDialog(MatrixService &service, QWidget *parent = nullptr);

    // A new code, shown at once.
    void offerCode();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showOffer();
    void showTimeLeft();
    void showNote();
    void retranslate();

    MatrixService &service;
    QString code;
    QString url;
    Pairing::Reach reach = Pairing::Reach::Room;
    qint64 expiresAt = 0; // on the service's pairing clock
    QLabel *intro;
    QLabel *codeLabel;
    QLabel *qrLabel;
    QLabel *urlLabel;
    QLabel *timeLabel;
    QLabel *noteLabel;
    QPushButton *newButton;
    QPushButton *closeButton;
    QTimer *tick;
};

#pragma once

#include <QLabel>
#include <QString>
#include <QTimer>

// A short status text where the operator looks: the latest refusal of any panel, for a few
// seconds. A text too long for the room it gets ends in an ellipsis; the tooltip has all of it.
class NoticeLabel : public QLabel
{
    Q_OBJECT

public:
    static constexpr int ShownMs = 6000;

    explicit NoticeLabel(QWidget *parent = nullptr);

    QString notice() const { return fullText; }

public slots:
    void showNotice(QString text);

private slots:
    void clearNotice();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    QString fullText;
    QTimer timer;
};

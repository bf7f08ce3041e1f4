#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QDialog;
class QLabel;
class QPushButton;

// Keeps the window honest while the adapter waits for the device: a busy cursor, no click or key
// reaching the panels (nothing can start a second command in the middle of one), and after
// DialogDelayMs a small window that says what is awaited, counts the seconds against the wait's
// limit ("12 s of 30 s") and offers Cancel, which ends the wait and is said as cancelled by the
// operator, not as a device that did not answer. The adapter keeps painting meanwhile; this only
// guards input.
class BusyGuard : public QObject
{
    Q_OBJECT

public:
    using CancelAction = std::function<void()>;

    static constexpr int DialogDelayMs = 1000;

    // Follows the adapter's waits; cancel defaults to the adapter's cancelWait.
    explicit BusyGuard(QWidget *window, CancelAction cancel = CancelAction());
    ~BusyGuard() override;

    bool isWaiting() const { return depth > 0; }
    // The wait window, made on the first wait; null before.
    QDialog *dialog() const { return waitDialog; }

signals:
    // The operator ended the wait for what (the panels then say so instead of "no answer").
    void cancelledByOperator(QString what);

public slots:
    void onWaitStarted(const QString &what, int timeoutMs);
    void onWaitEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onTick();
    void onCancel();

private:
    void buildDialog();
    void retranslate();
    void showProgress();
    bool belongsToDialog(QObject *object) const;

    QWidget *window;
    CancelAction cancel;
    QDialog *waitDialog = nullptr;
    QLabel *waitLabel = nullptr;
    QPushButton *cancelButton = nullptr;
    QTimer ticker;
    QElapsedTimer clock;
    QString awaited;
    int limitMs = 0;
    int depth = 0;
};

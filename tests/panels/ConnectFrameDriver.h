#pragma once

// Drives a connection panel the way an operator does: finds its controls, clicks check marks and
// rows, opens the card menu and fills or dismisses the dialogs it opens.
#include "ModalDialog.h"
#include "ScratchDir.h"
#include "panels/CConfigIPDlg.h"
#include "panels/CConnectFrame.h"
#include "panels/ConfirmDialog.h"
#include "panels/IpCardInfo.h"
#include "protocol/protocoladapter.h"
#include "widgets/CIPEdit.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Cut or padded with zero bytes to exactly size bytes.
inline QByteArray sized(const QByteArray &bytes, int size)
{
    return bytes.left(size) + QByteArray(qMax(0, size - bytes.size()), '\0');
}

// A network card reply as the device sends it: the text, padded with zero bytes.
inline QByteArray cardReply(const QByteArray &text)
{
    return sized(text, protocoladapter::NetCardReplySize);
}

inline IpCardInfo makeCard(const QString &ip, const QString &port, const QString &alias = QString())
{
    IpCardInfo c;
    c.ip = ip;
    c.port = port;
    c.subnet = "255.255.255.0";
    c.gateway = "192.168.1.1";
    c.mac = "00-0A-35-00-00-01";
    c.alias = alias;
    return c;
}

inline QStringList cardFields(const IpCardInfo &c)
{
    return {c.ip, c.port, c.subnet, c.gateway, c.mac, c.alias};
}

inline QJsonObject cardJson(const IpCardInfo &c)
{
    return QJsonObject{{"ip", c.ip},           {"port", c.port}, {"subnet", c.subnet},
                       {"gateway", c.gateway}, {"mac", c.mac},   {"alias", c.alias}};
}

inline bool writeCardFile(const ScratchDir &dir, const QList<IpCardInfo> &cards)
{
    QJsonArray items;
    for (const IpCardInfo &c : cards)
        items.append(cardJson(c));
    return dir.write("ipmanager", QJsonDocument(QJsonObject{{"items", items}}).toJson());
}

// A connection panel laid out in its own shown window, as the tests drive it; host owns it.
inline CConnectFrame *showConnectFrame(QWidget *host)
{
    auto *panel = new CConnectFrame(host);
    (new QVBoxLayout(host))->addWidget(panel);
    host->resize(400, 500);
    host->show();
    return panel;
}

inline QPushButton *dialogButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// What a dialog run by a test showed. Shared with the helper that acts on the dialog, so a
// dialog that opens late (or never) cannot write into a finished test's stack.
struct DialogSeen
{
    bool opened = false;
    IpCardInfo card; // what a net setting dialog showed when it opened
};

// What a confirmation run by a test asked.
struct ConfirmSeen
{
    bool opened = false;
    QString question;
    QString goAheadText;
};

inline QAbstractButton *confirmButton(QMessageBox *box, QMessageBox::ButtonRole role)
{
    for (QAbstractButton *b : box->buttons())
        if (box->buttonRole(b) == role)
            return b;
    return nullptr;
}

// Answers the next confirmation: goes ahead, or cancels.
inline std::shared_ptr<ConfirmSeen> answerNextConfirmation(bool goAhead,
                                                           std::shared_ptr<ConfirmSeen> seen = std::make_shared<ConfirmSeen>())
{
    onNextModal([=](QWidget *modal) {
        auto *box = qobject_cast<ConfirmDialog *>(modal);
        QVERIFY2(box, "the dialog that opened is no confirmation");
        seen->opened = true;
        seen->question = box->text();
        seen->goAheadText = confirmButton(box, QMessageBox::AcceptRole)->text();
        QTest::mouseClick(confirmButton(box, goAhead ? QMessageBox::AcceptRole : QMessageBox::RejectRole),
                          Qt::LeftButton);
    });
    return seen;
}

// Fills the next net setting dialog (address, mask and gateway; an empty text leaves a field as
// shown) and presses "OK"; beforeOk runs just before (to answer a dialog that follows it).
inline std::shared_ptr<DialogSeen> acceptNextCardDialog(const QString &ip = QString(), const QString &subnet = QString(),
                                                        const QString &gateway = QString(),
                                                        std::function<void()> beforeOk = {})
{
    auto seen = std::make_shared<DialogSeen>();
    onNextModal([=](QWidget *modal) {
        auto *dialog = qobject_cast<CConfigIPDlg *>(modal);
        QVERIFY(dialog);
        seen->opened = true;
        seen->card = dialog->config();
        const QList<CIPEdit *> editors = dialog->findChildren<CIPEdit *>();
        const QStringList texts = {ip, subnet, gateway};
        for (int i = 0; i < texts.size(); ++i)
            if (!texts.at(i).isEmpty())
                editors.at(i)->setText(texts.at(i));
        if (beforeOk)
            beforeOk();
        QTest::mouseClick(dialogButton(dialog, "OK"), Qt::LeftButton);
    });
    return seen;
}

// Types a port into the net setting dialog that is open now (a new card's port is empty).
inline void typePort(const QString &port)
{
    QWidget *dialog = QApplication::activeModalWidget();
    auto *field = dialog ? dialog->findChild<QLineEdit *>("portEdit") : nullptr;
    QVERIFY(field);
    field->selectAll();
    QTest::keyClicks(field, port);
}

// "Add": the dialog opens empty; fills in a whole new card at ip and accepts it.
inline std::shared_ptr<DialogSeen> acceptNextNewCard(const QString &ip, const QString &port = QStringLiteral("6800"))
{
    return acceptNextCardDialog(ip, QStringLiteral("255.255.255.0"), QStringLiteral("192.168.1.1"),
                                [port] { typePort(port); });
}

// "Setting": fills and accepts the net setting dialog, then answers the confirmation.
inline std::pair<std::shared_ptr<DialogSeen>, std::shared_ptr<ConfirmSeen>>
acceptNextSetting(const QString &ip, const QString &subnet, const QString &gateway, bool goAhead = true)
{
    auto confirmed = std::make_shared<ConfirmSeen>();
    auto dialog = acceptNextCardDialog(ip, subnet, gateway, [=] { answerNextConfirmation(goAhead, confirmed); });
    return {dialog, confirmed};
}

// Presses "Cancel" on the next dialog.
inline std::shared_ptr<DialogSeen> cancelNextDialog()
{
    auto seen = std::make_shared<DialogSeen>();
    onNextModal([=](QWidget *modal) {
        seen->opened = true;
        if (auto *dialog = qobject_cast<CConfigIPDlg *>(modal))
            seen->card = dialog->config();
        QTest::mouseClick(dialogButton(modal, "Cancel"), Qt::LeftButton);
    });
    return seen;
}

// Counts the modal dialogs that open while it lives and closes each at once, so that a dialog
// that should not have opened fails the check instead of hanging the test.
class ModalCounter
{
public:
    ModalCounter()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++count;
                modal->close();
            }
        });
        timer.start();
    }
    int count = 0;

private:
    QTimer timer;
};

class ConnectFrameDriver
{
public:
    explicit ConnectFrameDriver(CConnectFrame *panel) : panel(panel) {}

    template <typename T>
    T *child(const char *name) const
    {
        T *found = panel->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("the panel has no %s", name);
        return found;
    }

    QComboBox *portList() const { return child<QComboBox>("portList"); }
    QComboBox *baudList() const { return child<QComboBox>("baudList"); }
    QPushButton *serialConnect() const { return child<QPushButton>("serialConnectButton"); }
    QPushButton *netConnect() const { return child<QPushButton>("netConnectButton"); }
    QPushButton *get() const { return child<QPushButton>("getButton"); }
    QPushButton *add() const { return child<QPushButton>("addButton"); }
    QPushButton *setting() const { return child<QPushButton>("settingButton"); }
    QPushButton *all() const { return child<QPushButton>("allButton"); }
    QPushButton *clear() const { return child<QPushButton>("clearButton"); }
    QComboBox *resolutionList() const { return child<QComboBox>("resolutionList"); }
    QPushButton *resolutionOk() const { return child<QPushButton>("resolutionButton"); }
    CIPEdit *ipEdit() const { return child<CIPEdit>("ipEdit"); }
    QLineEdit *netPortEdit() const { return child<QLineEdit>("netPortEdit"); }
    QTableView *table() const { return child<QTableView>("cardTable"); }
    QAbstractItemModel *model() const { return table()->model(); }

    QAction *menuAction(const QString &text) const
    {
        for (QAction *a : table()->findChild<QMenu *>()->actions())
            if (a->text() == text)
                return a;
        qFatal("the card menu has no entry %s", qPrintable(text));
        return nullptr;
    }

    int rows() const { return model()->rowCount(); }
    // Address, port and alias as the table shows them.
    QStringList row(int r) const
    {
        return {model()->index(r, 1).data().toString(), model()->index(r, 2).data().toString(),
                model()->index(r, 3).data().toString()};
    }
    QList<QStringList> shownRows() const
    {
        QList<QStringList> all;
        for (int r = 0; r < rows(); ++r)
            all << row(r);
        return all;
    }
    QList<bool> checks() const
    {
        QList<bool> marks;
        for (int r = 0; r < rows(); ++r)
            marks << model()->index(r, 0).data().toBool();
        return marks;
    }

    QPoint cellCentre(int r, int column) const
    {
        const QModelIndex index = model()->index(r, column);
        table()->scrollTo(index);
        return table()->visualRect(index).center();
    }
    // A left click on the row's check box (the panel must be shown).
    void clickCheck(int r) const { QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellCentre(r, 0)); }
    void clickRow(int r) const { QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cellCentre(r, 1)); }
    // A person's double click: press and release, then the double-click event.
    void doubleClickRow(int r) const
    {
        const QPoint at = cellCentre(r, 1);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, at);
    }
    void makeCurrent(int r) const { table()->setCurrentIndex(model()->index(r, 1)); }

    // The whole card of a row, as the net setting dialog shows it (the dialog is cancelled).
    IpCardInfo cardShown(int r) const
    {
        const auto seen = cancelNextDialog();
        doubleClickRow(r);
        if (!seen->opened)
            qFatal("double-clicking row %d opened no dialog", r);
        return seen->card;
    }

    // Opens the card menu at a point of the table; returns whether a menu came up and, if so, the
    // enabled state of "Up" and "Down". The menu is closed without a choice.
    bool contextMenuAt(const QPoint &pos, bool *upEnabled, bool *downEnabled) const
    {
        bool shown = false;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = true;
                *upEnabled = menuAction("Up")->isEnabled();
                *downEnabled = menuAction("Down")->isEnabled();
                menu->close();
            }
        });
        watch.start();
        QWidget *viewport = table()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
        QApplication::sendEvent(viewport, &event);
        return shown;
    }

    CConnectFrame *panel;
};

#pragma once

#include "protocol/SerialPortNames.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QComboBox;

// The connection panel's serial port list: the system's ports by their stable names, each with
// its device, description and maker as a tooltip, a last entry that reads the ports again, and
// room to type a path. The saved port is kept (by its stable name) even while it is unplugged.
class SerialPortList : public QObject
{
    Q_OBJECT

public:
    // Windows names its serial ports COM<n> and the list offers only those; elsewhere every port
    // is offered by its name, plus the saved port when that is a path.
    enum class Naming { Windows, DeviceFiles };
    static QStringList offered(const QList<SerialPortName> &ports, const QString &saved, Naming naming);
    static QString toolTip(const SerialPortName &port);

    SerialPortList(QComboBox *list, QObject *parent);

    // Lists the ports again and selects `port` (by its stable name where it has one).
    void fill(const QString &port);
    // As fill(), but where the list would select `port` whatever the system lists (a path, kept
    // while unplugged), shows it at once and reads the system's ports only once the list has been
    // painted: the first frame is the same and does not wait for the listing.
    void fillOnceShown(const QString &port);
    // The port to remember: the one shown, by its stable name.
    QString portToSave() const;
    // After an open failed: says plainly when this user may not use the port.
    void explainFailedOpen(const QString &port);
    void retranslate();

private slots:
    void onActivated(int index);
    void onTextChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addPort(const QString &name, const QString &toolTip);
    void addRefreshEntry();
    bool isRefreshEntry(int index) const;
    void select(const QString &port);

    QComboBox *list;
    QString shownPort; // the port shown before the refresh entry was chosen
};

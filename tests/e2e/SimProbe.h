#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class QIODevice;

// What the simulated switcher holds, as its three status replies tell it.
struct DeviceState
{
    int inputSignal = -1; // the device's code: 00 HDMI1, 03 HDMI2, 02 HDMI3, 01 HDMI4, 05 DP
    int rows = -1;
    int columns = -1;
    int rowGap = -1;
    int columnGap = -1;
    int turnMask = -1;
    QList<int> routes; // for each output counted from 0, the input counted from 0
    int audio = -1;
    int resolution = -1;

    // The fields by name ("inputSignal", "rows", ..., "routes" as a list of ints), for checks
    // that look at a few of them.
    QVariantMap fields() const;
};

// A link of the test's own to the simulated switcher, beside the panel's: its network card while
// the panel works over the serial line, the serial line while the panel works over TCP. Through it
// the test reads the device's state with the status queries, and changes the device behind the
// panel's back as a second panel would.
class SimProbe
{
public:
    static std::unique_ptr<SimProbe> overTcp(const QString &ip, quint16 port);
    static std::unique_ptr<SimProbe> overSerial(const QString &path);
    ~SimProbe();

    bool isOpen() const;
    // Writes the bytes and waits until they are out.
    bool send(const QByteArray &bytes);
    // Asks the three status queries; false when a reply does not come whole.
    bool read(DeviceState &state);
    QString error() const { return why; }

private:
    explicit SimProbe(QIODevice *link);
    QByteArray exchange(int query, int replySize);

    std::unique_ptr<QIODevice> link;
    QString why;
};

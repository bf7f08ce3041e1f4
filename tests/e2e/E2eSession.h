#pragma once

#include "ScratchDir.h"
#include "SimProbe.h"
#include "SimProcess.h"
#include "WindowDriver.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MainWindow;

// One end-to-end session: a scratch working directory with the real translations, the simulated
// switcher run as a program, the real main window working on it over one link and a probe on the
// simulator's other link that reads back what the device holds. The suites over the serial line
// and over TCP share the steps below; each step acts through the window and then checks the
// simulator's own report of the command and the state it now holds.
class E2eSession
{
public:
    enum class Link { Serial, Tcp };
    explicit E2eSession(Link panelLink);
    ~E2eSession();

    // The scratch directory with the translations and an English start.
    bool prepare();
    // Starts matrix-sim on 127.0.0.1 (a free port, or the given one) with its serial line at
    // linkPath(); extra arguments add faults.
    bool startSimulator(const QStringList &extra = {}, quint16 port = 0);
    // Ends the simulator; true when it ended normally (or none runs).
    bool stopSimulator();
    // Opens the probe on the link the panel does not use.
    bool openProbe(const QString &ip = QStringLiteral("127.0.0.1"));
    void openWindow();
    void closeWindow();

    QString linkPath() const { return dir.filePath(QStringLiteral("ttyMatrix")); }
    QString simPort() const { return QString::number(sim->port()); }

    // Bounds on how long the window may be busy are the fixed waits plus this, which allows for a
    // loaded machine, not for a hang.
    static constexpr int SlackMs = 3000;
    // The simulated card's own MAC address.
    static inline const QString SimMac = QStringLiteral("02:4D:53:00:1A:90");
    // How long an action kept the window busy, in milliseconds.
    static qint64 timed(const std::function<void()> &action);

    // Waits for the simulator's next report on the panel's link that matches the pattern.
    bool expect(const QString &pattern, int timeoutMs = 5000);
    // The same on the probe's link.
    bool expectOnProbeLink(const QString &pattern, int timeoutMs = 5000);
    // The simulator's next report of its own (not tied to a link).
    bool expectSimulator(const QString &pattern, int timeoutMs = 5000);
    bool readDevice(DeviceState &state);

    // Every output on the input (both counted from 0).
    static QList<int> allOn(int input);

    // Shared ordered steps; the _data halves add the rows.
    // Ticks boxes of the switcher and presses an action; the device then routes as expected, and
    // the switcher shows those routes.
    void route(const QStringList &clicks, const QList<int> &expectedRoutes);
    // Beside every output the switcher shows the input the device routes to it (as the device
    // reported it when reported, else as the panel sent it), whole within the window and clear of
    // the other boxes; the inputs' default names are never cut.
    void routesShown(const QList<int> &deviceRoutes, bool reported) const;
    static void spliceControlRows(int startTurnMask);
    void spliceControl();
    static void resolutionRows();
    void resolution();
    static void languageRows();
    // Switches the language through the title bar's menu, checks the texts of the window and
    // routes with the translated controls; expectedRoutes is kept up to date.
    void languageSwitch(QList<int> &expectedRoutes);
    // Sends a text and a hex frame from the debug console; the text comes out after the
    // adapter's rules, the hex frame byte for byte and takes effect.
    void consoleTextAndHex();

    // The files the window leaves behind.
    QVariant iniValue(const QString &file, const QString &key) const;
    QVariantList cardFile() const;
    static QVariantMap card(const QString &ip, const QString &port, const QString &subnet, const QString &gateway,
                            const QString &mac, const QString &alias);

    ScratchDir dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<SimProbe> probe;
    MainWindow *window = nullptr;
    std::unique_ptr<WindowDriver> ui;
    const Link link;
    const QString tag; // how the simulator names the panel's link in its reports

private:
    bool expectLine(const QString &pattern, int timeoutMs);
};

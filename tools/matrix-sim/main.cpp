// matrix-sim: a simulated matrix switcher on TCP and, on request, on a pseudo-terminal.
#include "settings/QuitSignals.h"
#include "SimOptions.h"
#include "Simulator.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The application object has to exist before its arguments are read and before the Simulator
    // creates Qt objects.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("matrix-sim"));

    SimOptions options;
    // Options are parsed before anything listens or opens. A help request prints to standard
    // output and exits 0, a bad option exits 2 with a pointer to --help, and only Run goes on.
    switch (options.parse(QCoreApplication::arguments())) {
    case SimOptions::Outcome::Help:
        std::fputs(qPrintable(options.message()), stdout);
        return 0;
    case SimOptions::Outcome::Error:
        std::fprintf(stderr, "matrix-sim: %s (see --help)\n", qPrintable(options.message()));
        return 2;
    case SimOptions::Outcome::Run:
        break;
    }

    QuitSignals quit;
    // The quit signal ends the event loop, so exec returns and main returns normally.
    QObject::connect(&quit, SIGNAL(quitRequested()), &app, SLOT(quit()));
    Simulator simulator(options);
    QString error;
    // If start fails, the program exits 1 before the event loop ever runs.
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "matrix-sim: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}

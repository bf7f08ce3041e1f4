// matrixctl: controls the matrix switcher from scripts and terminals through the panel's own
// protocol adapter.
#include "CtlExit.h"
#include "CtlParser.h"
#include "CtlRunner.h"
#include "CtlServerRunner.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("matrixctl"));
    // The adapter's diagnostic lines would mix with what scripts read; QT_LOGGING_RULES, which
    // takes precedence over these rules, brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const CtlParser::Result parsed = CtlParser::parse(QCoreApplication::arguments().mid(1));
    switch (parsed.outcome) {
    case CtlParser::Result::Help:
        out << parsed.text;
        return CtlExit::Done;
    case CtlParser::Result::Error:
        err << "matrixctl: " << parsed.text << '\n';
        return CtlExit::BadInput;
    case CtlParser::Result::Run:
        break;
    }
    // A service that holds the device (the panel, matrixd) is asked instead of fighting it for the link.
    const QString local = CtlServerRunner::localServiceFor(parsed.plan);
    if (parsed.plan.link == CtlPlan::ServerLink || !local.isEmpty()) {
        CtlServerRunner runner(out, err);
        return runner.run(parsed.plan, local);
    }
    CtlRunner runner(out, err);
    return runner.run(parsed.plan);
}

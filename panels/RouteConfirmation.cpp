/*
 * Builds and shows the question asked before a route is sent when the device's routes could not be
 * read. changes lists, per input, the unticked outputs that the send will set as the panel holds
 * them. runs folds those output numbers into ranges. ask shows the lines and returns whether Send
 * was clicked.
 */
#include "RouteConfirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

const QString RunDash = QStringLiteral("–");
const QString RunSeparator = QStringLiteral(", ");

} // namespace

QString RouteConfirmation::runs(const QList<int> &numbers)
{
    QStringList parts;
    // Consecutive ascending values form one part, so 1,2,3,5,7,8 gives "1–3, 5, 7–8". The list is
    // not sorted first.
    for (int i = 0; i < numbers.size();) {
        int j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        parts << (j == i ? QString::number(numbers.at(i))
                         : QString::number(numbers.at(i)) + RunDash + QString::number(numbers.at(j)));
        i = j + 1;
    }
    return parts.join(RunSeparator);
}

QStringList RouteConfirmation::changes(const QMap<int, int> &table, const QList<int> &targeted,
                                       const std::function<QString(int)> &sourceName)
{
    QList<int> inputOrder; // inputs in the order of the first output that shows them
    QMap<int, QList<int>> outputsOf;
    // table maps output (from 0) to input. Ticked outputs are skipped, and the rest are numbered
    // from 1 for display.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (targeted.contains(it.key()))
            continue;
        if (!outputsOf.contains(it.value()))
            inputOrder << it.value();
        // Outputs arrive in key order, so each list ascends, which runs needs to form ranges.
        outputsOf[it.value()] << it.key() + 1;
    }
    QStringList lines;
    for (int input : inputOrder) {
        const QList<int> &outputs = outputsOf.value(input);
        // The singular text is used for one output and the plural text for more.
        lines << (outputs.size() == 1 ? tr("Output %1 will be set to %2.") : tr("Outputs %1 will be set to %2."))
                     .arg(runs(outputs), sourceName(input));
    }
    return lines;
}

bool RouteConfirmation::ask(QWidget *parent, const QStringList &changes)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("routeConfirmation"));
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tr("Routes not read"));
    box.setText(tr("The device's routes could not be read on this link. A route sets every output at "
                   "once, so the outputs you did not tick are set as this panel holds them:"));
    box.setInformativeText(changes.join(QLatin1Char('\n')));
    QPushButton *send = box.addButton(tr("Send"), QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter or Esc sends nothing.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Any answer but Send, including closing the window, returns false.
    return box.clickedButton() == send;
}

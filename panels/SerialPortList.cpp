/*
 * Fills an editable combo box with serial port names and tracks which port the operator has in it.
 * fill() reads the system's ports, passes them through offered(), adds each with a tooltip,
 * appends a refresh entry marked by RefreshRole and selects the wanted port. All of that runs with
 * the combo's signals blocked, so onTextChanged sees only the final text. shownPort keeps the text
 * shown before the refresh entry was chosen, so picking that entry refills the list and restores
 * the same port. fillOnceShown shows a saved path at once and leaves the system listing to a
 * queued fill after the first paint, through a one-shot event filter.
 */
#include "SerialPortList.h"

#include "OperatorNotice.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegExp>

namespace {

// Offered under Windows naming when no listed port passes the COM filter, so the list always has a
// port to select there.
const char *const FallbackPort = "COM1";
// Only the refresh entry sets this role to true, so isRefreshEntry tells it from a port by its
// data and not by its text or position.
constexpr int RefreshRole = Qt::UserRole + 1;

#ifdef Q_OS_WIN
constexpr SerialPortList::Naming SystemNaming = SerialPortList::Naming::Windows;
#else
constexpr SerialPortList::Naming SystemNaming = SerialPortList::Naming::DeviceFiles;
#endif

// Only an absolute device path counts, e.g. "/dev/ttyUSB0"; a bare "ttyUSB0" or "COM3" does not.
bool isPath(const QString &port)
{
    return port.startsWith(QLatin1Char('/'));
}

} // namespace

QStringList SerialPortList::offered(const QList<SerialPortName> &ports, const QString &saved, Naming naming)
{
    QStringList names;
    if (naming == Naming::Windows) {
        // The bracket classes alone decide the case (and also admit a bar).
        const QRegExp comPort(QStringLiteral("[c|C][o|O][m|M]([0-9]+)"), Qt::CaseSensitive);
        // indexIn looks for a match anywhere in the name, so "COM3" and "com12" pass and a name
        // without com followed by digits is dropped.
        for (const SerialPortName &port : ports) {
            if (comPort.indexIn(port.name) >= 0)
                names << port.name;
        }
        if (names.isEmpty())
            names << QLatin1String(FallbackPort);
        return names;
    }
    for (const SerialPortName &port : ports)
        names << port.name;
    // A port the operator chose stays offered while it is unplugged, so it is not lost at exit.
    if (isPath(saved) && !names.contains(saved))
        names << saved;
    return names;
}

// An empty device is taken to mean the port is absent; fill() gives unlisted names the canonical
// path, which QFileInfo leaves empty for a path that does not exist.
QString SerialPortList::toolTip(const SerialPortName &port)
{
    QStringList lines;
    if (!port.device.isEmpty())
        lines << port.device;
    else
        lines << tr("%1 is not present now").arg(port.name);
    if (!port.description.isEmpty())
        lines << tr("Description: %1").arg(port.description);
    if (!port.manufacturer.isEmpty())
        lines << tr("Maker: %1").arg(port.manufacturer);
    return lines.join(QLatin1Char('\n'));
}

SerialPortList::SerialPortList(QComboBox *list, QObject *parent)
    : QObject(parent), list(list)
{
    list->setEditable(true);
    // NoInsert keeps typed paths out of the items, so the refresh entry stays last; typed text
    // still becomes the current text that portToSave reads.
    list->setInsertPolicy(QComboBox::NoInsert);
    // activated is emitted only when the user chooses an item, not for setCurrentIndex, so a
    // refresh runs only when the operator picks the entry.
    connect(list, SIGNAL(activated(int)), this, SLOT(onActivated(int)));
    connect(list, SIGNAL(currentTextChanged(const QString &)), this, SLOT(onTextChanged(const QString &)));
}

void SerialPortList::fill(const QString &port)
{
    const QString wanted = SerialPortNames::stableName(port);
    const QList<SerialPortName> ports = SerialPortNames::available();
    // The previous blocked state is restored afterwards rather than forced off, and shownPort is
    // set once from the final text.
    const bool blocked = list->blockSignals(true);
    list->clear();
    for (const QString &name : offered(ports, wanted, SystemNaming)) {
        // A name the system does not list (the saved path) keeps its canonical path as device; a
        // listed name takes the system's record with description and maker.
        SerialPortName shown{name, QFileInfo(name).canonicalFilePath(), QString(), QString()};
        for (const SerialPortName &p : ports) {
            if (p.name == name)
                shown = p;
        }
        addPort(name, toolTip(shown));
    }
    // Added after the ports, so index 0 is a port whenever any port was offered.
    addRefreshEntry();
    select(wanted);
    list->blockSignals(blocked);
    shownPort = list->currentText();
}

void SerialPortList::fillOnceShown(const QString &port)
{
    const QString wanted = SerialPortNames::stableName(port);
    // Elsewhere the port shown depends on what the system lists (the first port when `port` is
    // not among them), so only the listing can tell.
    if (SystemNaming != Naming::DeviceFiles || !isPath(wanted)) {
        fill(port);
        return;
    }
    const bool blocked = list->blockSignals(true);
    list->clear();
    // One item built from the path alone, so the first frame needs no system listing.
    addPort(wanted, toolTip({wanted, QFileInfo(wanted).canonicalFilePath(), QString(), QString()}));
    addRefreshEntry();
    select(wanted);
    list->blockSignals(blocked);
    shownPort = list->currentText();
    // eventFilter removes itself at the first paint, so the full fill runs only once per call.
    list->installEventFilter(this);
}

bool SerialPortList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list && event->type() == QEvent::Paint) {
        list->removeEventFilter(this);
        // Queued: it runs once this frame is painted and on the screen.
        QMetaObject::invokeMethod(this, [this] { fill(shownPort); }, Qt::QueuedConnection);
    }
    // The event is passed on unchanged: the filter only watches for the paint.
    return QObject::eventFilter(watched, event);
}

void SerialPortList::addPort(const QString &name, const QString &toolTip)
{
    list->addItem(name);
    // count() - 1 is the item just added.
    list->setItemData(list->count() - 1, toolTip, Qt::ToolTipRole);
}

void SerialPortList::addRefreshEntry()
{
    // Its text starts empty; retranslate() sets it now and again on each language change.
    list->addItem(QString());
    list->setItemData(list->count() - 1, true, RefreshRole);
    retranslate();
}

// A port that is not listed leaves the first listed port selected; with none, the field is empty.
void SerialPortList::select(const QString &port)
{
    // findText matches the whole text; when only the refresh entry is left, index -1 is selected
    // and the field emptied so the placeholder shows.
    const int index = list->findText(port);
    if (index >= 0 && !isRefreshEntry(index))
        list->setCurrentIndex(index);
    else if (!isRefreshEntry(0))
        list->setCurrentIndex(0);
    else
        list->setCurrentIndex(-1);
    // The edit text is set from the selected item, or emptied at -1, so the field and the
    // selection agree.
    list->setEditText(list->currentIndex() >= 0 ? list->itemText(list->currentIndex()) : QString());
}

QString SerialPortList::portToSave() const
{
    // Typed or chosen, whatever the field holds is mapped to its stable name.
    return SerialPortNames::stableName(list->currentText());
}

void SerialPortList::explainFailedOpen(const QString &port)
{
    const SerialPortAccess access = SerialPortNames::access(port);
    // Only a denied access gets a notice; any other failure returns silently.
    if (!access.denied)
        return;
    // With a group known, the notice names the group to join; without one it only says the user
    // may not read and write.
    if (access.group.isEmpty())
        OperatorNotice::instance().refuse(tr("permission denied on %1: your user may not read and write it").arg(access.device));
    else
        OperatorNotice::instance().refuse(
            tr("permission denied on %1: add your user to the %2 group and log in again").arg(access.device, access.group));
}

void SerialPortList::retranslate()
{
    // Each refresh entry is found by its role, so its text is rewritten wherever it stands.
    for (int i = 0; i < list->count(); ++i) {
        if (isRefreshEntry(i))
            list->setItemText(i, tr("Refresh the list"));
    }
    // The check keeps the call away from a null line edit should the combo not be editable.
    if (list->lineEdit())
        list->lineEdit()->setPlaceholderText(tr("e.g. /dev/ttyUSB0"));
}

bool SerialPortList::isRefreshEntry(int index) const
{
    // Index -1 (no selection) is never the refresh entry.
    return index >= 0 && list->itemData(index, RefreshRole).toBool();
}

void SerialPortList::onActivated(int index)
{
    // Refilling with shownPort lists the ports again and puts back the port shown before the entry
    // was picked.
    if (isRefreshEntry(index))
        fill(shownPort);
}

void SerialPortList::onTextChanged(const QString &text)
{
    // The refresh entry's own text is not kept when it becomes current, so shownPort still holds
    // the previous port; text typed while that entry is current differs from it and is kept.
    if (!isRefreshEntry(list->currentIndex()) || text != list->itemText(list->currentIndex()))
        shownPort = text;
}

// widget-map: starts the panel as the program does, in the current working directory, and once
// its window is on screen prints where an operator finds each control, then ends. Scripts that
// drive the real program with an X tool click where this map says, so a change of layout or of
// a text moves their clicks with it.
//
// One line per control, fields separated by tabs:
//   window  -        -       WIDTH  HEIGHT
//   button  NAME     TEXT    X      Y      (the point a click works at: a check box's indicator)
//   combo   NAME     TEXT    X      Y      (NAME: the object name, or else the text of the
//   edit    NAME     TEXT    X      Y       label or button laid out just before the field)
//   cell    TABLE    ROW,COL X      Y
//   menu    TITLE    TEXT    X      Y      (relative to the menu's own top-left corner)
// Every other point is relative to the window's top-left corner. NAME is the object name (may
// be empty), TEXT the text shown now. Controls scrolled out of sight are left out.
//
// The program's shutdown runs as usual when the map is printed, so the panels save their files:
// run it in a copy of the working directory.
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int matrixControllerMain(int argc, char *argv[]);

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void line(const char *kind, const QString &name, const QString &text, const QPoint &at)
{
    // Tabs and line breaks inside a text would break the line format.
    QString shown = text;
    shown.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    out() << kind << '\t' << name << '\t' << shown << '\t' << at.x() << '\t' << at.y() << '\n';
}

bool inSight(const QWidget *widget, const QWidget *window)
{
    return widget->isVisibleTo(window) && !widget->visibleRegion().isEmpty();
}

// Where a click works: a check box stretched by its layout only takes clicks near its indicator.
QPoint clickPoint(const QAbstractButton *button)
{
    if (auto *box = qobject_cast<const QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    return button->rect().center();
}

void mapButtons(const QWidget *window)
{
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (inSight(button, window))
            line("button", button->objectName(), button->text(), button->mapTo(window, clickPoint(button)));
    }
}

// The widget laid out just before w in layout (or in a layout nested in it); null when none.
const QWidget *laidOutBefore(const QLayout *layout, const QWidget *w)
{
    if (!layout)
        return nullptr;
    const int at = layout->indexOf(const_cast<QWidget *>(w));
    if (at >= 0) {
        for (int i = at - 1; i >= 0; --i) {
            if (const QWidget *before = layout->itemAt(i)->widget())
                return before;
        }
        return nullptr;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (const QWidget *found = laidOutBefore(layout->itemAt(i)->layout(), w))
            return found;
    }
    return nullptr;
}

// A field is known by its object name, or else by the label (or button) in front of it.
QString fieldName(const QWidget *field)
{
    if (!field->objectName().isEmpty() || !field->parentWidget())
        return field->objectName();
    const QWidget *before = laidOutBefore(field->parentWidget()->layout(), field);
    if (auto *label = qobject_cast<const QLabel *>(before))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(before))
        return button->text();
    return QString();
}

void mapCombos(const QWidget *window)
{
    for (const QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (inSight(combo, window))
            line("combo", fieldName(combo), combo->currentText(), combo->mapTo(window, combo->rect().center()));
    }
}

void mapEdits(const QWidget *window)
{
    for (const QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        // The parts of an address editor, placed by hand inside it, are one field to the operator.
        const QWidget *parent = edit->parentWidget();
        if (inSight(edit, window) && parent && parent->layout())
            line("edit", fieldName(edit), edit->text(), edit->mapTo(window, edit->rect().center()));
    }
}

void mapTables(const QWidget *window)
{
    for (const QTableView *table : window->findChildren<QTableView *>()) {
        const QAbstractItemModel *model = table->model();
        if (!inSight(table, window) || !model)
            continue;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QRect cell = table->visualRect(model->index(row, column));
                if (!table->viewport()->rect().contains(cell.center()))
                    continue;
                line("cell", table->objectName(), QStringLiteral("%1,%2").arg(row).arg(column),
                     table->viewport()->mapTo(window, cell.center()));
            }
        }
    }
}

// Menus open where they are asked to; their entries sit at fixed places inside them.
void mapMenus(const QWidget *window)
{
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        menu->ensurePolished();
        for (QAction *action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                line("menu", menu->title(), action->text(), menu->actionGeometry(action).center());
        }
    }
}

void printMap()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<MainWindow *>(window))
            continue;
        line("window", QStringLiteral("-"), QStringLiteral("-"), QPoint(window->width(), window->height()));
        mapButtons(window);
        mapCombos(window);
        mapEdits(window);
        mapTables(window);
        mapMenus(window);
        out().flush();
        QCoreApplication::exit(0);
        return;
    }
    std::fputs("widget-map: the program made no main window\n", stderr);
    QCoreApplication::exit(1);
}

// Runs once the program's event loop has started, that is once its window is shown and laid out.
void printMapOnceStarted()
{
    QTimer::singleShot(0, printMap);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(printMapOnceStarted)

int main(int argc, char *argv[])
{
    return matrixControllerMain(argc, argv);
}

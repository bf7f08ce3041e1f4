#pragma once

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

// Reaches into a title bar the way an operator does: through its buttons and the menu of its
// about button (the "Language" submenu, then "Matrix ID", "Presets…", "Remote control", reading
// the routes back and "Copyright").
class TitleBarProbe
{
public:
    explicit TitleBarProbe(QWidget *titleBar) : bar(titleBar) {}

    QPushButton *button(const char *name) const { return bar->findChild<QPushButton *>(QLatin1String(name)); }
    QMenu *menu() const { return button("aboutButton")->menu(); }
    QMenu *languageMenu() const { return menu()->actions().value(0)->menu(); }
    QAction *matrixIdAction() const { return menu()->actions().value(1); }
    QAction *presetsAction() const { return menu()->actions().value(2); }
    QAction *remoteAction() const { return menu()->actions().value(3); }
    QAction *pairAction() const { return menu()->actions().value(4); }
    QAction *pollAction() const { return menu()->actions().value(5); }
    QAction *copyrightAction() const { return menu()->actions().value(6); }
    QList<QAction *> languageEntries() const { return languageMenu()->actions(); }

    // The menu's own texts, top to bottom: the submenu title and the entries after it.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction *action : menu()->actions())
            texts << action->text();
        return texts;
    }
    QStringList languageNames() const
    {
        QStringList names;
        for (QAction *entry : languageEntries())
            names << entry->text();
        return names;
    }
    // Positions of the checked language entries.
    QList<int> checkedLanguages() const
    {
        QList<int> checked;
        for (int i = 0; i < languageEntries().size(); ++i)
            if (languageEntries().at(i)->isChecked())
                checked << i;
        return checked;
    }
    // Chooses a language entry as a click in the submenu does.
    void chooseLanguage(int position) const { languageEntries().at(position)->trigger(); }

private:
    QWidget *bar;
};

#pragma once

#include <QSplitter>

class QScrollArea;
class QTimer;

// The switcher above, the debug console below: dragging the handle between them gives the console
// more lines, and the switcher scrolls meanwhile. The console's height is kept in AppConfig.ini
// and given back at the next start; until the operator chooses, the switcher has all the room it
// asks for and the console the rest.
class ConsoleSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit ConsoleSplitter(QWidget *parent = nullptr);

    // Where the upper panel is made, so that it is not moved (and polished) once more.
    QWidget *aboveParent() const;
    void setPanels(QWidget *above, QWidget *console);

    int consoleHeight() const;
    // Gives the console this height, as far as the room and the console's least height allow.
    void setConsoleHeight(int pixels);

    // Room for the whole upper panel and the console's least height: the window's other rows
    // give way, not the switcher.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int aboveHeight() const;
    void saveChoice();

    QScrollArea *aboveArea;
    QTimer *saveDelay;
    bool restored = false;
};

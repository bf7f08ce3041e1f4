#pragma once

#include <QSplitter>

class QTimer;

// The switcher above, the debug console below: dragging the handle between them gives the console
// more lines (the switcher's groups scroll meanwhile). The console's height is kept in
// AppConfig.ini and given back at the next start; until the operator chooses, the switcher has
// the room it asks for and the console the rest.
class ConsoleSplitter : public QSplitter
{
    Q_OBJECT

public:
    explicit ConsoleSplitter(QWidget *parent = nullptr);

    // The two panels, made as the splitter's children so that they are not moved (and polished)
    // once more.
    void setPanels(QWidget *above, QWidget *console);

    int consoleHeight() const;
    // Gives the console this height, as far as the room and the switcher's least height allow.
    void setConsoleHeight(int pixels);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveChoice();

    QTimer *saveDelay;
    bool restored = false;
};

#pragma once

#include <QList>
#include <QString>

class QWidget;

// One text a control shows, with the room the control gives it.
struct ShownText
{
    QString place;        // the control: class, object name, and the panel or dialog it is in
    QString text;
    int neededWidth = 0;  // what the text takes in the control's font (a wrapped label: its longest word)
    int neededHeight = 0;
    int width = 0;        // what the control gives it
    int height = 0;
    bool inSight = true;  // the control lies whole inside its window and the scroll areas around it
    bool shortenedWithToolTip = false; // the control shortens the text and its tool tip holds it whole

    // Empty when the text can be read whole; otherwise what is wrong, with the figures.
    QString problem() const;
};

// Every text the visible controls below a window show: labels, buttons, check boxes, radio
// buttons, combo boxes' current texts, group box titles and header sections, each measured
// against the room the style gives it.
class ShownTexts
{
public:
    static QList<ShownText> of(QWidget *window);
};

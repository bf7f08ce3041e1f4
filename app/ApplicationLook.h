#pragma once

class QApplication;

// The look the program gives itself before and after it builds its window: the external resource
// file, the font substitutes, the embedded style sheet, and the application font. One place, so
// that everything that shows the real window looks like the program.
class ApplicationLook
{
public:
    static const char *const FontFamily;

    // Before the window is built: resources, font substitutes and the style sheet.
    static void install(QApplication &app);
    // After the window is built, as the program's start-up does.
    static void applyFont(QApplication &app);
};

#pragma once

#include <QCoreApplication>
#include <QString>

// What the panel calls an input or output the operator has not named: the default of the language
// the panel speaks now, so a language change renames every unnamed port.
class DefaultPortName
{
    Q_DECLARE_TR_FUNCTIONS(DefaultPortName)

public:
    // Input or output i, counted from 0.
    static QString of(bool input, int i);
    // The code of the language in use ("en", "zh_CN", "zh_TW"), as its translation names it.
    static QString language();
};

#pragma once

#include <QString>
#include <QStringList>

// What an input or output is called while the operator has given it no name, in each language the
// product speaks (language codes "en", "zh_CN", "zh_TW", as the translations and the web page name
// them). An unnamed port has no stored name; every surface shows its own language's default.
// Texts that once stood in for a name (what earlier versions wrote into the alias file, what the
// panel showed before) count as no name too, so they follow the language like any default.
class PortDefaults
{
public:
    static const QStringList &languages(); // English first: the default where none is asked for
    static QString english() { return languages().constFirst(); }

    // The default of input or output i (from 0) in a language; English for an unknown code.
    static QString name(bool input, int i, const QString &language);
    // Whether a stored name stands for no name at all: empty, or a default text of that port in
    // any language, now or before. Only the whole text counts ("Input 3 left" is a name).
    static bool isUnnamed(bool input, int i, const QString &stored);
    // The name as the operator gave it, or empty for a port without one.
    static QString ownName(bool input, int i, const QString &stored);
};

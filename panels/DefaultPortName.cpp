/*
 * Default names come from PortDefaults, keyed by the code the loaded translation returns for "en".
 */
#include "DefaultPortName.h"

#include "settings/PortDefaults.h"

QString DefaultPortName::of(bool input, int i)
{
    return PortDefaults::name(input, i, language());
}

QString DefaultPortName::language()
{
    return tr("en", "the code of this translation's language: en, zh_CN or zh_TW");
}

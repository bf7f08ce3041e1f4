/*
 * Maps the two levels to and from their names, and ranks them for allows(), which relies on
 * Engineer being declared after Operator; an unknown or empty role allows nothing.
 */
#include "AccessRole.h"

QString AccessRole::name(Level level)
{
    return level == Engineer ? QStringLiteral("engineer") : QStringLiteral("operator");
}

bool AccessRole::parse(const QString &text, Level &level)
{
    for (Level candidate : {Operator, Engineer}) {
        if (text == name(candidate)) {
            level = candidate;
            return true;
        }
    }
    return false;
}

QStringList AccessRole::names()
{
    return {name(Operator), name(Engineer)};
}

bool AccessRole::allows(const QString &held, Level needed)
{
    Level level = Operator;
    return parse(held, level) && level >= needed;
}

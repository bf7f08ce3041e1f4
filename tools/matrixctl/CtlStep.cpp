/*
 * Joins the words with blanks, quoting each empty one or one holding a blank: route 2 "Projector
 * L".
 */
#include "CtlStep.h"

QString CtlStep::given() const
{
    QStringList shown;
    for (const QString &word : words)
        shown << (word.isEmpty() || word.contains(QLatin1Char(' ')) ? QStringLiteral("\"%1\"").arg(word) : word);
    return shown.join(QLatin1Char(' '));
}

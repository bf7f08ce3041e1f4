/*
 * One shared notice object, made on first use; refuse only emits refused.
 */
#include "OperatorNotice.h"

OperatorNotice &OperatorNotice::instance()
{
    static OperatorNotice notice;
    return notice;
}

void OperatorNotice::refuse(const QString &text)
{
    emit refused(text);
}

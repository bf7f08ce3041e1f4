#include "NoticeLabel.h"

#include <QFontMetrics>

NoticeLabel::NoticeLabel(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("operatorNotice"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Any width the layout gives: the text is cut to it rather than widening the bar.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // never earlier than promised
    timer.setInterval(ShownMs);
    connect(&timer, SIGNAL(timeout()), this, SLOT(clearNotice()));
}

void NoticeLabel::showNotice(QString text)
{
    fullText = text;
    setToolTip(text);
    fit();
    timer.start(); // a newer notice gets its full time
}

void NoticeLabel::clearNotice()
{
    fullText.clear();
    setToolTip(QString());
    clear();
}

void NoticeLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}

void NoticeLabel::fit()
{
    setText(fontMetrics().elidedText(fullText, Qt::ElideRight, contentsRect().width()));
}

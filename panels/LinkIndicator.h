#pragma once

#include "protocol/LinkStatus.h"

#include <QFrame>
#include <QString>

class QFontMetrics;
class QLabel;

// Where each link stands, one line per transport: up, down (and why) or reconnecting first, then
// its port or address, and, while both are up, which one the commands go to. A link whose device
// did not answer the status read reads as up but not answering, in amber, with the reason. Each
// line stays one line: one too long for the panel has its path shortened, then its reason cut;
// the tooltip (and the console) hold all of it.
class LinkIndicator : public QFrame
{
    Q_OBJECT

public:
    explicit LinkIndicator(QWidget *parent = nullptr);

    void setStatus(const LinkStatus &status);
    LinkStatus status(LinkKind kind) const;
    void setCommandLink(LinkKind kind);
    // The device on an up link did not answer its status read (why), or answered (empty why).
    // A new state report of the link clears it.
    void setNotAnswering(LinkKind kind, const QString &why);
    // The whole line shown for a transport.
    QString text(LinkKind kind) const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label(LinkKind kind) const;
    LinkStatus &record(LinkKind kind);
    QString &silence(LinkKind kind);
    bool isSilent(LinkKind kind) const;
    QString stateWords(LinkKind kind) const;
    QString commandMark(LinkKind kind) const;
    QString fitted(LinkKind kind, const QLabel *shown) const;
    static QString within(const QFontMetrics &metrics, const QString &text, Qt::TextElideMode mode, int width);
    void refresh(LinkKind kind);
    void refreshAll();

    QLabel *serialLabel;
    QLabel *netLabel;
    LinkStatus serial;
    LinkStatus net;
    QString serialSilence;
    QString netSilence;
    LinkKind commandLink = LinkKind::Serial;
};

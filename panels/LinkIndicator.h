#pragma once

#include "protocol/LinkStatus.h"

#include <QFrame>
#include <QString>

class QLabel;

// Where each link stands, one line per transport: its port or address, up, down (and why) or
// reconnecting, and, while both are up, which one the commands go to. A line too long for the
// panel is cut with an ellipsis; its tooltip holds all of it.
class LinkIndicator : public QFrame
{
    Q_OBJECT

public:
    explicit LinkIndicator(QWidget *parent = nullptr);

    void setStatus(const LinkStatus &status);
    LinkStatus status(LinkKind kind) const;
    void setCommandLink(LinkKind kind);
    // The whole line shown for a transport.
    QString text(LinkKind kind) const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label(LinkKind kind) const;
    LinkStatus &record(LinkKind kind);
    void refresh(LinkKind kind);
    void refreshAll();

    QLabel *serialLabel;
    QLabel *netLabel;
    LinkStatus serial;
    LinkStatus net;
    LinkKind commandLink = LinkKind::Serial;
};

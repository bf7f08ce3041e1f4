#pragma once

#include <QLabel>
#include <QString>

// Under an output box: the input that output shows. A route the device reported reads as the
// input's name; a route this panel sent and nobody read back yet reads greyed with a "?", and an
// output of which nothing is known shows a dash. A name longer than the room the label gets is cut
// with an ellipsis; the tooltip has the whole name and says where the route comes from.
class RouteSourceLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString knowledge READ knowledgeName) // the style sheet keys on it

public:
    enum class Knowledge { Unknown, Assumed, Reported };

    static constexpr int MaxTextWidth = 120; // the widest the label asks to be; it uses what it gets


    explicit RouteSourceLabel(QWidget *parent = nullptr);

    void setRoute(int input, Knowledge knowledge);
    void setUnknown();
    // How the input shown now reads beside the output (short) and in the tooltip (whole); the
    // panel gives them again after a rename or a language change.
    void setSourceName(const QString &shown, const QString &whole);

    int input() const { return shownInput; }
    Knowledge knowledge() const { return state; }
    QString sourceName() const { return name; }
    QString knowledgeName() const;
    // The whole text as it reads with room enough (the name and the mark of an assumed route).
    QString fullText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void fit();
    QSize textSize(int textWidth) const;

    int shownInput = -1;
    Knowledge state = Knowledge::Unknown;
    QString name;
    QString wholeName;
};

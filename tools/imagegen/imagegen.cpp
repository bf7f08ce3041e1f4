// Draws the program's images: the title-bar buttons, the indicators and arrows the style sheet
// names, the extra images of resource.dll and the logo. Every image is the project's own, drawn
// here with QPainter at build time.
//
//   matrix-imagegen OUTDIR (FILE.qrc | NAME.png | --icons)...
//
// A .qrc argument stands for every .png it lists, --icons for the application icon at every size
// of the hicolor theme (hicolor/NxN/apps/matrix-controller.png); each image is written below
// OUTDIR under its name. A name that nothing here draws is an error, so the lists and the drawings stay in step.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QXmlStreamReader>

#include <cstdio>
#include <functional>

namespace {

namespace Colour {
// Colours shared by the drawings below: Accent fills checked indicators and hover borders, the
// Disabled entries replace colours for the disabled look, and the two Glyph colours are the
// title-bar strokes.
const QColor Accent(52, 147, 255);
const QColor AccentHover(92, 170, 255);
const QColor TitleBlue(43, 129, 225);
const QColor LightBlue(178, 211, 247);
const QColor Border(160, 171, 184);
const QColor DisabledFill(236, 238, 241);
const QColor DisabledBorder(196, 201, 207);
const QColor DisabledMark(172, 177, 184);
const QColor Arrow(84, 96, 112);
const QColor ArrowDisabled(178, 183, 190);
const QColor Glyph(255, 255, 255, 215);
const QColor GlyphHover(255, 255, 255);
} // namespace Colour

// Not every drawing honours every look: the indeterminate box and the menu check have one look,
// and the slider handle only tells Hover from the rest.
enum class Look { Normal, Hover, Disabled };
enum class Direction { Up, Down, Left, Right };

using Drawing = std::function<void(QPainter &)>;

// Each image starts fully transparent, so the corners around rounded shapes stay see-through in
// the saved PNG.
QImage draw(int width, int height, const Drawing &drawing)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter);
    return image;
}

// Round caps and joins soften the ends and corners of the thin strokes used for ticks, chevrons
// and glyphs.
QPen stroke(const QColor &colour, qreal width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// strokePath draws with the given pen only and ignores the current brush, so the tick can be drawn
// after a fill brush is set without filling its own corner.
void tick(QPainter &p, const QColor &colour, qreal width)
{
    QPainterPath path;
    path.moveTo(4.3, 8.2);
    path.lineTo(6.9, 10.8);
    path.lineTo(11.8, 5.4);
    p.strokePath(path, stroke(colour, width));
}

// Check-box indicator, 16 x 16.
QImage checkBox(bool checked, Look look)
{
    // The 13 px box starts at 1.5 so that its 1 px border falls on pixel centres, running from 1.5
    // to 14.5 inside the 16 px image.
    return draw(16, 16, [=](QPainter &p) {
        const QRectF box(1.5, 1.5, 13, 13);
        QColor fill = Qt::white;
        QColor border = look == Look::Hover ? Colour::Accent : Colour::Border;
        if (checked) {
            fill = look == Look::Hover ? Colour::AccentHover : Colour::Accent;
            border = fill;
        }
        // The disabled look is applied last and overrides the checked colours: checked and
        // disabled gives fill and border both DisabledMark, with the white tick still drawn.
        if (look == Look::Disabled) {
            fill = checked ? Colour::DisabledMark : Colour::DisabledFill;
            border = checked ? Colour::DisabledMark : Colour::DisabledBorder;
        }
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawRoundedRect(box, 3, 3);
        if (checked)
            tick(p, Qt::white, 1.9);
    });
}

QImage checkBoxIndeterminate()
{
    // The dash runs from x 4.8 to 11.2 at the vertical centre, with the same rounded square as a
    // checked box.
    return draw(16, 16, [](QPainter &p) {
        p.setPen(QPen(Colour::Accent, 1));
        p.setBrush(Colour::Accent);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        p.setPen(stroke(Qt::white, 2));
        p.drawLine(QPointF(4.8, 8), QPointF(11.2, 8));
    });
}

// Radio-button indicator, 16 x 16.
QImage radioButton(bool checked, Look look)
{
    return draw(16, 16, [=](QPainter &p) {
        // The ring turns Accent when hovered or checked; the disabled branch below replaces ring,
        // fill and dot together.
        QColor border = look == Look::Hover || checked ? Colour::Accent : Colour::Border;
        QColor fill = Qt::white;
        QColor dot = look == Look::Hover ? Colour::AccentHover : Colour::Accent;
        if (look == Look::Disabled) {
            border = Colour::DisabledBorder;
            fill = Colour::DisabledFill;
            dot = Colour::DisabledMark;
        }
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(QPointF(8, 8), 3.6, 3.6);
        }
    });
}

// A chevron pointing one way, centred in a size x size image.
QImage chevron(int size, Direction direction, const QColor &colour, qreal width)
{
    // Worked for size 12: c is 6, a is 3.6 and d is 1.92, so Down strokes from (2.4, 4.08) through
    // (6, 7.92) to (9.6, 4.08).
    return draw(size, size, [=](QPainter &p) {
        const qreal c = size / 2.0;
        const qreal a = size * 0.3;  // half the opening
        const qreal d = size * 0.16; // half the depth
        QPainterPath path;
        switch (direction) {
        case Direction::Down: path.moveTo(c - a, c - d); path.lineTo(c, c + d); path.lineTo(c + a, c - d); break;
        case Direction::Up: path.moveTo(c - a, c + d); path.lineTo(c, c - d); path.lineTo(c + a, c + d); break;
        case Direction::Right: path.moveTo(c - d, c - a); path.lineTo(c + d, c); path.lineTo(c - d, c + a); break;
        case Direction::Left: path.moveTo(c + d, c - a); path.lineTo(c - d, c); path.lineTo(c + d, c + a); break;
        }
        p.strokePath(path, stroke(colour, width));
    });
}

// A filled triangle pointing one way, centred in a size x size image.
QImage triangle(int size, Direction direction, const QColor &colour)
{
    // Worked for size 8: c is 4, a is 3.04 and d is 1.76, so Up has its base at y 5.76 from x 0.96
    // to 7.04 and its apex at (4, 2.24).
    return draw(size, size, [=](QPainter &p) {
        const qreal c = size / 2.0;
        const qreal a = size * 0.38;
        const qreal d = size * 0.22;
        QPolygonF shape;
        switch (direction) {
        case Direction::Down: shape << QPointF(c - a, c - d) << QPointF(c + a, c - d) << QPointF(c, c + d); break;
        case Direction::Up: shape << QPointF(c - a, c + d) << QPointF(c + a, c + d) << QPointF(c, c - d); break;
        case Direction::Right: shape << QPointF(c - d, c - a) << QPointF(c - d, c + a) << QPointF(c + d, c); break;
        case Direction::Left: shape << QPointF(c + d, c - a) << QPointF(c + d, c + a) << QPointF(c - d, c); break;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(shape);
    });
}

// Title-bar glyphs, white on the bar's buttons, 16 x 16.
QImage glyph(const std::function<void(QPainter &)> &shape, Look look)
{
    // The pen and the empty brush are set before shape runs, so the shape functions only draw
    // lines and rects; without NoBrush the maximise square would be filled.
    return draw(16, 16, [=](QPainter &p) {
        // Normal is white at alpha 215 and Hover fully opaque, so only the brightness of the glyph
        // changes on hover.
        p.setPen(stroke(look == Look::Hover ? Colour::GlyphHover : Colour::Glyph, 1.6));
        p.setBrush(Qt::NoBrush);
        shape(p);
    });
}

void menuGlyph(QPainter &p)
{
    for (qreal y : {4.5, 8.0, 11.5})
        p.drawLine(QPointF(3, y), QPointF(13, y));
}

void minimiseGlyph(QPainter &p) { p.drawLine(QPointF(3.5, 8.5), QPointF(12.5, 8.5)); }

void closeGlyph(QPainter &p)
{
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void maximiseGlyph(QPainter &p) { p.drawRect(QRectF(3.5, 3.5, 9, 9)); }

// The front square spans x 3.5 to 10.5; the back path draws only the back square's visible top and
// right edges and ends at x 10.5, on the front square's edge, so nothing has to be erased.
void restoreGlyph(QPainter &p)
{
    p.drawRect(QRectF(3.5, 5.5, 7, 7));
    QPainterPath back;
    back.moveTo(5.5, 5.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(12.5, 3.5);
    back.lineTo(12.5, 10.5);
    back.lineTo(10.5, 10.5);
    p.drawPath(back);
}

QImage menuCheck()
{
    return draw(16, 16, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Colour::Accent);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
        tick(p, Qt::white, 1.9);
    });
}

QImage sliderHandle(Look look)
{
    // Any look other than Hover draws a white fill inside the Accent ring.
    return draw(16, 16, [=](QPainter &p) {
        p.setPen(QPen(Colour::Accent, 1.5));
        p.setBrush(look == Look::Hover ? Colour::Accent : QColor(Qt::white));
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    });
}

// The product's mark: three inputs by three outputs on a rounded square; the lit diagonal routes
// each input to its own output.
void routingMark(QPainter &p, const QRectF &box, const QColor &back, const QColor &lit, const QColor &unlit)
{
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(box, box.width() * 0.2, box.height() * 0.2);
    // With cell at 0.22 and step at 0.28 of the width, the grid spans 0.78 of the box and the gap
    // between cells is 0.06; the origin centres the grid, leaving 0.11 of the width on each side.
    const qreal cell = box.width() * 0.22;
    const qreal step = box.width() * 0.28;
    const QPointF origin = box.topLeft() + QPointF((box.width() - 2 * step - cell) / 2,
                                                   (box.height() - 2 * step - cell) / 2);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Only cells with row equal to column use the lit colour, so three of the nine cells
            // are lit.
            p.setBrush(row == column ? lit : unlit);
            p.drawRoundedRect(QRectF(origin + QPointF(column * step, row * step), QSizeF(cell, cell)),
                              cell * 0.22, cell * 0.22);
        }
}

// The title bar's logo: the mark beside the product name, white on the bar's blue, as high as
// the bar leaves room for.
QImage logo()
{
    // The mark is centred vertically: (34 - 26) / 2 is 4, plus 0.5 to land the edge on a pixel
    // centre, and the text starts at x 38, which is left plus mark plus gap.
    const int height = 34;
    const int mark = 26;
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    const QString name = QStringLiteral("Matrix Controller");
    // The text is measured before the image is made, with the same font object the drawing uses,
    // so the image is wide enough for it even when another face is substituted.
    const int textWidth = QFontMetrics(font).horizontalAdvance(name);
    const int left = 2;
    const int gap = 10;
    return draw(left + mark + gap + textWidth + 4, height, [=](QPainter &p) {
        const QRectF box(left + 0.5, (height - mark) / 2.0 + 0.5, mark - 1, mark - 1);
        routingMark(p, box, Qt::white, Colour::TitleBlue, Colour::LightBlue);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(left + mark + gap, 0, textWidth + 4, height), Qt::AlignLeft | Qt::AlignVCenter, name);
    });
}

// The application icon of the desktop's menus: the mark in the bar's blue, at one of the hicolor
// theme's sizes.
QImage appIcon(int size)
{
    return draw(size, size, [=](QPainter &p) {
        // The margin scales with the size: at 16 px it is 1, leaving a 14 px box, and at 256 px it
        // is 16, leaving a 224 px box.
        const qreal margin = size / 16.0;
        const QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
        routingMark(p, box, Colour::TitleBlue, Qt::white, Colour::LightBlue);
    });
}

// The hicolor theme's standard sizes of an application icon.
const int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QString iconName(int size)
{
    return QStringLiteral("hicolor/%1x%1/apps/matrix-controller.png").arg(size);
}

QMap<QString, std::function<QImage()>> drawings()
{
    using D = Direction;
    // Names map to functions that are called only when a name is requested; several names reuse
    // one drawing, for example the closed branch and the menu arrow.
    QMap<QString, std::function<QImage()>> known = {
        {"icons/Btn_SysMenu_Normal.png", [] { return glyph(menuGlyph, Look::Normal); }},
        {"icons/Btn_SysMenu_Hover.png", [] { return glyph(menuGlyph, Look::Hover); }},
        {"icons/Btn_Window_Min_Normal.png", [] { return glyph(minimiseGlyph, Look::Normal); }},
        {"icons/Btn_Window_Min_Hover.png", [] { return glyph(minimiseGlyph, Look::Hover); }},
        {"icons/Btn_MainForm_Close_Normal.png", [] { return glyph(closeGlyph, Look::Normal); }},
        {"icons/Btn_MainForm_Close_Hover.png", [] { return glyph(closeGlyph, Look::Hover); }},
        {"icons/checkbox_unchecked.png", [] { return checkBox(false, Look::Normal); }},
        {"icons/checkbox_unchecked_hover.png", [] { return checkBox(false, Look::Hover); }},
        {"icons/checkbox_unchecked_disabled.png", [] { return checkBox(false, Look::Disabled); }},
        {"icons/checkbox_checked.png", [] { return checkBox(true, Look::Normal); }},
        {"icons/checkbox_checked_hover.png", [] { return checkBox(true, Look::Hover); }},
        {"icons/checkbox_checked_disabled.png", [] { return checkBox(true, Look::Disabled); }},
        {"icons/checkbox_indeterminate.png", [] { return checkBoxIndeterminate(); }},
        {"icons/radio_unchecked.png", [] { return radioButton(false, Look::Normal); }},
        {"icons/radio_unchecked_hover.png", [] { return radioButton(false, Look::Hover); }},
        {"icons/radio_unchecked_disabled.png", [] { return radioButton(false, Look::Disabled); }},
        {"icons/radio_checked.png", [] { return radioButton(true, Look::Normal); }},
        {"icons/radio_checked_hover.png", [] { return radioButton(true, Look::Hover); }},
        {"icons/radio_checked_disabled.png", [] { return radioButton(true, Look::Disabled); }},
        {"icons/arrow_down.png", [] { return chevron(12, D::Down, Colour::Arrow, 1.6); }},
        {"icons/arrow_down_disabled.png", [] { return chevron(12, D::Down, Colour::ArrowDisabled, 1.6); }},
        {"icons/scroll_up.png", [] { return triangle(8, D::Up, Colour::Arrow); }},
        {"icons/scroll_down.png", [] { return triangle(8, D::Down, Colour::Arrow); }},
        {"icons/scroll_left.png", [] { return triangle(8, D::Left, Colour::Arrow); }},
        {"icons/scroll_right.png", [] { return triangle(8, D::Right, Colour::Arrow); }},
        {"icons/sort_up.png", [] { return triangle(9, D::Up, Colour::Arrow); }},
        {"icons/sort_down.png", [] { return triangle(9, D::Down, Colour::Arrow); }},
        {"icons/menu_check.png", [] { return menuCheck(); }},
        {"icons/menu_arrow.png", [] { return chevron(10, D::Right, Colour::Arrow, 1.5); }},
        {"icons/menu_arrow_selected.png", [] { return chevron(10, D::Right, Qt::white, 1.5); }},
        {"White/Btn_Window_Max_Normal.png", [] { return glyph(maximiseGlyph, Look::Normal); }},
        {"White/Btn_Window_Max_Hover.png", [] { return glyph(maximiseGlyph, Look::Hover); }},
        {"White/Btn_Window_Restore_Normal.png", [] { return glyph(restoreGlyph, Look::Normal); }},
        {"White/Btn_Window_Restore_Hover.png", [] { return glyph(restoreGlyph, Look::Hover); }},
        {"res/spin_up.png", [] { return triangle(8, D::Up, Colour::Arrow); }},
        {"res/spin_up_disabled.png", [] { return triangle(8, D::Up, Colour::ArrowDisabled); }},
        {"res/spin_down.png", [] { return triangle(8, D::Down, Colour::Arrow); }},
        {"res/spin_down_disabled.png", [] { return triangle(8, D::Down, Colour::ArrowDisabled); }},
        {"res/branch_closed.png", [] { return chevron(10, D::Right, Colour::Arrow, 1.5); }},
        {"res/branch_open.png", [] { return chevron(10, D::Down, Colour::Arrow, 1.5); }},
        {"res/slider_handle.png", [] { return sliderHandle(Look::Normal); }},
        {"res/slider_handle_hover.png", [] { return sliderHandle(Look::Hover); }},
        {"logo.png", [] { return logo(); }},
    };
    // The icon entries come from the same size list and iconName that main uses for --icons, so
    // those names always find a drawing.
    for (const int size : IconSizes)
        known.insert(iconName(size), [size] { return appIcon(size); });
    return known;
}

// The .png names a resource collection file lists.
QStringList imagesListedIn(const QString &qrcPath)
{
    QFile file(qrcPath);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(qrcPath));
        return {};
    }
    QStringList names;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("file"))
            continue;
        const QString name = xml.readElementText().trimmed();
        if (name.endsWith(QLatin1String(".png")))
            names << name;
    }
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    // This must be set before the application object exists, because the platform is chosen when
    // it is constructed; the application itself is needed for fonts and text measurement.
    qputenv("QT_QPA_PLATFORM", "offscreen"); // draws without a display
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // At least OUTDIR and one further argument are needed.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: matrix-imagegen OUTDIR (FILE.qrc | NAME.png | --icons)...\n");
        return 2;
    }
    const QDir out(args.first());
    QStringList names;
    for (const QString &arg : args.mid(1)) {
        if (arg == QLatin1String("--icons")) {
            for (const int size : IconSizes)
                names << iconName(size);
        } else {
            // Any argument not ending in .qrc is taken as an image name exactly as given.
            names << (arg.endsWith(QLatin1String(".qrc")) ? imagesListedIn(arg) : QStringList{arg});
        }
    }

    const auto known = drawings();
    int failures = 0;
    for (const QString &name : names) {
        const auto drawing = known.constFind(name);
        const QString path = out.filePath(name);
        if (drawing == known.constEnd()) {
            std::fprintf(stderr, "no drawing for %s\n", qPrintable(name));
            ++failures;
        } else if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !(*drawing)().save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // The exit code is 0 only if every name was drawn and saved and at least one name was given,
    // so a resource file that lists no images also counts as a failure.
    return failures == 0 && !names.isEmpty() ? 0 : 1;
}

/*
 * Paints the screens' theme: the lightness of the application palette picks one of two token sets,
 * which the label, icon, callout and ring read when they draw. Label, icon and ring keep a Role
 * and turn it into a colour on each paint, so a theme change needs only a repaint. Icons share a
 * pixmap cache whose key includes the colour. The string from formSheet has its colours fixed when
 * it is built, so it has to be built and set again after a theme change.
 */
#include "ui/login/look.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QVariantAnimation>

namespace ilv::login {

namespace {

// Values go by position, in the order Tokens declares its fields; swapping two colours there would
// swap them here without a compile error.
const Tokens kLight{QColor(0xF7F6F0), QColor(0xFFFFFF), QColor(0xEEF0F8), QColor(0x161E42), QColor(0x2B3560),
                    QColor(0x545E80), QColor(0xD3D9EC), QColor(0xE9ECF7), QColor(0x2B4FDB), QColor(0xFFFFFF),
                    false};
const Tokens kDark{QColor(0x0C132C), QColor(0x131C3A), QColor(0x1B2549), QColor(0xD6E0FF), QColor(0xBEC9F0),
                   QColor(0x96A5CD), QColor(0x2A3A6B), QColor(0x182142), QColor(0x8CADFF), QColor(0x0C132C),
                   true};

// Converts pixels to points at the primary screen's logical DPI, or 96 when there is no screen: 26
// px at 96 DPI gives 19.5 pt. The DPI is read per call, so a font made earlier keeps its size.
qreal points(qreal px)
{
    const QScreen *s = QGuiApplication::primaryScreen();
    const qreal dpi = s ? s->logicalDotsPerInch() : 96.0;
    return px * 72.0 / dpi;
}

// Spacing is in absolute pixels, and 0 leaves the font's own letter spacing untouched.
QFont sized(QFont f, qreal px, int weight, qreal spacing)
{
    f.setPointSizeF(points(px));
    f.setWeight(QFont::Weight(weight));
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

QFont monoFamily()
{
    QFont f;
    f.setFamilies({QStringLiteral("monospace"), QStringLiteral("Menlo"), QStringLiteral("SF Mono"),
                   QStringLiteral("Roboto Mono"), QStringLiteral("Courier New")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return f;
}

// Shapes are drawn in the 24 by 24 box and with the stroke that iconPixmap's wrapper sets. An
// unknown name gives an empty body, hence a fully transparent icon.
const char *iconBody(const QString &name)
{
    static const QHash<QString, const char *> bodies = {
        {QStringLiteral("user"), R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4.4 3.6-8 8-8s8 3.6 8 8"/>)"},
        {QStringLiteral("lock"), R"(<rect x="5" y="11" width="14" height="10" rx="2"/><path d="M8 11V7a4 4 0 0 1 8 0v4"/>)"},
        {QStringLiteral("eye"),
         R"(<path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)"},
        {QStringLiteral("eyeOff"),
         R"(<path d="M3 3l18 18"/><path d="M10.6 5.1A10.9 10.9 0 0 1 12 5c6.4 0 10 7 10 7a17.6 17.6 0 0 1-3.2 4.2"/><path d="M6.6 6.6C3.8 8.4 2 12 2 12s3.6 7 10 7a10.5 10.5 0 0 0 5.4-1.6"/><path d="M9.9 9.9a3 3 0 0 0 4.2 4.2"/>)"},
        {QStringLiteral("arrowRight"), R"(<path d="M5 12h14"/><path d="M13 6l6 6-6 6"/>)"},
        {QStringLiteral("warning"), R"(<path d="M12 3.5L2.5 20h19L12 3.5z"/><path d="M12 10v4.5"/><path d="M12 17.5v.01"/>)"},
        {QStringLiteral("institution"),
         R"(<path d="M3 10l9-6 9 6"/><path d="M5 10v8"/><path d="M9.5 10v8"/><path d="M14.5 10v8"/><path d="M19 10v8"/><path d="M3 21h18"/>)"},
        {QStringLiteral("cap"),
         R"(<path d="M2 9l10-5 10 5-10 5L2 9z"/><path d="M6 11v5c0 1.5 2.7 3 6 3s6-1.5 6-3v-5"/><path d="M22 9v6"/>)"},
    };
    return bodies.value(name, "");
}

} // namespace

// The widget is ignored, so a palette set on a single widget has no effect. Lightness runs from 0
// to 255: 127 picks the dark set, 128 the light one.
Tokens tokens(const QWidget *)
{
    // The application's palette carries the theme in force.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? kDark : kLight;
}

QColor colour(const Tokens &t, Role r)
{
    switch (r) {
    case Role::Ink:
        return t.ink;
    case Role::Ink2:
        return t.ink2;
    case Role::Muted:
        return t.muted;
    case Role::Accent:
        return t.accent;
    case Role::OnAccent:
        return t.onAccent;
    }
    // Reached only for a value outside the enum; without a default case, a compiler can warn when
    // a new Role is not handled.
    return t.ink;
}

QFont displayFont() { return sized(QFont(), 26, 800, -0.8); }
QFont titleFont(qreal size, int weight) { return sized(QFont(), size, weight, -0.2); }
QFont bodyFont(qreal size) { return sized(QFont(), size, 400, 0); }
QFont smallFont(qreal size, int weight) { return sized(QFont(), size, weight, 0); }
QFont labelFont(qreal size) { return sized(monoFamily(), size, 600, 1.2); }
QFont monoFont(qreal size, int weight) { return sized(monoFamily(), size, weight, 0); }

// Plain text keeps QLabel's measuring in line with paintEvent, which draws any markup as literal
// characters.
Text::Text(const QString &text, const QFont &font, Role role, QWidget *parent)
    : QLabel(parent), role_(role)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
}

// A zero minimum width lets a layout squeeze the label below its text, which is when the ellipsis
// appears.
QSize Text::minimumSizeHint() const
{
    if (elide_ && !wordWrap())
        return {0, QLabel::minimumSizeHint().height()};
    return QLabel::minimumSizeHint();
}

// Caps the height at the line limit: with a line spacing of 16 and a limit of 2, text needing 48
// gets 32, while one line keeps its own height.
int Text::heightForWidth(int w) const
{
    const int h = QLabel::heightForWidth(w);
    if (maxLines_ > 0)
        return qMin(h, maxLines_ * fontMetrics().lineSpacing());
    return h;
}

void Text::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor c = colour(tokens(this), role_);
    c.setAlphaF(opacity_);
    p.setPen(c);
    p.setFont(font());
    const QRect r = contentsRect();
    if (maxLines_ > 0) {
        // The layout only finds the line breaks; each line is drawn separately, from the top and
        // left-aligned whatever alignment() says.
        QTextLayout layout(text(), font());
        layout.beginLayout();
        const QFontMetrics fm(font());
        int y = r.top();
        for (int n = 0; n < maxLines_; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(r.width());
            // On the last allowed line with text left over, everything from that line's start is
            // elided, not just the line. With a limit of 2 and 50 characters, a second line at 20
            // holding 18 ends at 38, so characters 20 to 49 go to elidedText.
            if (n == maxLines_ - 1 && line.textStart() + line.textLength() < text().size()) {
                const QString rest = text().mid(line.textStart());
                p.drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::TextSingleLine,
                           fm.elidedText(rest, Qt::ElideRight, r.width()));
            } else {
                p.drawText(QRect(r.left(), y, r.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::TextSingleLine,
                           text().mid(line.textStart(), line.textLength()));
            }
            y += fm.lineSpacing();
        }
        layout.endLayout();
        return;
    }
    int flags = int(alignment());
    QString shown = text();
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    else {
        flags |= Qt::TextSingleLine;
        if (elide_)
            shown = fontMetrics().elidedText(shown, Qt::ElideRight, r.width());
    }
    p.drawText(r, flags, shown);
}

// Entries stay for the life of the program, one per name, size, colour and ratio, such as
// "user/17/ff161e42/2". QPixmap ties calls to the GUI thread.
QPixmap iconPixmap(const QString &name, int size, const QColor &c, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') +
                        QString::number(c.rgba(), 16) + QLatin1Char('/') + QString::number(dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    // The stroke gets only the RGB part of the colour; its alpha is applied as painter opacity
    // below.
    const QByteArray svg = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke=")") +
                           c.name(QColor::HexRgb).toLatin1() +
                           R"(" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)" + iconBody(name) +
                           "</svg>";
    QPixmap pm(QSize(size, size) * dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(svg);
        p.setOpacity(c.alphaF());
        renderer.render(&p, QRectF(0, 0, size * dpr, size * dpr));
    }
    // Set after painting, because the renderer works in device pixels: size 15 at ratio 2 fills 30
    // by 30. Set earlier, the painter would scale that target again.
    pm.setDevicePixelRatio(dpr);
    cache.insert(key, pm);
    return pm;
}

Icon::Icon(const QString &name, int size, Role role, QWidget *parent)
    : QWidget(parent), name_(name), size_(size), role_(role)
{
    setFixedSize(size, size);
    // Clicks pass through to the widget the icon sits on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Icon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, iconPixmap(name_, size_, colour(tokens(this), role_), devicePixelRatioF()));
}

Callout::Callout(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(13, 13, 13, 13);
    l->setSpacing(9);
    auto *icon = new Icon(QStringLiteral("warning"), 15, Role::OnAccent);
    l->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new Text(text, smallFont(), Role::OnAccent);
    label->setWordWrap(true);
    text_ = label;
    l->addWidget(label, 1);
}

void Callout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokens(this);
    p.setPen(QPen(t.accent, 1));
    p.setBrush(t.accent);
    // The half-pixel inset centres the 1 px outline on whole pixels, so it stays sharp and inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// One turn takes 900 ms, and a loop count of -1 repeats it until the ring, which owns the
// animation, is destroyed.
Ring::Ring(int size, qreal stroke, Role role, QWidget *parent)
    : QWidget(parent), stroke_(stroke), role_(role), turn_(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(900);
    turn_->setLoopCount(-1);
    QObject::connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        angle_ = v.toReal();
        update();
    });
    turn_->start();
}

void Ring::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour(tokens(this), role_), stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal m = stroke_ / 2 + 0.5;
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The negated
    // angle therefore turns the ring clockwise, and the 270 degree span leaves a quarter open.
    p.drawArc(QRectF(rect()).adjusted(m, m, -m, -m), int(-angle_ * 16), 270 * 16);
}

QString formSheet(const Tokens &t)
{
    // The arguments fill %1 to %7 in order: sunken, ink, line, accent, onAccent, disabled, muted.
    // The flagged, lead and trail rules match dynamic properties, so a widget must be repolished
    // when one changes after styling.
    const QString sheet = QStringLiteral(R"(
QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;
  padding: 13px 14px; selection-background-color: %4; selection-color: %5;
  lineedit-password-character: 8226; }
QLineEdit:focus { border: 1.5px solid %2; }
QLineEdit[flagged="true"] { border: 1.4px solid %2; }
QLineEdit[flagged="true"]:focus { border: 1.5px solid %2; }
QLineEdit[lead="true"] { padding-left: 40px; }
QLineEdit[trail="true"] { padding-right: 40px; }
QPushButton#Filled { background: %4; color: %5; border: none; border-radius: 8px; }
QPushButton#Filled:disabled { background: %6; color: %7; }
QPushButton#Filled:focus { border: 2px solid %2; }
QPushButton#Link { background: transparent; border: none; color: %2; padding: 0; }
QPushButton#Link:focus { text-decoration: underline; }
QToolButton#EyeToggle { background: transparent; border: none; border-radius: 6px; }
QToolButton#EyeToggle:focus { border: 1px solid %7; }
QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }
)");
    QColor disabled = t.muted;
    // The alpha survives only through the HexArgb name below; light muted becomes "#38545e80".
    disabled.setAlphaF(0.22);
    return sheet.arg(t.sunken.name(), t.ink.name(), t.line.name(), t.accent.name(), t.onAccent.name(),
                     disabled.name(QColor::HexArgb), t.muted.name());
}

} // namespace ilv::login

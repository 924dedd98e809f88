/*
 * Turns a table of SVG fragments into coloured pixmaps and draws them. iconSvg() wraps a fragment
 * into a whole document, iconPixmap() renders that in one colour and keeps the result, and
 * paintIcon() chooses size and ratio for a painter before asking for the pixmap. IlvIcon and
 * iconFor() are thin users of these. The pixmap cache is shared by all callers and has no lock, so
 * drawing belongs on the GUI thread.
 */
#include "ui/widgets/ilv_icon.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QVariantAnimation>

#include <cmath>

namespace ilv {

namespace {

// One row of the table, which def() indexes by the enum's value without a check. The rows must
// therefore stand in the order of Icon. kIconCount is taken from the last enumerator: a surplus
// row does not compile, but a forgotten one leaves a row of null pointers at the end.
struct IconDef {
    const char *name;
    // The markup inside the svg element. It names no colours or stroke widths, so those set on the
    // element by iconSvg() apply to it.
    const char *body;
    bool hub; // the hub tiles' icons are stroked at 1.7
};

// clang-format off
constexpr IconDef kIcons[kIconCount] = {
    {"tick", R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)", false},
    {"tickCircle", R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.3l2.8 2.8 5.4-5.5"/>)", false},
    {"circle", R"(<circle cx="12" cy="12" r="9"/>)", false},
    {"alertCircle", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5v5.5"/><path d="M12 16.5v.01"/>)", false},
    {"warning", R"(<path d="M10.3 4.2L2.6 17.5a2 2 0 0 0 1.7 3h15.4a2 2 0 0 0 1.7-3L13.7 4.2a2 2 0 0 0-3.4 0z"/><path d="M12 9.5v4"/><path d="M12 17v.01"/>)", false},
    {"cross", R"(<path d="M6 6l12 12"/><path d="M18 6L6 18"/>)", false},
    {"plus", R"(<path d="M12 5v14"/><path d="M5 12h14"/>)", false},
    {"bin", R"(<path d="M4 7h16"/><path d="M9 7V4.5h6V7"/><path d="M6 7l1 13h10l1-13"/><path d="M10 11v5.5"/><path d="M14 11v5.5"/>)", false},
    {"pencil", R"(<path d="M15.5 4.5l4 4L8.5 19.5 4 20l.5-4.5z"/><path d="M13.5 6.5l4 4"/>)", false},
    {"disk", R"(<path d="M6 4h10l4 4v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1z"/><path d="M8 4v4.5h7V4"/><rect x="7.5" y="13" width="9" height="7" rx="1"/>)", false},
    {"upload", R"(<path d="M4 15v3a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-3"/><path d="M12 15V4.5"/><path d="M7.5 9L12 4.5 16.5 9"/>)", false},
    {"arrowDown", R"(<path d="M12 4v16"/><path d="M6 14l6 6 6-6"/>)", false},
    {"arrowRight", R"(<path d="M5 12h14M13 6l6 6-6 6"/>)", false},
    {"chevronRight", R"(<path d="M9 5.5l6.5 6.5L9 18.5"/>)", false},
    {"chevronDown", R"(<path d="M5.5 9l6.5 6.5L18.5 9"/>)", false},
    {"search", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l4.5 4.5"/>)", false},
    {"calendar", R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 10h17"/><path d="M8 3v4"/><path d="M16 3v4"/>)", false},
    {"grid", R"(<rect x="4" y="4" width="6.5" height="6.5" rx="1.5"/><rect x="13.5" y="4" width="6.5" height="6.5" rx="1.5"/><rect x="4" y="13.5" width="6.5" height="6.5" rx="1.5"/><rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1.5"/>)", false},
    {"eye", R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>)", false},
    {"eyeOff", R"(<path d="M9.9 5.7A9.6 9.6 0 0 1 12 5.5c6 0 9.5 6.5 9.5 6.5a16 16 0 0 1-2.6 3.4"/><path d="M6.3 7.3C3.9 8.9 2.5 12 2.5 12S6 18.5 12 18.5a9 9 0 0 0 4.6-1.2"/><path d="M9.9 9.9a3 3 0 0 0 4.2 4.2"/><path d="M3 3l18 18"/>)", false},
    {"lock", R"(<rect x="4.5" y="10.5" width="15" height="10.5" rx="2"/><path d="M8 10.5V7a4 4 0 0 1 8 0v3.5"/>)", false},
    {"user", R"(<path d="M20 21v-2a4 4 0 0 0-4-4H8a4 4 0 0 0-4 4v2"/><circle cx="12" cy="7" r="4"/>)", false},
    {"users", R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20a6.5 6.5 0 0 1 13 0"/><path d="M15.5 4.7a3.5 3.5 0 0 1 0 6.6"/><path d="M18 14.2a6.5 6.5 0 0 1 3.5 5.8"/>)", false},
    {"cap", R"(<path d="M22 10 12 5 2 10l10 5 10-5z"/><path d="M6 12v5c0 1 2.7 2.5 6 2.5s6-1.5 6-2.5v-5"/>)", false},
    {"book", R"(<path d="M4 4.5A2.5 2.5 0 0 1 6.5 2H20v18H6.5A2.5 2.5 0 0 0 4 22z"/><path d="M4 17.5A2.5 2.5 0 0 1 6.5 15H20"/>)", false},
    {"clipboard", R"(<rect x="5" y="4.5" width="14" height="16" rx="2"/><rect x="9" y="3" width="6" height="3" rx="1"/><path d="M8.5 11h7"/><path d="M8.5 15h5"/>)", false},
    {"receipt", R"(<path d="M6 3h12v18l-2-1.5-2 1.5-2-1.5-2 1.5-2-1.5-2 1.5z"/><path d="M9 8h6"/><path d="M9 12h6"/>)", false},
    {"scales", R"(<path d="M12 4v16"/><path d="M8 20h8"/><path d="M5 7h14"/><path d="M5 7l-3 6a3 3 0 0 0 6 0z"/><path d="M19 7l-3 6a3 3 0 0 0 6 0z"/>)", false},
    {"crossingArrows", R"(<path d="M3 7h3.5c3 0 4.5 2 5.5 5s2.5 5 5.5 5H21"/><path d="M3 17h3.5c1.4 0 2.5-.5 3.3-1.3"/><path d="M14.2 8.3C15 7.5 16.1 7 17.5 7H21"/><path d="M18 4l3 3-3 3"/><path d="M18 14l3 3-3 3"/>)", false},
    {"sparkle", R"(<path d="M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z"/><path d="M18 14l.9 2.1 2.1.9-2.1.9-.9 2.1-.9-2.1-2.1-.9 2.1-.9z"/>)", false},
    {"star", R"(<path d="M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1 5.8-5.2-2.8-5.2 2.8 1-5.8-4.3-4.1 5.9-.8z"/>)", false},
    {"trophy", R"(<path d="M7 4h10v6a5 5 0 0 1-10 0z"/><path d="M7 6H4.5a2.5 2.5 0 0 0 2.5 4M17 6h2.5a2.5 2.5 0 0 1-2.5 4"/><path d="M10 15h4M9 21h6M12 15v6"/>)", false},
    {"barChart", R"(<path d="M3 21h18"/><path d="M6 21V10M11 21V4M16 21v-7M21 21v-11"/>)", false},
    {"globe", R"(<circle cx="12" cy="12" r="9"/><path d="M3 12h18M12 3a15 15 0 0 1 0 18 15 15 0 0 1 0-18z"/>)", false},
    {"monitor", R"(<rect x="2.5" y="4" width="19" height="12.5" rx="2"/><path d="M8.5 20.5h7M12 16.5v4"/>)", false},
    {"institution", R"(<path d="M3 9.5L12 4l9 5.5z"/><path d="M5.5 10v8"/><path d="M9.8 10v8"/><path d="M14.2 10v8"/><path d="M18.5 10v8"/><path d="M3 20.5h18"/>)", false},
    {"hubUsers", R"(<circle cx="8.5" cy="8.5" r="3.2"/><circle cx="16.5" cy="9.5" r="2.6"/><path d="M3 19.5a5.5 5.5 0 0 1 11 0"/><path d="M14.5 14.6a4.7 4.7 0 0 1 6.5 4.4"/>)", true},
    {"hubFolder", R"(<path d="M3 7a2 2 0 0 1 2-2h4l2 2.5h8a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>)", true},
    {"hubCap", R"(<path d="M2 9l10-4.5L22 9l-10 4.5z"/><path d="M6 11v5c1.7 1.5 3.7 2.3 6 2.3s4.3-.8 6-2.3v-5"/><path d="M22 9v5.5"/>)", true},
    {"hubBook", R"(<path d="M12 6.5C10.5 5 8.3 4.5 3 4.5V18c5.3 0 7.5.5 9 2 1.5-1.5 3.7-2 9-2V4.5c-5.3 0-7.5.5-9 2z"/><path d="M12 6.5V20"/>)", true},
    {"hubCard", R"(<rect x="2.5" y="5" width="19" height="14" rx="2"/><path d="M2.5 9.5h19"/><path d="M6 15h4"/>)", true},
    {"hubClipboardTick", R"(<rect x="5" y="4.5" width="14" height="16" rx="2"/><rect x="9" y="3" width="6" height="3" rx="1"/><path d="M9 13l2.2 2.2 4.3-4.4"/>)", true},
    {"hubBuilding", R"(<rect x="5" y="3" width="14" height="18" rx="1.5"/><path d="M9 7h1.5"/><path d="M13.5 7H15"/><path d="M9 11h1.5"/><path d="M13.5 11H15"/><path d="M9 15h1.5"/><path d="M13.5 15H15"/><path d="M10.5 21v-3h3v3"/>)", true},
    {"hubShieldTick", R"(<path d="M12 3l7.5 3v5.5c0 4.5-3.2 8.2-7.5 9.5-4.3-1.3-7.5-5-7.5-9.5V6z"/><path d="M8.8 12l2.2 2.2 4.2-4.4"/>)", true},
    {"hubList", R"(<path d="M9 6.5h11"/><path d="M9 12h11"/><path d="M9 17.5h11"/><path d="M4.5 6.5h.01"/><path d="M4.5 12h.01"/><path d="M4.5 17.5h.01"/>)", true},
};
// clang-format on

const IconDef &def(Icon icon) { return kIcons[int(icon)]; }

// All that tells one rendered pixmap from another. The colour includes its alpha, and the ratio is
// held as a whole number so that it compares exactly: 1.25 becomes 125, and ratios that round to
// the same hundredth share a pixmap.
struct CacheKey {
    int icon;
    int size;
    QRgb color;
    int ratio; // hundredths
    friend bool operator==(const CacheKey &, const CacheKey &) = default;
};
size_t qHash(const CacheKey &k, size_t seed = 0) { return qHashMulti(seed, k.icon, k.size, k.color, k.ratio); }

QHash<CacheKey, QPixmap> &cache()
{
    static QHash<CacheKey, QPixmap> c;
    return c;
}

} // namespace

QByteArray iconSvg(Icon icon)
{
    const IconDef &d = def(icon);
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                     "stroke=\"currentColor\" stroke-width=\"";
    svg += d.hub ? "1.7" : "1.8";
    // The round caps matter for the drawings too: a stroke of almost no length, such as `v.01` in
    // the warning sign, shows as a dot because of them.
    svg += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">";
    svg += d.body;
    svg += "</svg>";
    return svg;
}

QString iconName(Icon icon) { return QString::fromLatin1(def(icon).name); }

Icon logCategoryIcon(const QString &key)
{
    static const std::pair<const char *, Icon> known[] = {
        {"users", Icon::users},         {"calendar", Icon::calendar}, {"cap", Icon::cap},   {"book", Icon::book},
        {"clipboard", Icon::clipboard}, {"lock", Icon::lock},         {"user", Icon::user},
    };
    // The comparison is exact and minds case: "users" finds its icon, while "Users" or an empty
    // key falls through to the circle.
    for (const auto &[name, icon] : known)
        if (key == QLatin1String(name))
            return icon;
    return Icon::circle;
}

QPixmap iconPixmap(Icon icon, int size, const QColor &color, qreal ratio)
{
    if (size <= 0)
        return {};
    // Done before the key is built, so that a ratio of zero or less shares the entry of ratio 1.
    if (ratio <= 0)
        ratio = 1;
    const CacheKey key{int(icon), size, color.rgba(), qRound(ratio * 100)};
    auto &c = cache();
    if (auto it = c.constFind(key); it != c.constEnd())
        return *it;
    QByteArray svg = iconSvg(icon);
    // The hex form written here has no alpha; the painter's opacity below brings it in.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    // Rounded up to whole device pixels: 15 at a ratio of 1.25 is 18.75, so the pixmap is 19 wide.
    const int device = qMax(1, qCeil(size * ratio));
    QPixmap pm(device, device);
    // A new pixmap's contents are undefined, so it must be cleared before the strokes go on.
    pm.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is changed, stored and returned.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(color.alphaF());
        renderer.render(&p, QRectF(0, 0, device, device));
    }
    // Set only after painting. With the ratio already on the pixmap, the painter would scale its
    // coordinates and a rect of `device` units would run past the edges.
    pm.setDevicePixelRatio(ratio);
    // The whole cache is dropped rather than its oldest entries, which bounds it at 1025 pixmaps.
    // Those already handed out stay valid, since QPixmap shares its data by reference count.
    if (c.size() > 1024)
        c.clear();
    c.insert(key, pm);
    return pm;
}

qreal paintRatio(const QPainter &painter)
{
    const qreal device = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform t = painter.deviceTransform();
    // The length of the transformed x unit, which a rotation leaves alone: a quarter turn gives
    // m11 = 0 and m12 = 1, still a scale of 1. On a device of ratio 1, a painter scaled by 3 gives
    // 3 and one scaled by 6 is held at 4. The cap limits the scale only; the result is never below
    // the device's own ratio.
    const qreal scale = std::sqrt(t.m11() * t.m11() + t.m12() * t.m12());
    return qMax(device, qMin(scale, 4.0));
}

void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color, qreal degrees)
{
    const qreal ratio = paintRatio(painter);
    // The shorter side decides, and the icon is centred in the rest: a rect of 16 by 20 gives a 16
    // px icon, 2 px down. A side that rounds to 0 yields a null pixmap, and nothing is drawn.
    const int size = qRound(qMin(rect.width(), rect.height()));
    const QPixmap pm = iconPixmap(icon, size, color, ratio);
    const QRectF target(rect.center().x() - size / 2.0, rect.center().y() - size / 2.0, size, size);
    if (degrees == 0) {
        painter.drawPixmap(target.topLeft(), pm);
        return;
    }
    // Keeps the turn and the smoothing hint from reaching what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the origin moved to the centre, the rotation turns about it, and drawing from minus
    // half the size puts the icon's middle there.
    painter.translate(target.center());
    painter.rotate(degrees);
    painter.drawPixmap(QPointF(-size / 2.0, -size / 2.0), pm);
    painter.restore();
}

QIcon iconFor(Icon icon, int size, const QColor &color)
{
    QIcon out;
    // For a size of 20 these are 20 and 40 device pixels wide; QIcon picks between them by the
    // ratio it is drawn at.
    out.addPixmap(iconPixmap(icon, size, color, 1.0));
    out.addPixmap(iconPixmap(icon, size, color, 2.0));
    return out;
}

IlvIcon::IlvIcon(Icon icon, int size, ColorRole color, QWidget *parent)
    : QWidget(parent), icon_(icon), size_(size), role_(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// `role_` stays empty here, so color() returns the fixed colour and the icon does not follow the
// theme.
IlvIcon::IlvIcon(Icon icon, int size, const QColor &color, QWidget *parent)
    : QWidget(parent), icon_(icon), size_(size), color_(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IlvIcon::setIcon(Icon icon)
{
    icon_ = icon;
    update();
}

void IlvIcon::setColor(ColorRole role)
{
    role_ = role;
    update();
}

void IlvIcon::setColor(const QColor &color)
{
    // A role left in place would win over the new colour in color().
    role_.reset();
    color_ = color;
    update();
}

void IlvIcon::setRotation(qreal degrees)
{
    rotation_ = degrees;
    update();
}

// The role is resolved at each call, not stored as a colour, so the next repaint after a change of
// brand shows the new one.
QColor IlvIcon::color() const { return role_ ? BrandContext::brand(this).color(*role_) : color_; }

void IlvIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintIcon(p, icon_, QRectF(0, 0, size_, size_), color(), rotation_);
}

} // namespace ilv

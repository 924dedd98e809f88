/*
 * Supplies the colours and text styles that the rest of the interface draws with. The two fixed
 * colour sets are built on first use, and a separate slot holds a copy of the one in force, which
 * BrandContext reads and replaces. A TextStyle names its colour either directly or by role; a role
 * is looked up only in resolve(), so such a style follows a theme switch while a direct colour
 * does not.
 */
#include "theme/tokens.h"

#include <QGuiApplication>
#include <QScreen>

namespace ilv {

namespace {

BrandTokens makeLight()
{
    BrandTokens t;
    t.paper = QColor(0xF7, 0xF6, 0xF0);
    t.surface = QColor(0xFF, 0xFF, 0xFF);
    t.sunken = QColor(0xEE, 0xF0, 0xF8);
    t.ink = QColor(0x16, 0x1E, 0x42);
    t.ink2 = QColor(0x2B, 0x35, 0x60);
    t.muted = QColor(0x54, 0x5E, 0x80);
    t.line = QColor(0xD3, 0xD9, 0xEC);
    t.rule = QColor(0xE9, 0xEC, 0xF7);
    t.accent = QColor(0x2B, 0x4F, 0xDB);
    t.onAccent = QColor(0xFF, 0xFF, 0xFF);
    t.dark = false;
    return t;
}

BrandTokens makeDark()
{
    BrandTokens t;
    t.paper = QColor(0x0C, 0x13, 0x2C);
    t.surface = QColor(0x13, 0x1C, 0x3A);
    t.sunken = QColor(0x1B, 0x25, 0x49);
    t.ink = QColor(0xD6, 0xE0, 0xFF);
    t.ink2 = QColor(0xBE, 0xC9, 0xF0);
    t.muted = QColor(0x96, 0xA5, 0xCD);
    t.line = QColor(0x2A, 0x3A, 0x6B);
    t.rule = QColor(0x18, 0x21, 0x42);
    t.accent = QColor(0x8C, 0xAD, 0xFF);
    t.onAccent = QColor(0x0C, 0x13, 0x2C);
    t.dark = true;
    return t;
}

// The slot keeps its address while setCurrent() overwrites its contents. A reference obtained from
// brand() therefore shows the new colours after a switch; code that needs the old ones must hold a
// copy.
BrandTokens &current()
{
    static BrandTokens tokens = BrandTokens::lightSet();
    return tokens;
}

TextStyle make(double size, int weight, double spacing, double height, bool mono = false)
{
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = spacing;
    s.lineHeight = height;
    s.monospace = mono;
    return s;
}

} // namespace

const BrandTokens &BrandTokens::lightSet()
{
    static const BrandTokens set = makeLight();
    return set;
}

const BrandTokens &BrandTokens::darkSet()
{
    static const BrandTokens set = makeDark();
    return set;
}

QColor BrandTokens::color(ColorRole role) const
{
    switch (role) {
    case ColorRole::paper: return paper;
    case ColorRole::surface: return surface;
    case ColorRole::sunken: return sunken;
    case ColorRole::ink: return ink;
    case ColorRole::ink2: return ink2;
    case ColorRole::muted: return muted;
    case ColorRole::line: return line;
    case ColorRole::rule: return rule;
    case ColorRole::accent: return accent;
    case ColorRole::onAccent: return onAccent;
    }
    // Reached only by a value outside the enumeration.
    return ink;
}

// Picks one of the two sets and never blends: 0.49 gives this one, 0.5 the other. The result
// refers to one of the operands, so callers can tell by address which was chosen, and it lives no
// longer than that operand.
const BrandTokens &BrandTokens::lerp(const BrandTokens *other, double t) const
{
    if (!other || t < 0.5)
        return *this;
    return *other;
}

// The widget is ignored: one set is in force for the whole application.
const BrandTokens &BrandContext::brand(const QWidget *) { return current(); }

void BrandContext::setCurrent(const BrandTokens &tokens) { current() = tokens; }

// Inverts Qt's conversion from points to pixels, which uses the logical DPI. 16 px are 12 points
// at 96 DPI and 16 points at 72. Without an application or screen 96 is assumed, and a DPI of zero
// or less falls back to the same 0.75.
double pixelsToPoints(double px)
{
    double dpi = 96;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *screen = app->primaryScreen())
            dpi = screen->logicalDotsPerInch();
    return dpi > 0 ? px * 72.0 / dpi : px * 0.75;
}

// Carries only what is set below. Line height, tabular figures and colour are not passed on to the
// QFont, so code that needs them has to take them from the style itself.
QFont TextStyle::font() const
{
    QFont f;
    if (monospace) {
        f.setFamilies(T::monoFamilies());
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
    }
    f.setPointSizeF(pixelsToPoints(size));
    f.setWeight(QFont::Weight(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setStrikeOut(strike);
    return f;
}

QColor TextStyle::resolve(const BrandTokens &tokens) const
{
    QColor c = role ? tokens.color(*role) : color;
    // Multiplies rather than replaces the alpha: a colour at 0.5 under an opacity of 0.5 ends at
    // 0.25.
    if (opacity < 1)
        c.setAlphaF(c.alphaF() * opacity);
    return c;
}

QColor TextStyle::resolve() const { return resolve(BrandContext::brand()); }

TextStyle TextStyle::withSize(double px) const
{
    TextStyle s = *this;
    s.size = px;
    return s;
}

TextStyle TextStyle::withWeight(int w) const
{
    TextStyle s = *this;
    s.weight = w;
    return s;
}

TextStyle TextStyle::withColor(QColor c) const
{
    TextStyle s = *this;
    s.color = c;
    // resolve() prefers a role to a colour, so a role left in place would hide the new colour.
    // withRole() needs no such step and leaves the colour alone.
    s.role.reset();
    return s;
}

TextStyle TextStyle::withRole(ColorRole r) const
{
    TextStyle s = *this;
    s.role = r;
    return s;
}

TextStyle TextStyle::withOpacity(double o) const
{
    TextStyle s = *this;
    s.opacity = o;
    return s;
}

TextStyle TextStyle::withStrike(bool on) const
{
    TextStyle s = *this;
    s.strike = on;
    return s;
}

QStringList T::monoFamilies()
{
    // In order of preference: Qt takes the first family it finds installed.
    return {QStringLiteral("monospace"), QStringLiteral("Menlo"), QStringLiteral("SF Mono"),
            QStringLiteral("Roboto Mono"), QStringLiteral("Courier New")};
}

TextStyle T::display(QColor c) { return make(TextSize::display, 800, -0.8, 1.1).withColor(c); }
TextStyle T::title(QColor c) { return make(TextSize::title, 700, -0.2, 1.25).withColor(c); }
TextStyle T::body(QColor c) { return make(TextSize::body, 400, 0, 1.5).withColor(c); }
TextStyle T::small(QColor c) { return make(TextSize::small, 400, 0, 1.45).withColor(c); }
// The default letter spacing is wide here and the family monospaced, unlike the text styles above.
TextStyle T::label(QColor c, double size) { return make(size, 600, 1.2, 1.2, true).withColor(c); }

TextStyle T::mono(QColor c, double size, int weight)
{
    TextStyle s = make(size, weight, 0, 1.2, true).withColor(c);
    s.tabularFigures = true;
    return s;
}

// The role overloads build on the colour ones to share their metrics. The invalid QColor passed in
// is never used for painting as long as the role set afterwards stands.
TextStyle T::display(ColorRole r) { return display(QColor()).withRole(r); }
TextStyle T::title(ColorRole r) { return title(QColor()).withRole(r); }
TextStyle T::body(ColorRole r) { return body(QColor()).withRole(r); }
TextStyle T::small(ColorRole r) { return small(QColor()).withRole(r); }
TextStyle T::label(ColorRole r, double size) { return label(QColor(), size).withRole(r); }
TextStyle T::mono(ColorRole r, double size, int weight) { return mono(QColor(), size, weight).withRole(r); }

} // namespace ilv

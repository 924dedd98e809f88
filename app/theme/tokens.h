#pragma once
// The brand colour tokens, the tag tones and the text styles.
//
// Screens read colours by role, never by value:
//
//     const BrandTokens &b = BrandContext::brand(this);
//     painter.setPen(b.line);
//
// and set text with the styles of T. A style built from a ColorRole resolves
// its colour when it is drawn, so it follows a change of theme:
//
//     auto *name = new TextLabel(text, T::title(ColorRole::ink));
//     auto *hint = new TextLabel(text, T::small(ColorRole::muted).withWeight(800));
//
// A style built from a QColor keeps that colour.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace ilv {

enum class ColorRole { paper, surface, sunken, ink, ink2, muted, line, rule, accent, onAccent };

class BrandTokens {
public:
    QColor paper;
    QColor surface;
    QColor sunken;
    QColor ink;
    QColor ink2;
    QColor muted;
    QColor line;
    QColor rule;
    QColor accent;
    QColor onAccent;
    bool dark = false;

    static const BrandTokens &lightSet();
    static const BrandTokens &darkSet();

    QColor color(ColorRole role) const;

    // The set in force at `t` of an animation from this set to `other`:
    // this set below 0.5 (or without another set), `other` from 0.5 on.
    // Token colours are never mixed.
    const BrandTokens &lerp(const BrandTokens *other, double t) const;

    friend bool operator==(const BrandTokens &, const BrandTokens &) = default;
};

// The tones of a Tag, in this order.
enum class TagTone { solid, outline, quiet, strike };

class BrandContext {
public:
    // The token set of the current theme. One window, one theme: `from` is
    // the asking widget and only documents where the lookup happens.
    static const BrandTokens &brand(const QWidget *from = nullptr);
    // Set by the theme driver (tests may set it directly).
    static void setCurrent(const BrandTokens &tokens);
};

// A text style: font parameters (sizes in logical pixels), colour and line
// height (a multiple of the size).
struct TextStyle {
    double size = 13;
    int weight = 400; // 100..900
    double letterSpacing = 0;
    double lineHeight = 1.2;
    bool monospace = false;
    // Tabular figures: monospace digits already have them.
    bool tabularFigures = false;
    bool strike = false;
    QColor color;
    std::optional<ColorRole> role;
    double opacity = 1;

    QFont font() const;
    // The colour to draw with now.
    QColor resolve(const BrandTokens &tokens) const;
    QColor resolve() const;

    TextStyle withSize(double px) const;
    TextStyle withWeight(int w) const;
    TextStyle withColor(QColor c) const;
    TextStyle withRole(ColorRole r) const;
    TextStyle withOpacity(double o) const;
    TextStyle withStrike(bool on = true) const;
};

// The sizes of the text styles, in logical pixels: a style drawn at the size
// of another names it (`T::title(ink).withSize(TextSize::body)`).
namespace TextSize {
inline constexpr double display = 26;
inline constexpr double title = 14.5;
inline constexpr double body = 13;
inline constexpr double small = 11.5;
inline constexpr double label = 10.5;

// The sizes a style is drawn at besides its own, each named for the text
// it sets, smallest first.
inline constexpr double pip = 7.5;        // a mark inside a small cell or badge
inline constexpr double tiny = 8;         // a faint word in capitals
inline constexpr double fine = 8.5;       // a caption in capitals over a group
inline constexpr double caption = 9;      // a field's name in capitals
inline constexpr double caps = 9.5;       // a label in capitals beside its value; weekday initials
inline constexpr double meta = 10;        // a line of figures or dates under a name
inline constexpr double compact = 11;     // a button's text, an id, a title inside a cell
inline constexpr double figure = 12;      // an amount; a title in a dense row
inline constexpr double item = 12.5;      // a row's name
inline constexpr double cardTitle = 13.5; // a card's title; the month on show
inline constexpr double section = 14;     // a section's title
inline constexpr double heading = 15;     // a sheet's or a step's title
inline constexpr double headline = 16;    // a page's or a sheet's own title
inline constexpr double banner = 17;      // the title of a sheet or a notice that stands alone
inline constexpr double large = 18;       // a page's title over its record; the sign-in mark
inline constexpr double accountName = 19; // the name on one's own profile
inline constexpr double personName = 20;  // the name on a person's profile
inline constexpr double logo = 24;        // the mark of the sign-up header

// Chips and tabs: the face of a chip's label, a small and a least chip's,
// a pill's, and a chip's monospace text.
inline constexpr double chip = 10;
inline constexpr double chipSmall = 9.5;
inline constexpr double chipLeast = 9;
inline constexpr double pill = 12;
inline constexpr double chipMono = 11;
} // namespace TextSize

class T {
public:
    static TextStyle display(QColor c);
    static TextStyle title(QColor c);
    static TextStyle body(QColor c);
    static TextStyle small(QColor c);
    static TextStyle label(QColor c, double size = TextSize::label);
    static TextStyle mono(QColor c, double size, int weight = 600);

    static TextStyle display(ColorRole r);
    static TextStyle title(ColorRole r);
    static TextStyle body(ColorRole r);
    static TextStyle small(ColorRole r);
    static TextStyle label(ColorRole r, double size = TextSize::label);
    static TextStyle mono(ColorRole r, double size, int weight = 600);

    // The monospace family with its fallbacks.
    static QStringList monoFamilies();
};

// A font size in logical pixels as a point size for the screen in use.
double pixelsToPoints(double px);

} // namespace ilv

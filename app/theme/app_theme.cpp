/*
 * Turns a token set into what Qt needs to draw with it: a palette, an application style and a
 * default font. apply() installs them in a fixed order, and KitStyle then reads the current tokens
 * from BrandContext while painting and whenever an item view's palette changes. SystemScheme keeps
 * one process-wide answer about the platform's preference, which has to be read before the first
 * apply() replaces the platform's palette.
 */
#include "theme/app_theme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace ilv {

namespace {

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

// Fills all three colour groups, because a role left unset in one would keep Qt's default colour
// there. The disabled group differs only in its text colours and its highlight.
QPalette paletteFor(const BrandTokens &t)
{
    QPalette p;
    // Fully transparent, but with the paper's colour, so that whoever reads
    // the window colour's lightness still tells light from dark.
    QColor clear = t.paper;
    clear.setAlpha(0);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? t.muted : t.ink;
        // Screens paint no background of their own: the backdrop and the
        // grid beneath the whole navigation stack show through.
        p.setColor(group, QPalette::Window, clear);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, t.surface);
        p.setColor(group, QPalette::AlternateBase, t.sunken);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, t.muted);
        p.setColor(group, QPalette::Button, t.surface);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, t.onAccent);
        // A disabled selection is a faint wash of `muted` at 22 % opacity, so that the text on it,
        // `muted` as well, stays readable.
        p.setColor(group, QPalette::Highlight, disabled ? withAlpha(t.muted, 0.22) : t.accent);
        p.setColor(group, QPalette::HighlightedText, disabled ? t.muted : t.onAccent);
        // Tool tips are inverted, with the ink as ground and the paper as text, which sets them
        // off from the page in both themes.
        p.setColor(group, QPalette::ToolTipBase, t.ink);
        p.setColor(group, QPalette::ToolTipText, t.paper);
        p.setColor(group, QPalette::Link, t.accent);
        p.setColor(group, QPalette::LinkVisited, t.accent);
        p.setColor(group, QPalette::Light, t.surface);
        p.setColor(group, QPalette::Midlight, t.rule);
        p.setColor(group, QPalette::Mid, t.line);
        p.setColor(group, QPalette::Dark, t.line);
        p.setColor(group, QPalette::Shadow, t.line);
    }
    return p;
}

// Fusion, with what the kit does not paint itself: thin scroll bars without
// arrows, "•" for hidden text, and scroll areas and item views that are
// transparent and frameless over the backdrop. No style sheet: every widget
// keeps Fusion's plain styling, which is lighter and faster than the sheet's.
class KitStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style. The object name is what AppTheme::apply()
    // looks at to tell whether this style is already installed.
    KitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { setObjectName(QStringLiteral("kit")); }

    static constexpr int kBarWidth = 10;
    static constexpr int kHandleMin = 28;
    static constexpr int kHandleMargin = 2;
    static constexpr qreal kHandleRadius = 3;

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        // Zero keeps the bars in place instead of letting them fade out as overlays.
        if (hint == SH_ScrollBar_Transient)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarExtent)
            return kBarWidth;
        if (metric == PM_ScrollBarSliderMin)
            return kHandleMin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    // Computes the scroll bar's geometry, and leaves other controls to Fusion. The handle takes
    // the share of the bar that one page has of the whole content. With a 200 px bar, a range of 0
    // to 300 and a page step of 100, it is 100 * 200 / 400 = 50 px; at position 150 it starts at
    // 75, leaving 75 px on either side as page areas.
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex *option, SubControl sc,
                         const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (cc != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(cc, option, sc, widget);
        // No arrows: the groove is the whole bar.
        const QRect r = bar->rect;
        const bool across = bar->orientation == Qt::Horizontal;
        const int length = across ? r.width() : r.height();
        // Widened before subtracting, since the distance between two int limits may not fit an
        // int; the product with pageStep below is 64 bits wide for the same reason.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // With nothing to scroll the handle fills the bar, which also keeps the division below
        // away from an empty range.
        int handle = length;
        if (range > 0)
            // A bar shorter than the smallest handle is all handle.
            handle =
                int(std::min(std::max(qint64(kHandleMin), qint64(bar->pageStep) * length / (range + bar->pageStep)),
                             qint64(length)));
        const int start =
            sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
        // Maps a stretch along the bar to a rectangle, so the cases below need not care about the
        // orientation.
        auto span = [&](int from, int size) {
            return across ? QRect(r.x() + from, r.y(), size, r.height()) : QRect(r.x(), r.y() + from, r.width(), size);
        };
        switch (sc) {
        case SC_ScrollBarGroove: return r;
        case SC_ScrollBarSlider: return span(start, handle);
        case SC_ScrollBarSubPage: return span(0, start);
        case SC_ScrollBarAddPage: return span(start + handle, length - start - handle);
        // The arrow buttons, among others, get an empty rectangle and so take no room.
        default: return {};
        }
    }

    // Paints only the handle; the groove stays unpainted and what lies beneath the bar shows
    // through.
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *option, QPainter *p,
                            const QWidget *widget) const override
    {
        if (cc != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(cc, option, p, widget);
            return;
        }
        const BrandTokens &b = BrandContext::brand(widget);
        // Asked through proxy() so that the painted handle has the geometry of subControlRect()
        // above, even if another style wraps this one.
        const QRect handle = proxy()->subControlRect(cc, option, SC_ScrollBarSlider, widget);
        if (handle.isEmpty())
            return;
        // Both tests are needed: the state flags speak for the bar as a whole, and
        // activeSubControls tells whether the handle is the part concerned.
        const bool hot =
            (option->activeSubControls & SC_ScrollBarSlider) && (option->state & (State_MouseOver | State_Sunken));
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(hot ? b.muted : b.line);
        const int m = kHandleMargin;
        // The margin of 2 on each side leaves 6 of the bar's 10 px, so a radius of 3 gives fully
        // round ends.
        p->drawRoundedRect(QRectF(handle.adjusted(m, m, -m, -m)), kHandleRadius, kHandleRadius);
        p->restore();
    }

    // The base style goes first, so that the settings made here have the last word. An item view
    // is a scroll area too and passes through both branches.
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
            area->setFrameShape(QFrame::NoFrame);
            if (area->viewport())
                area->viewport()->setAutoFillBackground(false);
        }
        if (qobject_cast<QAbstractItemView *>(widget)) {
            _selection(widget);
            widget->installEventFilter(this);
        }
    }

    void unpolish(QWidget *widget) override
    {
        // Undoes the filter installed by polish(), so that a widget handed to another style no
        // longer reports its palette changes here.
        if (qobject_cast<QAbstractItemView *>(widget))
            widget->removeEventFilter(this);
        QProxyStyle::unpolish(widget);
    }

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // A theme switch: the item view's selection follows the new tokens.
        if (e->type() == QEvent::PaletteChange)
            if (auto *w = qobject_cast<QWidget *>(watched))
                _selection(w);
        return QProxyStyle::eventFilter(watched, e);
    }

private:
    // Item views over the backdrop: no fill, the selection on `sunken`.
    static void _selection(QWidget *w)
    {
        // Setting the palette raises another PaletteChange, which leads back here through
        // eventFilter(). On that second pass the colours already match, `same` stays true and the
        // loop ends; without the comparison it would go on.
        const BrandTokens &b = BrandContext::brand(w);
        QPalette pal = w->palette();
        bool same = true;
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            same = same && pal.color(group, QPalette::Base) == QColor(Qt::transparent) &&
                   pal.color(group, QPalette::Highlight) == b.sunken &&
                   pal.color(group, QPalette::HighlightedText) == b.ink;
            pal.setColor(group, QPalette::Base, Qt::transparent);
            pal.setColor(group, QPalette::Highlight, b.sunken);
            pal.setColor(group, QPalette::HighlightedText, b.ink);
        }
        if (!same)
            w->setPalette(pal);
    }
};

// `override` wins over `captured`; while both are empty the platform has not been asked yet.
struct SchemeState {
    std::optional<bool> override;
    std::optional<bool> captured;
};

SchemeState &scheme()
{
    static SchemeState state;
    return state;
}

} // namespace

AppTheme AppTheme::light() { return _base(BrandTokens::lightSet()); }
AppTheme AppTheme::dark() { return _base(BrandTokens::darkSet()); }

AppTheme AppTheme::_base(const BrandTokens &tokens)
{
    AppTheme theme;
    theme.tokens = tokens;
    theme.palette = paletteFor(tokens);
    return theme;
}

void AppTheme::apply() const
{
    // The order of the steps matters. The platform's palette is read before ours replaces it, and
    // the tokens are set before the style and palette, because both make item views read them in
    // _selection().
    SystemScheme::capture();
    BrandContext::setCurrent(tokens);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Installed once; later theme changes keep the style and replace only tokens, palette and
    // font. QApplication takes ownership of it.
    if (app->style()->objectName() != QLatin1String("kit"))
        QApplication::setStyle(new KitStyle);
    QApplication::setPalette(palette);
    // Text that sets no style of its own is body text.
    const QFont body = T::body(tokens.ink).font();
    // Setting a font notifies the widgets, so an unchanged one is skipped. The light and dark sets
    // share the body font, as the colour is no part of a QFont.
    if (QApplication::font() != body)
        QApplication::setFont(body);
    // Widgets painted by the kit; nothing is left for an application sheet.
    if (!app->styleSheet().isEmpty())
        app->setStyleSheet(QString());
}

// Falls back to light when nothing could be captured, as happens before the application object
// exists.
bool SystemScheme::prefersDark()
{
    auto &s = scheme();
    if (s.override)
        return *s.override;
    capture();
    return s.captured.value_or(false);
}

void SystemScheme::capture()
{
    auto &s = scheme();
    // The first reading stands for the rest of the run, since after apply() the application
    // palette is our own.
    if (s.captured || s.override || !QCoreApplication::instance())
        return;
    // Before our own palette is set this is the platform's.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    // A window darker than its text means dark: lightness 30 under text of 220 gives true, and
    // equal values count as light.
    s.captured = window.lightness() < text.lightness();
}

void SystemScheme::setOverride(std::optional<bool> dark) { scheme().override = dark; }

} // namespace ilv

/*
 * Draws the floating bar and animates its selected pill. A click only passes the item's index to
 * onTap; the selection moves when setIndex is called, which sets off the animations of the items
 * that lose and gain it. Each animation step changes an item's wanted width and has the bar lay
 * out all items again, so the gaps stay equal while pills grow and shrink. The bar also watches
 * its host's resize events to keep its place at the bottom.
 */
#include "ui/shell/floating_nav.h"

#include "ui/widgets/accessible.h"

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/scroll_column.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVariantAnimation>

namespace ilv {

namespace {
constexpr int kInset = 6;  // inside the bar's border
constexpr int kPillH = 44; // 12 + icon + 12
constexpr int kIcon = 20;
constexpr int kLabelGap = 8;

// Scales the colour's own alpha instead of replacing it: 0.5 faded by 0.5 gives 0.25.
QColor faded(QColor c, qreal a)
{
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// Used for both measuring and drawing, so the width reserved for a label fits its text.
QFont labelFont() { return T::label(ColorRole::onAccent, TextSize::caps).font(); }
} // namespace

// One destination: a pill that is filled and labelled while selected.
class NavItem : public Tappable {
public:
    NavItem(const NavEntry &entry, bool selected, QWidget *parent)
        : Tappable(parent), icon_(entry.icon), sel_(selected ? 1.0 : 0.0)
    {
        setText(entry.label);
        setSelectedState(selected);
        anim_.setDuration(240);
        anim_.setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            sel_ = v.toReal();
            if (parentWidget())
                parentWidget()->update();
            // Comes after sel_ is set, because the bar's layout reads it through wantedWidth.
            onStep();
        });
    }

    std::function<void()> onStep = [] {};

    void setSelected(bool on)
    {
        setSelectedState(on);
        const qreal target = on ? 1.0 : 0.0;
        // A run cut short goes on from where the pill stands, say 0.4, instead of jumping to an
        // end.
        if (anim_.state() == QAbstractAnimation::Running)
            anim_.stop();
        // qFuzzyCompare doesn't work against 0, so both sides are moved up by 1. A pill already at
        // its target starts no animation.
        if (qFuzzyCompare(sel_ + 1, target + 1))
            return;
        anim_.setStartValue(sel_);
        anim_.setEndValue(target);
        anim_.start();
    }

    qreal labelWidth() const { return QFontMetricsF(labelFont()).horizontalAdvance(text()); }
    qreal pad() const { return 15 + sel_; }
    // With a label 60 wide, an unselected item wants 2 * 15 + 20 = 50 and a selected one 2 * 16 +
    // 20 + 8 + 60 = 120.
    int wantedWidth() const { return qCeil(2 * pad() + kIcon + sel_ * (kLabelGap + labelWidth())); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (sel_ > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(faded(b.accent, sel_));
            p.drawRoundedRect(r, 16, 16);
        }
        const QRectF iconBox(pad(), (height() - kIcon) / 2.0, kIcon, kIcon);
        // The two icons cross-fade in the same box: at sel_ 0.25 the muted one is drawn at 0.75
        // and the accent one at 0.25.
        if (sel_ < 1) {
            p.setOpacity(1 - sel_);
            paintIcon(p, icon_, iconBox, b.muted);
        }
        if (sel_ > 0) {
            p.setOpacity(sel_);
            paintIcon(p, icon_, iconBox, b.onAccent);
            p.setFont(labelFont());
            p.setPen(b.onAccent);
            const qreal x = iconBox.right() + kLabelGap;
            // The label is drawn at full width but cut at the right padding, so it is uncovered as
            // the pill widens. Early in a run the room is negative, about 50 - 15 - 43 + 1 = -7,
            // and qMax makes it 0.
            p.setClipRect(QRectF(x, 0, qMax<qreal>(0, width() - pad() - x + 1), height()));
            p.drawText(QRectF(x, 0, labelWidth() + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
            p.setClipping(false);
        }
        // The focus ring must not take on the fading of the icon and label.
        p.setOpacity(1);
        paintFocusRing(p, r, 16);
    }

private:
    Icon icon_;
    qreal sel_;
    QVariantAnimation anim_;
};

FloatingNav::FloatingNav(int index, QList<NavEntry> items, std::function<void(int)> onTap, QWidget *host)
    : QWidget(host), index_(index)
{
    setObjectName(QStringLiteral("FloatingNav"));
    a11y::setContainerRole(this, QAccessible::PageTabList);
    for (int i = 0; i < items.size(); ++i) {
        auto *item = new NavItem(items[i], i == index, this);
        item->onStep = [this] { _layoutItems(); };
        connect(item, &QAbstractButton::clicked, this, [onTap, i] { onTap(i); });
        items_.push_back(item);
    }
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(0, 8);
    shadow->setBlurRadius(24);
    setGraphicsEffect(shadow);
    host->installEventFilter(this);
    // A control Tab reaches beneath the bar scrolls up clear of it.
    floatOver(this, Space::l);
    _place();
}

void FloatingNav::setIndex(int index)
{
    index_ = index;
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setSelected(i == index);
}

bool FloatingNav::eventFilter(QObject *o, QEvent *e)
{
    if (o == parentWidget() && e->type() == QEvent::Resize)
        _place();
    // The event is only observed; returning false lets the host handle its own resize.
    return false;
}

void FloatingNav::_place()
{
    QWidget *host = parentWidget();
    setGeometry(sideGap, host->height() - bottomGap - barHeight, qMax(0, host->width() - 2 * sideGap), barHeight);
}

void FloatingNav::resizeEvent(QResizeEvent *) { _layoutItems(); }

void FloatingNav::_layoutItems()
{
    // Items spaced evenly: equal gaps before, between and after.
    const int inner = width() - 2 * (kInset + 1);
    int total = 0;
    for (NavItem *item : items_)
        total += item->wantedWidth();
    // For a width of 320, inner is 306; items of 120, 50 and 50 leave 86, which makes four gaps of
    // 21.5. Items too wide for the bar get no gap and run on to the right.
    const qreal gap = qMax(0.0, qreal(inner - total) / (items_.size() + 1));
    qreal x = kInset + 1 + gap;
    for (NavItem *item : items_) {
        const int w = item->wantedWidth();
        // Only the geometry is rounded; x keeps its fraction, so rounding errors don't add up
        // along the bar.
        item->setGeometry(qRound(x), (height() - kPillH) / 2, w, kPillH);
        x += w + gap;
    }
}

void FloatingNav::paintEvent(QPaintEvent *)
{
    const BrandTokens &b = BrandContext::brand(this);
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(graphicsEffect())) {
        // Taken from the brand at each paint, so the shadow follows a change of theme, stronger on
        // dark.
        const QColor c = faded(b.ink, b.dark ? 0.45 : 0.1);
        if (shadow->color() != c)
            shadow->setColor(c);
    }
    QPainter p(this);
    paintBox(p, rect(), 22, b.surface, b.line);
}

// An index out of range gives null.
QWidget *FloatingNav::entry(int i) const { return items_.value(i); }

} // namespace ilv

/*
 * Paints a selectable tab as an upper-cased label with its count in a pill behind it, and works
 * out the width the two need. The constructor fixes label and count; after that only the selected
 * state changes, through setSelected, which repaints. sizeHint and paintEvent add up the same
 * paddings and gap, so a change to one must be made in the other.
 */
#include "ui/institute/admin/class_tab.h"

#include "ui/widgets/box.h"
#include "ui/widgets/text_line.h"

#include <QPainter>
#include <QtMath>

namespace ilv {

namespace {

// Tab metrics.
constexpr int kTabPadX = 10;
constexpr int kBadgeGap = 6;
constexpr int kBadgeHeight = 16;
constexpr int kBadgePadX = 5;

TextStyle tabLabelStyle(bool selected) { return T::label(selected ? ColorRole::ink : ColorRole::muted); }
TextStyle badgeStyle(bool selected)
{
    return T::mono(selected ? ColorRole::onAccent : ColorRole::muted, TextSize::caps, 700);
}

} // namespace

ClassTab::ClassTab(const LogClass &c, qint64 count, QWidget *parent)
    : Tappable(parent), key_(c.key.toString()), shown_(c.label.toString().toUpper()), count_(count)
{
    setObjectName(QStringLiteral("ClassTab"));
    setText(shown_);
    setAccessibleDescription(QString::number(count));
    setSelectedState(false);
}

void ClassTab::setSelected(bool on)
{
    if (selected_ == on)
        return;
    selected_ = on;
    setSelectedState(on);
    update();
}

QSize ClassTab::sizeHint() const
{
    // The selected styles differ from these only in colour, so a tab keeps its width when it is
    // selected.
    const QFontMetricsF label(tabLabelStyle(false).font());
    const QFontMetricsF badge(badgeStyle(false).font());
    const qreal labelW = label.horizontalAdvance(shown_);
    // The pill is at least 18 wide, so that a single digit does not make it taller than wide:
    // digits 7 wide give 7 + 10 = 17, raised to 18, while three of them give 31.
    const qreal badgeW =
        qMax<qreal>(kBadgeHeight + 2, badge.horizontalAdvance(QString::number(count_)) + 2 * kBadgePadX);
    return {qCeil(kTabPadX * 2 + labelW + kBadgeGap + badgeW), kHeight};
}

void ClassTab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const BrandTokens &t = BrandContext::brand(this);
    if (hovered() && !selected_) {
        QColor wash = t.ink;
        wash.setAlphaF(0.03f);
        p.fillRect(rect(), wash);
    }
    const QFontMetricsF badgeFm(badgeStyle(selected_).font());
    const QString count = QString::number(count_);
    const qreal badgeW = qMax<qreal>(kBadgeHeight + 2, badgeFm.horizontalAdvance(count) + 2 * kBadgePadX);
    // The room left for the label once pill, gap and right padding are taken off.
    const qreal labelRight = width() - kTabPadX - badgeW - kBadgeGap;
    const qreal labelW =
        paintTextLine(p, QRectF(kTabPadX, 0, labelRight - kTabPadX, height()), shown_, tabLabelStyle(selected_), t);
    // The pill follows the label's painted width, not the tab's right edge, so it stays beside the
    // label in a wider tab.
    const QRectF badge(kTabPadX + labelW + kBadgeGap, (height() - kBadgeHeight) / 2.0, badgeW, kBadgeHeight);
    paintBox(p, badge, kBadgeHeight / 2.0, selected_ ? t.accent : t.sunken, selected_ ? t.accent : t.sunken);
    p.setFont(badgeStyle(selected_).font());
    p.setPen(badgeStyle(selected_).resolve(t));
    p.drawText(badge, Qt::AlignCenter, count);
    if (selected_)
        p.fillRect(QRectF(kTabPadX, height() - 2, badge.right() - kTabPadX, 2), t.ink);
    paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 6);
}

} // namespace ilv

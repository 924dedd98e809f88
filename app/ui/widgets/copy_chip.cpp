/*
 * Copies a fixed value to the clipboard on a click and shows for a while that it did. The click
 * handler sets the copied state and a single-shot timer clears it; painting only reads that state.
 * sizeHint() and paintEvent() add up the same paddings, gaps and fonts, so a change to one needs
 * the same change in the other.
 */
#include "ui/widgets/copy_chip.h"

#include "ui/widgets/text_label.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>

namespace ilv {

namespace {
using M = CopyChipMetrics;
QFont labelFont() { return T::label(ColorRole::muted, M::labelSize).font(); }
QFont textFont() { return T::mono(ColorRole::ink, M::textSize, 700).font(); }
const QString kCopy = QStringLiteral("COPY");
const QString kCopied = QStringLiteral("COPIED");
} // namespace

CopyChip::CopyChip(const QString &label, const QString &value, const Options &options, QWidget *parent)
    : Tappable(parent), label_(label), shown_(options.shown.value_or(value)), value_(value), icon_(options.icon)
{
    // With the label "ID" and "abc" shown, the name is "ID abc"; an empty label adds no leading
    // space.
    setText(label.isEmpty() ? shown_ : label + QLatin1Char(' ') + shown_);
    setAccessibleDescription(kCopy);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mark_ = new QTimer(this);
    mark_->setSingleShot(true);
    // A coarse timer may be off by 5%, which is 80 ms here.
    mark_->setTimerType(Qt::PreciseTimer);
    mark_->setInterval(kMarkMs);
    connect(mark_, &QTimer::timeout, this, [this] { _setCopied(false); });
    connect(this, &QAbstractButton::clicked, this, &CopyChip::_copy);
}

void CopyChip::_copy()
{
    // Takes value_, not shown_, so a shortened text still copies in full.
    QGuiApplication::clipboard()->setText(value_);
    // The mark runs from the tap that set it; a repeat meanwhile neither
    // lengthens it nor leaves a stale end behind for a later mark.
    if (!mark_->isActive())
        mark_->start();
    _setCopied(true);
    // Last: a receiver may delete the chip.
    Q_EMIT copied();
}

void CopyChip::_setCopied(bool on)
{
    // A repeated tap ends here, as the mark is already on.
    if (copied_ == on)
        return;
    copied_ = on;
    setAccessibleDescription(on ? kCopied : kCopy);
    updateGeometry();
    update();
}

QSize CopyChip::sizeHint() const
{
    const QFontMetricsF lf(labelFont());
    const QFontMetricsF tf(textFont());
    qreal w = 2 * M::padX;
    w += icon_ ? M::icon : lf.horizontalAdvance(label_);
    w += M::gap + lineAdvance(tf, shown_) + M::gap;
    // Wide enough for either mark, so the chip keeps its size.
    w += qMax(lf.horizontalAdvance(kCopy), lf.horizontalAdvance(kCopied));
    const qreal h = qMax<qreal>(tf.height(), M::icon) + 2 * M::padY;
    // The 2 is the extra pixel that paintEvent() leaves inside the padding at each end.
    return {qCeil(w) + 2, qCeil(h)};
}

void CopyChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), M::radius, b.sunken, b.line);
    const QFont lf = labelFont();
    const QFont tf = textFont();
    qreal x = M::padX + 1;
    const QRectF row(0, 0, width(), height());
    if (icon_) {
        paintIcon(p, *icon_, QRectF(x, (height() - M::icon) / 2.0, M::icon, M::icon), b.muted);
        x += M::icon;
    } else {
        p.setFont(lf);
        p.setPen(b.muted);
        const qreal w = QFontMetricsF(lf).horizontalAdvance(label_);
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
        x += w;
    }
    x += M::gap;
    p.setFont(tf);
    p.setPen(b.ink);
    // A chip narrower than its text (a line is only so wide) cuts it.
    const QFontMetricsF lfm(lf);
    // Reserves the wider mark in both states, so the text is not cut differently once copied.
    const qreal mark = qMax(lfm.horizontalAdvance(kCopy), lfm.horizontalAdvance(kCopied));
    // With an icon, x is 10 + 11 + 6 = 27 here; a 200 px chip with a 40 px mark leaves 200 - 27 -
    // 6 - 40 - 10 = 117 px. The floor of 0 covers a chip too narrow for even the mark.
    const QString shown = elideToWidth(shown_, tf, qMax(0.0, width() - x - M::gap - mark - M::padX - 1));
    const qreal tw = QFontMetricsF(tf).horizontalAdvance(shown);
    p.drawText(QRectF(x, 0, tw + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    x += tw + M::gap;
    p.setFont(lf);
    p.setPen(copied_ ? b.ink : b.muted);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, copied_ ? kCopied : kCopy);
    paintFocusRing(p, row, M::radius);
}

} // namespace ilv

/*
 * Draws a figure that shrinks to its tile's width above an upper-cased caption, in a box whose
 * colours follow two flags. The tile owns the box, the caption and the accessible name, while
 * FitValue measures, scales and cuts the figure. Tiles joined by shareValueSize hold weak pointers
 * to each other's figures, and the common scale is worked out anew at each paint, not stored. The
 * flag setters go through _colors(), which recolours both texts.
 */
#include "ui/widgets/stat_tile.h"

#include "ui/widgets/controls.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/text_line.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ilv {

class StatTile::FitValue : public QWidget {
public:
    explicit FitValue(const QString &text) : text_(text)
    {
        // The figure's width is ignored by the layout, so a long one shrinks instead of widening
        // the tile. The height comes from the full-size line, so the caption stays put however
        // small the figure gets.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(int(std::ceil(style().size * style().lineHeight)));
    }
    static TextStyle style()
    {
        return T::mono(ColorRole::ink, StatTileMetrics::kValueSize, StatTileMetrics::kValueWeight);
    }
    void setText(const QString &t)
    {
        text_ = t;
        updateGeometry();
        update();
    }
    const QString &text() const { return text_; }
    void setRole(ColorRole r)
    {
        role_ = r;
        update();
    }
    qreal naturalWidth() const { return QFontMetricsF(style().font()).horizontalAdvance(text_); }
    // The scale this value alone needs.
    qreal ownScale() const
    {
        const qreal w = naturalWidth();
        constexpr qreal kMin = StatTileMetrics::kValueMinSize / StatTileMetrics::kValueSize;
        // A figure 125 wide in a width of 100 gets 0.8, unless the floor kMin is higher. An empty
        // text has no width and keeps 1, which also avoids dividing by zero.
        return w <= width() || w <= 0 ? 1.0 : qMax<qreal>(kMin, width() / w);
    }
    // The smallest of its row's, when it shares one.
    qreal scale() const
    {
        qreal s = ownScale();
        // After shareValueSize the row includes this value too, which does no harm to a minimum.
        // Values whose tiles have been destroyed read as null and are skipped.
        for (const QPointer<FitValue> &v : row_)
            if (v)
                s = std::min(s, v->ownScale());
        return s;
    }
    void setRow(const QList<QPointer<FitValue>> &row) { row_ = row; }
    QString shown() const
    {
        const qreal s = scale();
        // The text is measured unscaled, so the room is divided by the scale: 60 px at 0.5 holds
        // 120 units of text. The half pixel keeps rounding from cutting a figure that was scaled
        // to fit exactly.
        return naturalWidth() * s <= width() + 0.5 ? text_ : elideToWidth(text_, style().font(), width() / s);
    }
    QSize sizeHint() const override { return {int(std::ceil(naturalWidth())), height()}; }
    QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // A new width here can change the scale the whole row shares, so the others must repaint
        // even though their own size stayed the same.
        for (const QPointer<FitValue> &v : row_)
            if (v && v != this)
                v->update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFont f = style().font();
        const QFontMetricsF fm(f);
        const qreal s = scale();
        const qreal lh = height();
        // Scaled about the left edge and the middle of the line.
        p.translate(0, lh / 2);
        p.scale(s, s);
        p.setFont(f);
        p.setPen(BrandContext::brand(this).color(role_));
        // drawText wants the baseline, and zero is now the middle of the line. With an ascent of
        // 20 and a descent of 6 the text starts 13 above the middle and its baseline lies 7 below
        // it.
        p.drawText(QPointF(0, -(fm.ascent() + fm.descent()) / 2 + fm.ascent()), shown());
    }

private:
    QString text_;
    ColorRole role_ = ColorRole::ink;
    QList<QPointer<FitValue>> row_;
};

StatTile::StatTile(const QString &value, const QString &label, const Options &options, QWidget *parent)
    : QWidget(parent), value_(new FitValue(value)),
      label_(new TextLabel(label.toUpper(), T::label(ColorRole::ink2, StatTileMetrics::kLabelSize))),
      highlighted_(options.highlighted), dim_(options.dim)
{
    using M = StatTileMetrics;
    label_->setMaxLines(M::kLabelLines);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(M::kPad + 1, M::kPad + 1, M::kPad + 1, M::kPadBottom + 1);
    l->setSpacing(M::kLabelGap);
    l->addWidget(value_);
    l->addWidget(label_);
    l->addStretch(1); // a tile stretched taller keeps figure and caption at the top
    setAccessibleName(value + QLatin1Char(' ') + label.toUpper());
    _colors();
}

void StatTile::setValue(const QString &value)
{
    value_->setText(value);
    setAccessibleName(value + QLatin1Char(' ') + label_->text());
}

void StatTile::setLabel(const QString &label)
{
    label_->setText(label.toUpper());
    setAccessibleName(value_->text() + QLatin1Char(' ') + label_->text());
}

void StatTile::setHighlighted(bool on)
{
    highlighted_ = on;
    _colors();
}

void StatTile::setDim(bool on)
{
    dim_ = on;
    _colors();
}

QString StatTile::value() const { return value_->text(); }
qreal StatTile::valueScale() const { return value_->scale(); }
QString StatTile::shownValue() const { return value_->shown(); }

// Each tile gets the full list, itself included, and a later call replaces it. The pointers in
// `row` must not be null.
void StatTile::shareValueSize(const QList<StatTile *> &row)
{
    QList<QPointer<FitValue>> values;
    for (StatTile *t : row)
        values << t->value_;
    for (StatTile *t : row)
        t->value_->setRow(values);
}

void StatTile::_colors()
{
    if (highlighted_) {
        value_->setRole(ColorRole::onAccent);
        label_->setTextStyle(label_->textStyle().withRole(ColorRole::onAccent).withOpacity(0.85));
    } else {
        value_->setRole(dim_ ? ColorRole::muted : ColorRole::ink);
        // The style is derived from the label's present one, so the opacity has to be put back to
        // 1 after a highlight.
        label_->setTextStyle(label_->textStyle().withRole(ColorRole::ink2).withOpacity(1));
    }
    update();
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), StatTileMetrics::kRadius, highlighted_ ? b.accent : b.surface,
             highlighted_ ? b.accent : b.line);
}

} // namespace ilv

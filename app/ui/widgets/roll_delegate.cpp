/*
 * Sizes and paints the rows of a roll from the model's row kind, the tokens of the widget painted
 * in and the state its RollSurface reports. paint() takes hover, press and focus from the surface
 * and the selection from the model, then draws a record's card directly or through a cache of card
 * images. Both ways end in _paintCard(), which draws the box and its marks and leaves the
 * remaining content box to the subclass's paintRecord(). The cache is filled during const
 * painting, hence its mutable fields, and serves one set of tokens, one card width and one pixel
 * ratio at a time.
 */
#include "ui/widgets/roll_delegate.h"

#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/ilv_icon.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace ilv {

RollDelegate::RollDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// The gap belongs to the row's rect: a row 80 px tall has a 72 px card at its top and 8 px of
// nothing below.
QRectF RollDelegate::cardRect(const QRect &row) { return QRectF(row).adjusted(0, 0, 0, -RollMetrics::kGap); }

QRectF RollDelegate::checkRect(const QRect &row)
{
    const QRectF card = cardRect(row);
    // The 1 added is the card's border. The box is centred on the card, not the row: in a 72 px
    // card it starts 26 px down.
    return {card.left() + RollMetrics::kPadX + 1, card.center().y() - RollMetrics::kCheck / 2.0,
            double(RollMetrics::kCheck), double(RollMetrics::kCheck)};
}

QSize RollDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the delegate must sit directly on a RollModel, with no proxy model
    // between.
    const auto *model = static_cast<const RollModel *>(index.model());
    switch (model->kindAt(index.row())) {
    case RollModel::Kind::header: {
        const RollSurface *surface = RollSurface::of(option.widget);
        // The width of 1 is nominal, since a vertical list stretches its rows to the viewport;
        // only the height matters.
        return {1, surface ? surface->headerHeight() : 0};
    }
    case RollModel::Kind::section:
        return {1, RollMetrics::kSectionTop + SectionLabelPainter::height() + RollMetrics::kSectionBottom};
    case RollModel::Kind::loadMore: return {1, RollMetrics::kLoadMoreHeight + RollMetrics::kGap};
    case RollModel::Kind::record: break;
    }
    // Short content still leaves room for the check box, so a row keeps its height when selection
    // mode starts. Content of 40 px gives 40 + 2 * 12 + 8 = 72; content of 10 px counts as 20 and
    // gives 52.
    const int content = qMax(contentHeight(model->recordAt(index.row())), RollMetrics::kCheck);
    return {1, content + 2 * (RollMetrics::kPadY + 1) + RollMetrics::kGap};
}

void RollDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const RollModel *>(index.model());
    const RollSurface *surface = RollSurface::of(option.widget);
    const BrandTokens &t = BrandContext::brand(option.widget);
    const int row = index.row();
    RowState s = surface ? surface->rowState(index) : RowState{};
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    switch (model->kindAt(row)) {
    // Nothing to paint: the view's header widget lies over this row.
    case RollModel::Kind::header: break;
    case RollModel::Kind::section:
        SectionLabelPainter::paint(*p,
                                   QRectF(option.rect.left(), option.rect.top() + RollMetrics::kSectionTop,
                                          option.rect.width(), SectionLabelPainter::height()),
                                   model->sectionAt(row).toUpper(), t);
        break;
    case RollModel::Kind::loadMore: {
        const QRectF box = cardRect(option.rect);
        const bool busy = model->loadMoreBusy();
        QColor fill = Qt::transparent;
        // A busy row is disabled, so it shows neither hover nor press.
        if (!busy && (s.hovered || s.pressed)) {
            fill = t.ink;
            fill.setAlphaF(s.pressed ? 0.08 : 0.04);
        }
        paintBox(*p, box, RollMetrics::kRadius, fill, t.line);
        paintTextLine(*p, box.adjusted(12, 0, -12, 0), model->loadMoreText(),
                      T::label(busy ? ColorRole::muted : ColorRole::ink, TextSize::compact), t, Qt::AlignHCenter);
        if (s.focusRing)
            paintBox(*p, box.adjusted(1, 1, -1, -1), RollMetrics::kRadius - 1, Qt::transparent, t.ink, 1.5);
        break;
    }
    case RollModel::Kind::record: {
        const int record = model->recordAt(row);
        // Set before the cache is asked, because the state is part of what a kept image is
        // compared by. The first key selected changes selectionMode for every record row, so all
        // of them are drawn again with check boxes.
        s.selectionMode = model->inSelectionMode();
        s.selected = s.selectionMode && model->isSelected(model->keyOf(record));
        const QTransform &m = p->worldTransform();
        // A kept image is used only under a shift by whole pixels; a scale, a rotation or a
        // fractional offset would resample it and blur the text.
        const bool whole =
            m.type() <= QTransform::TxTranslate && m.dx() == std::floor(m.dx()) && m.dy() == std::floor(m.dy());
        bool drawn = true;
        if (keep_ && whole) {
            // The viewport's size sets how much the cache may hold; outside a scroll area the
            // card's own size stands in.
            const auto *area = qobject_cast<const QAbstractScrollArea *>(option.widget);
            const QSize room = area ? area->viewport()->size() : cardRect(option.rect).toRect().size();
            p->drawImage(cardRect(option.rect).topLeft(),
                         _keptRow(option.rect, record, s, t, p->device(), room, drawn));
        } else {
            _paintCard(*p, option.rect, record, s, t);
        }
        if (surface)
            surface->countRow(drawn);
        break;
    }
    }
    p->restore();
}

void RollDelegate::setKeepsRows(bool on)
{
    keep_ = on;
    forgetRows();
}

void RollDelegate::forgetRows()
{
    kept_.clear();
    keptTokens_.reset();
}

QImage RollDelegate::_keptRow(const QRect &row, int record, const RowState &s, const BrandTokens &t,
                              const QPaintDevice *device, QSize area, bool &drawn) const
{
    const QRect card = cardRect(row).toRect();
    const qreal dpr = device->devicePixelRatio();
    // These hold for every kept image, so a change in one empties the cache. Height is left to the
    // check of each image below, as rows can differ in it.
    if (!keptTokens_ || *keptTokens_ != t || keptWidth_ != card.width() || keptDpr_ != dpr) {
        kept_.clear();
        keptTokens_ = t;
        keptWidth_ = card.width();
        keptDpr_ = dpr;
    }
    // Room for about three viewports of rows.
    const auto limit = qMax<qsizetype>(256, qsizetype(3 * 4 * dpr * dpr * area.width() * area.height() / 1024));
    // The cost is in KiB at four bytes a pixel, and at least 256. A 400 x 800 viewport at ratio 2
    // gives 3 * 4 * 2 * 2 * 400 * 800 / 1024 = 15000. Lowering the maximum evicts images at once.
    if (kept_.maxCost() != limit)
        kept_.setMaxCost(limit);
    QVariant stamp = stampOf(record);
    // The cache owns the entry, and a later insert may delete it, so the image is returned by
    // value; that shares its pixels without copying them.
    if (const KeptRow *k = kept_.object(record); k && k->state == s && k->size == card.size() && k->stamp == stamp) {
        drawn = false;
        return k->image;
    }

    // Rounded up so that a fractional ratio cuts off no edge: 301 px at 1.5 is 451.5 and becomes
    // 452.
    QImage image(QSize(qCeil(card.width() * dpr), qCeil(card.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Text sizes in points resolve as on the target.
    image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    // A new image's pixels are uninitialized, and the area outside the rounded corners must stay
    // clear.
    image.fill(Qt::transparent);
    {
        // The scope ends this painter before the image is copied into the cache.
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setRenderHint(QPainter::TextAntialiasing);
        // Moves the card's corner to the image's origin, so _paintCard() works in the row's view
        // coordinates here as it does on screen.
        ip.translate(-card.topLeft());
        _paintCard(ip, row, record, s, t);
    }
    // The cache takes ownership and replaces an older entry of this record. It may delete an entry
    // that costs more than the maximum right away, so the local image is returned rather than the
    // cached one. The cost is at least 1, or tiny images would count as free.
    kept_.insert(record, new KeptRow{image, card.size(), s, std::move(stamp)},
                 qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    drawn = true;
    return image;
}

void RollDelegate::_paintCard(QPainter &p, const QRect &row, int record, const RowState &s, const BrandTokens &t) const
{
    const QRectF card = cardRect(row);
    QColor border = t.line;
    if (s.selected) {
        border = t.ink;
        border.setAlphaF(0.4);
    }
    paintBox(p, card, RollMetrics::kRadius, s.selected ? t.sunken : t.surface, border);
    // A translucent layer over the fill, so it tints selected and plain cards alike.
    if (s.hovered || s.pressed) {
        QColor h = t.ink;
        h.setAlphaF(s.pressed ? 0.06 : 0.03);
        paintBox(p, card, RollMetrics::kRadius, h, Qt::transparent);
    }
    if (s.focusRing)
        paintBox(p, card.adjusted(1, 1, -1, -1), RollMetrics::kRadius - 1, Qt::transparent, t.ink, 1.5);
    // Padding plus border takes 14 px at each side: a 300 px card leaves 272 px for content.
    QRectF content = card.adjusted(RollMetrics::kPadX + 1, RollMetrics::kPadY + 1, -(RollMetrics::kPadX + 1),
                                   -(RollMetrics::kPadY + 1));
    if (s.selectionMode) {
        const QRectF box = checkRect(row);
        if (s.selected) {
            paintBox(p, box, RollMetrics::kCheckRadius, t.accent, t.accent);
            // Centres the tick: (20 - 12) / 2 leaves 4 px on each side.
            const qreal m = (RollMetrics::kCheck - RollMetrics::kCheckTick) / 2.0;
            paintIcon(p, Icon::tick, box.adjusted(m, m, -m, -m), t.onAccent);
        } else {
            paintBox(p, box, RollMetrics::kCheckRadius, Qt::transparent, t.line);
        }
        // Content now starts 14 + 20 + 12 = 46 px from the card's left edge instead of 14.
        content.setLeft(box.right() + RollMetrics::kCheckGap);
    } else if (chevron_) {
        // Shown only outside selection mode, where a click opens the row instead of toggling it.
        // It takes 15 + 10 = 25 px from the content's right end.
        const QRectF icon(content.right() - RollMetrics::kChevron, content.center().y() - RollMetrics::kChevron / 2.0,
                          RollMetrics::kChevron, RollMetrics::kChevron);
        paintIcon(p, Icon::chevronRight, icon, t.muted);
        content.setRight(icon.left() - RollMetrics::kChevronGap);
    }
    // Confines the clip, and painter state the subclass changes, to this content; the clip keeps
    // long content off the neighbouring rows.
    p.save();
    p.setClipRect(card);
    paintRecord(p, RollCell{content, t, s.hovered, s.selected, s.selectionMode}, record);
    p.restore();
}

} // namespace ilv

/*
 * Wraps items into lines and reports the height they need. Measuring and placing run through the
 * same pass, _place, which moves items only when told to, so heightForWidth and setGeometry break
 * lines alike. The layout owns its items and deletes those it still holds when it goes.
 */
#include "ui/widgets/flow_layout.h"

namespace ilv {

FlowLayout::FlowLayout(QWidget *parent, int spacing, LineAlign align) : QLayout(parent), gap_(spacing), align_(align)
{
    setContentsMargins({});
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowLayout::takeAt(int i)
{
    // Qt walks a layout by calling this until it gets null, as the destructor does; QList::takeAt
    // itself needs a valid index.
    if (i < 0 || i >= items_.size())
        return nullptr;
    return items_.takeAt(i);
}

int FlowLayout::heightForWidth(int w) const { return _place(QRect(0, 0, w, 0), false); }

QSize FlowLayout::sizeHint() const
{
    // Before the first setGeometry there is no width to wrap at, so 400 stands in.
    const int w = geometry().width() > 0 ? geometry().width() : 400;
    return {w, heightForWidth(w)};
}

QSize FlowLayout::minimumSize() const
{
    QSize s;
    // Wide enough for the widest single item, since the others can wrap below it; the height for
    // several lines comes from heightForWidth.
    for (QLayoutItem *item : items_)
        if (!item->isEmpty())
            s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &r)
{
    // The base class stores the rectangle that sizeHint later reads through geometry().
    QLayout::setGeometry(r);
    _place(r, true);
}

int FlowLayout::_place(const QRect &outer, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect r = outer.marginsRemoved(m);
    struct Placed {
        QLayoutItem *item;
        QSize size;
    };
    auto sizeOf = [&r](QLayoutItem *item) {
        QSize s = item->sizeHint();
        // The width is cut first because a wrapping item's height depends on it.
        s.setWidth(qMin(s.width(), r.width()));
        if (item->hasHeightForWidth()) {
            const int h = item->heightForWidth(s.width());
            if (h > 0)
                s.setHeight(h);
        }
        return s;
    };
    // Lines are gathered first so that items can be centred on theirs.
    QList<Placed> line;
    int y = r.y();
    int lineWidth = 0;
    int lineHeight = 0;
    bool any = false;
    // Leaves y and lineHeight alone: the caller moves on by them, and the last line's height still
    // counts in the result.
    auto flush = [&] {
        if (apply) {
            int x = r.x();
            for (const Placed &p : line) {
                const int dy = align_ == Centred ? (lineHeight - p.size.height()) / 2 : 0;
                p.item->setGeometry(QRect(QPoint(x, y + dy), p.size));
                x += p.size.width() + gap_;
            }
        }
        line.clear();
    };
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = sizeOf(item);
        // With a gap of 8 and a width of 100, items of 40, 40 and 30 reach 40, 88 and 126, so the
        // third wraps. The first item of a line never does.
        if (!line.isEmpty() && lineWidth + gap_ + s.width() > r.width()) {
            flush();
            y += lineHeight + gap_;
            lineWidth = 0;
            lineHeight = 0;
        }
        lineWidth += (line.isEmpty() ? 0 : gap_) + s.width();
        lineHeight = qMax(lineHeight, s.height());
        line.append({item, s});
        any = true;
    }
    flush();
    return (any ? y + lineHeight - r.y() : 0) + m.top() + m.bottom();
}

} // namespace ilv

#include "ui/widgets/lazy_area.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>

#include <algorithm>

namespace ilv {

namespace {

// The part of the window that the ancestors of `w` let through, in the
// coordinates of `w`: it may lie beside `w` (scrolled just out of sight), so
// what is near the screen is made before it comes in. Siblings lying over
// `w` (a sheet) do not count: what they cover is still to be shown when
// they go.
QRect seenBand(const QWidget *w)
{
    QRect r(QPoint(-QWIDGETSIZE_MAX / 2, -QWIDGETSIZE_MAX / 2), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QPoint offset;
    for (const QWidget *at = w; !at->isWindow() && at->parentWidget() && !r.isEmpty(); at = at->parentWidget()) {
        offset += at->pos();
        r &= at->parentWidget()->rect().translated(-offset);
    }
    return r;
}

// Children of an area with no more items than this are all made.
constexpr int kAllAtOnce = 200;

bool holdsFocus(const QWidget *w)
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

} // namespace

LazyArea::LazyArea(QWidget *parent) : QWidget(parent), allAtOnce_(kAllAtOnce)
{
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QSize LazyArea::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

void LazyArea::resetItems(int count, Make make)
{
    for (QWidget *c : std::as_const(made_)) {
        // A child may be inside its own click (a chip's cross).
        c->hide();
        c->deleteLater();
    }
    made_.clear();
    keepAll_ = false;
    pinned_ = -1;
    count_ = qMax(0, count);
    make_ = std::move(make);
    placesChanged();
    Q_EMIT madeChanged();
}

void LazyArea::setPinned(int index)
{
    pinned_ = index;
    if (isVisible())
        _sync();
}

QWidget *LazyArea::makeItem(int index)
{
    if (index < 0 || index >= count_)
        return nullptr;
    if (QWidget *made = made_.value(index))
        return made;
    if (!make_)
        return nullptr;
    QWidget *child = make_(index);
    child->setParent(this);
    child->setGeometry(itemRect(index, width()));
    child->show();
    made_.insert(index, child);
    Q_EMIT madeChanged();
    return child;
}

void LazyArea::shiftItems(int index, int delta)
{
    if (delta == 0)
        return;
    index = qBound(0, index, count_);
    if (delta < 0)
        delta = -qMin(-delta, count_ - index);
    QMap<int, QWidget *> moved;
    bool dropped = false;
    for (auto it = made_.cbegin(); it != made_.cend(); ++it) {
        const int i = it.key();
        if (i < index) {
            moved.insert(i, it.value());
        } else if (delta < 0 && i < index - delta) {
            // A child may be inside its own click (a row's cross).
            it.value()->hide();
            it.value()->deleteLater();
            dropped = true;
        } else {
            moved.insert(i + delta, it.value());
        }
    }
    made_ = std::move(moved);
    if (pinned_ >= index)
        pinned_ = delta < 0 && pinned_ < index - delta ? -1 : pinned_ + delta;
    count_ += delta;
    placesChanged();
    if (dropped)
        Q_EMIT madeChanged();
}

void LazyArea::addKeptItem(QWidget *child)
{
    keepAll_ = true;
    child->setParent(this);
    made_.insert(count_++, child);
    child->setGeometry(itemRect(count_ - 1, width()));
    child->show();
    updateGeometry();
}

void LazyArea::placesChanged()
{
    updateGeometry();
    _place();
    // At once, so the area never shows a frame without its children.
    if (isVisible())
        _sync();
}

void LazyArea::_place()
{
    const int w = width();
    for (auto it = made_.cbegin(); it != made_.cend(); ++it)
        it.value()->setGeometry(itemRect(it.key(), w));
}

void LazyArea::_sync()
{
    queued_ = false;
    // Hidden (a card moved from one parent to another): what is made stays
    // until the area is seen again.
    if (keepAll_ || !make_ || !isVisible())
        return;
    const QRect seen = isVisible() ? seenBand(this) : QRect();
    const int w = width();
    // Made a screen ahead either way, dropped three screens away, so a
    // scroll step finds its children made and a step back does not remake
    // them.
    const int room = qMax(seen.height(), 200);
    std::pair<int, int> make{0, 0};
    std::pair<int, int> keep{0, 0};
    if (isVisible() && count_ <= allAtOnce_) {
        // A short run is made whole: it costs little, and every child is in
        // the Tab order and the accessibility tree wherever it is.
        make = keep = {0, count_};
    } else if (!seen.isEmpty()) {
        make = itemsWithin(seen.top() - room, seen.bottom() + room, w);
        keep = itemsWithin(seen.top() - 3 * room, seen.bottom() + 3 * room, w);
    }
    bool changed = false;
    for (auto it = made_.begin(); it != made_.end();) {
        if ((it.key() >= keep.first && it.key() < keep.second) || it.key() == pinned_ || holdsFocus(it.value())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = made_.erase(it);
        changed = true;
    }
    const auto makeOne = [&](int i) {
        if (made_.contains(i))
            return;
        QWidget *child = make_(i);
        child->setParent(this);
        child->setGeometry(itemRect(i, w));
        child->show();
        made_.insert(i, child);
        changed = true;
    };
    for (int i = make.first; i < make.second && i < count_; ++i)
        makeOne(i);
    if (isVisible() && pinned_ >= 0 && pinned_ < count_)
        makeOne(pinned_);
    if (changed)
        Q_EMIT madeChanged();
}

void LazyArea::paintEvent(QPaintEvent *e)
{
    if (keepAll_ || queued_ || !make_)
        return;
    // A scroll brought in a part whose children are not made yet: they are
    // made on the next turn (not while painting).
    const auto [first, last] = itemsWithin(e->rect().top(), e->rect().bottom(), width());
    for (int i = first; i < last; ++i)
        if (!made_.contains(i)) {
            queued_ = true;
            QTimer::singleShot(0, this, &LazyArea::_sync);
            return;
        }
}

void LazyArea::resizeEvent(QResizeEvent *)
{
    _place();
    _sync();
}

void LazyArea::showEvent(QShowEvent *) { _sync(); }

// LazyFlow

LazyFlow::LazyFlow(int gap, QWidget *parent) : LazyArea(parent), gap_(gap) {}

void LazyFlow::setItems(QList<QSize> sizes, Make make)
{
    sizes_ = std::move(sizes);
    tallest_ = 0;
    for (const QSize &s : std::as_const(sizes_))
        tallest_ = qMax(tallest_, s.height());
    placedWidth_ = -1;
    resetItems(int(sizes_.size()), std::move(make));
}

void LazyFlow::_lines(int width) const
{
    if (placedWidth_ == width)
        return;
    placedWidth_ = width;
    rects_.resize(sizes_.size());
    const int w = qMax(1, width);
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < sizes_.size(); ++i) {
        const QSize s(qMin(sizes_[i].width(), w), sizes_[i].height());
        if (i > lineStart && x + gap_ + s.width() > w) {
            y += lineHeight + gap_;
            x = 0;
            lineHeight = 0;
            lineStart = i;
        }
        if (i > lineStart)
            x += gap_;
        rects_[i] = QRect(QPoint(x, y), s);
        x += s.width();
        lineHeight = qMax(lineHeight, s.height());
    }
    height_ = sizes_.isEmpty() ? 0 : y + lineHeight;
}

QRect LazyFlow::itemRect(int index, int width) const
{
    _lines(width);
    return index >= 0 && index < rects_.size() ? rects_.at(index) : QRect();
}

int LazyFlow::contentHeight(int width) const
{
    _lines(width);
    return height_;
}

std::pair<int, int> LazyFlow::itemsWithin(int top, int bottom, int width) const
{
    _lines(width);
    // Lines run down the area, so the tops of the items never decrease; an
    // item above `top - tallest` ends above `top`.
    const auto firstIt = std::lower_bound(rects_.cbegin(), rects_.cend(), top - tallest_,
                                          [](const QRect &r, int y) { return r.top() < y; });
    const auto lastIt =
        std::upper_bound(firstIt, rects_.cend(), bottom, [](int y, const QRect &r) { return y < r.top(); });
    return {int(firstIt - rects_.cbegin()), int(lastIt - rects_.cbegin())};
}

namespace {

// Holds a span of items inside a list of `size`; false when nothing is left.
bool clampSpan(int &index, int &count, int size)
{
    index = qBound(0, index, size);
    count = qMin(count, size - index);
    return count > 0;
}

} // namespace

void LazyColumn::_measure(int index, int count)
{
    for (int i = index; i < index + count; ++i)
        heights_[i] = qMax(0, height_(i, placedWidth_));
}

LazyColumn::LazyColumn(int gap, QWidget *parent) : LazyArea(parent), gap_(gap) {}

void LazyColumn::setItems(int count, Height height, Make make)
{
    height_ = std::move(height);
    placedWidth_ = -1;
    others_.clear();
    resetItems(count, std::move(make));
}

void LazyColumn::insertItems(int index, int count)
{
    index = qBound(0, index, this->count());
    if (count <= 0)
        return;
    others_.clear();
    if (placedWidth_ >= 0) {
        heights_.insert(index, count, 0);
        _measure(index, count);
        tops_.resize(heights_.size() + 1);
        _topsFrom(index);
    }
    shiftItems(index, count);
}

void LazyColumn::removeItems(int index, int count)
{
    if (!clampSpan(index, count, this->count()))
        return;
    others_.clear();
    if (placedWidth_ >= 0) {
        heights_.remove(index, count);
        tops_.resize(heights_.size() + 1);
        _topsFrom(index);
    }
    shiftItems(index, -count);
}

void LazyColumn::updateItems(int index, int count)
{
    if (!clampSpan(index, count, this->count()))
        return;
    others_.clear();
    if (placedWidth_ >= 0) {
        _measure(index, count);
        _topsFrom(index);
    }
    placesChanged();
}

void LazyColumn::_tops(int width) const
{
    if (placedWidth_ == width)
        return;
    constexpr qsizetype kOtherWidths = 2;
    const auto kept =
        std::find_if(others_.begin(), others_.end(), [width](const Places &p) { return p.width == width; });
    if (kept != others_.end()) {
        Places now{placedWidth_, std::move(heights_), std::move(tops_)};
        heights_ = std::move(kept->heights);
        tops_ = std::move(kept->tops);
        placedWidth_ = width;
        *kept = std::move(now);
        return;
    }
    if (placedWidth_ >= 0) {
        others_.prepend(Places{placedWidth_, heights_, tops_});
        if (others_.size() > kOtherWidths)
            others_.removeLast();
    }
    placedWidth_ = width;
    heights_.resize(count());
    for (int i = 0; i < count(); ++i)
        heights_[i] = qMax(0, height_(i, width));
    tops_.resize(count() + 1);
    _topsFrom(0);
}

void LazyColumn::_topsFrom(int index) const
{
    int y = index > 0 ? tops_[index - 1] + heights_[index - 1] + gap_ : 0;
    for (int i = index; i < heights_.size(); ++i) {
        tops_[i] = y;
        y += heights_[i] + gap_;
    }
    tops_[heights_.size()] = y;
}

QRect LazyColumn::itemRect(int index, int width) const
{
    _tops(width);
    if (index < 0 || index >= count())
        return {};
    return QRect(0, tops_[index], width, tops_[index + 1] - tops_[index] - gap_);
}

int LazyColumn::contentHeight(int width) const
{
    _tops(width);
    return count() > 0 ? tops_[count()] - gap_ : 0;
}

std::pair<int, int> LazyColumn::itemsWithin(int top, int bottom, int width) const
{
    _tops(width);
    // Item i ends where item i + 1 starts, less the gap.
    const auto ends = tops_.cbegin() + 1;
    const int first = int(std::upper_bound(ends, tops_.cend(), top + gap_) - ends);
    const int last = int(std::upper_bound(tops_.cbegin(), tops_.cbegin() + count(), bottom) - tops_.cbegin());
    return {first, qMax(first, last)};
}

} // namespace ilv

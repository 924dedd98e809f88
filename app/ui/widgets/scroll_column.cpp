/*
 * Builds scrolling columns and centred layouts, and scrolls a control into view from under
 * whatever floats over it. floatOver fills one list shared by the whole program, which
 * scrollIntoView consults for each scroll area it has handled. keepBarRoom and alignOverBar share
 * followBar and differ only in the sign they pass. CentredHost places its view by arithmetic in
 * resizeEvent, without a layout.
 */
#include "ui/widgets/scroll_column.h"
#include "theme/spacing.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ilv {

// `host` must not have a layout yet, since a widget keeps the first one it is given. The scroll
// area becomes a child of `host` and owns the content.
ScrollColumn makeScrollColumn(QWidget *host, int maxWidth, const QMargins &margins, bool focusable)
{
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins({});
    auto *scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
    // Ties the content to the viewport's width, which gives the stretches below a width to centre
    // the column in.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    if (!focusable)
        scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(margins);
    auto *column = new QWidget;
    column->setMaximumWidth(maxWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred: the column takes the width up to its maximum, the two
    // stretches share the rest.
    centre->addStretch(1);
    centre->addWidget(column, 100000);
    centre->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turns it on
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    return {scroll, column, layout};
}

namespace {

// Follows the vertical bar of `scroll`: the right margin of `layout` is the
// one of `margins` moved by `sign` times the bar's width while it shows.
void followBar(QScrollArea *scroll, QLayout *layout, const QMargins &margins, int sign)
{
    // Queued: the area shows or hides its bar on a later turn too, and this
    // follows it.
    QScrollBar *bar = scroll->verticalScrollBar();
    const auto apply = [scroll, bar, layout, margins, sign] {
        const Qt::ScrollBarPolicy policy = scroll->verticalScrollBarPolicy();
        // Worked out from policy and range, not isVisible(), because the bar may be shown or
        // hidden later than its range changes.
        const bool shown =
            policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
        QMargins m = margins;
        // With a right margin of 20 and a bar 14 wide, sign -1 gives 6 and sign 1 gives 34. A
        // margin of 10 with sign -1 stops at 0.
        m.setRight(std::max(0, margins.right() + sign * (shown ? bar->sizeHint().width() : 0)));
        if (layout->contentsMargins() != m)
            layout->setContentsMargins(m);
    };
    // The bar is the sender and the layout the context, so the connection ends with whichever goes
    // first and the captured pointers are not used after that.
    QObject::connect(bar, &QScrollBar::rangeChanged, layout, apply, Qt::QueuedConnection);
    apply();
}

struct Floater {
    QPointer<QWidget> w;
    int gap;
};
std::vector<Floater> &floaters()
{
    static std::vector<Floater> all;
    return all;
}

QRect globalRect(const QWidget *w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

// Moves `bar` so that `target`, shown in `view`, ends above each shown
// floater over `view` that it lies under, as far as its top stays `margin`
// inside the view.
void clearFloaters(QWidget *target, QWidget *view, QScrollBar *bar, int margin)
{
    const QRect v = globalRect(view);
    for (const Floater &f : floaters()) {
        // A control inside the floater is not covered by it, so it is left alone.
        if (!f.w || !f.w->isVisible() || f.w->window() != target->window() || f.w->isAncestorOf(target))
            continue;
        const QRect cover = globalRect(f.w).adjusted(0, -f.gap, 0, 0);
        // Measured again for each floater, since the one before may have moved the target.
        const QRect r = globalRect(target);
        if (!cover.intersects(v) || !cover.intersects(r))
            continue;
        // A target from 500 to 539 under a cover starting at 520 needs 539 - 520 + 1 = 20. The
        // second term caps the move so the target's top is not pushed past the margin.
        const int by = std::min(r.bottom() - cover.top() + 1, r.top() - v.top() - margin);
        if (by > 0)
            bar->setValue(bar->value() + by);
    }
}

} // namespace

bool scrollIntoView(QWidget *w, int margin)
{
    // Delivering the layout requests can run code that deletes `w`, so the guard is tested before
    // `w` is touched.
    const QPointer<QWidget> alive(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!alive || !w->isVisible())
        return false;
    bool scrolled = false;
    // Goes from the innermost area outwards, so each outer area measures `w` where the inner ones
    // have left it.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (!area)
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        const int before = bar->value();
        if (auto *scroll = qobject_cast<QScrollArea *>(area)) {
            if (!scroll->widget() || !scroll->widget()->isAncestorOf(w))
                continue;
            scroll->ensureWidgetVisible(w, 0, margin);
        } else {
            // A widget laid over a list's viewport (a card open in a roll):
            // the list scrolls by pixels.
            auto *list = qobject_cast<QAbstractItemView *>(area);
            if (!area->viewport()->isAncestorOf(w) ||
                (list && list->verticalScrollMode() != QAbstractItemView::ScrollPerPixel))
                continue;
            const QRect r(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
            const int height = area->viewport()->height();
            // In a view 300 high with margin 10, a top at -30 scrolls by -40, and a bottom at 319
            // scrolls by 29. A widget too tall for both margins is aligned by its top.
            if (r.top() < margin || r.height() + 2 * margin > height)
                bar->setValue(bar->value() + r.top() - margin);
            else if (r.bottom() > height - margin)
                bar->setValue(bar->value() + r.bottom() - (height - margin));
        }
        clearFloaters(w, area->viewport(), bar, margin);
        // Compares the bar's value, not the request: setValue clamps to the range, so a bar
        // already at its end counts as no move.
        scrolled = scrolled || bar->value() != before;
    }
    return scrolled;
}

void floatOver(QWidget *w, int gap)
{
    auto &all = floaters();
    // Drops entries whose widget is gone and any earlier one for `w`, so calling again replaces
    // the gap.
    std::erase_if(all, [w](const Floater &f) { return !f.w || f.w == w; });
    all.push_back({w, gap});
}

void keepBarRoom(QScrollArea *scroll, QLayout *content, const QMargins &margins)
{
    followBar(scroll, content, margins, -1);
}

void alignOverBar(QScrollArea *scroll, QLayout *row, const QMargins &margins) { followBar(scroll, row, margins, 1); }

void addCentred(QBoxLayout *column, QWidget *w, int maxWidth, bool fill)
{
    if (maxWidth > 0)
        w->setMaximumWidth(maxWidth);
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(w, fill ? 100000 : 0);
    row->addStretch(1);
    column->addLayout(row);
}

QWidget *centredState(QWidget *w, int maxWidth)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(Space::margins(Space::xxl));
    l->setSpacing(0);
    l->addStretch(1);
    addCentred(l, w, maxWidth, true);
    // Stretches of 1 and 2 split 300 free pixels into 100 above and 200 below.
    l->addStretch(2);
    return box;
}

CentredHost::CentredHost(int maxWidth, int side, int barRoom, QWidget *parent)
    : QWidget(parent), maxWidth_(maxWidth), side_(side), barRoom_(barRoom)
{
}

void CentredHost::setView(QWidget *view)
{
    view_ = view;
    view_->setParent(this);
    // Places the view at once instead of waiting for the next resize; the handler ignores its
    // event, so null will do.
    resizeEvent(nullptr);
}

void CentredHost::resizeEvent(QResizeEvent *)
{
    if (!view_)
        return;
    // At width 600 with maximum 460, side 20 and bar room 10, the column is 460, left is 70 and
    // the view is 470 wide. On a narrow host the view is cut at the right edge, so the bar room
    // shrinks first.
    const int column = qMin(maxWidth_, qMax(0, width() - 2 * side_));
    const int left = (width() - column) / 2;
    view_->setGeometry(left, 0, qMin(width() - left, column + barRoom_), height());
}

} // namespace ilv

#include "ui/widgets/scroll_column.h"
#include "theme/spacing.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

ScrollColumn makeScrollColumn(QWidget *host, int maxWidth, const QMargins &margins, bool focusable)
{
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins({});
    auto *scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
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
        const bool shown =
            policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
        QMargins m = margins;
        m.setRight(std::max(0, margins.right() + sign * (shown ? bar->sizeHint().width() : 0)));
        if (layout->contentsMargins() != m)
            layout->setContentsMargins(m);
    };
    QObject::connect(bar, &QScrollBar::rangeChanged, layout, apply, Qt::QueuedConnection);
    apply();
}

} // namespace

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
    resizeEvent(nullptr);
}

void CentredHost::resizeEvent(QResizeEvent *)
{
    if (!view_)
        return;
    const int column = qMin(maxWidth_, qMax(0, width() - 2 * side_));
    const int left = (width() - column) / 2;
    view_->setGeometry(left, 0, qMin(width() - left, column + barRoom_), height());
}

} // namespace ilv

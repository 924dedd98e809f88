#include "ui/widgets/sliced_column.h"

#include "ui/widgets/tab_order.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv {

namespace {

// Children per group, and a later slice's time and least number of
// children, so a slow machine still gets through a long list.
constexpr int kGroupSize = 40;
constexpr int kSliceMs = 12;
constexpr int kSliceMin = 8;

} // namespace

SlicedColumn::SlicedColumn(int gap, QWidget *parent) : QWidget(parent), gap_(gap), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins({});
    layout_->setSpacing(gap);
}

void SlicedColumn::setItems(int count, Make make)
{
    ++generation_;
    for (QWidget *g : std::as_const(groups_)) {
        // A child may be inside its own click.
        layout_->removeWidget(g);
        g->hide();
        g->deleteLater();
    }
    groups_.clear();
    lastStop_ = nullptr;
    paused_ = false;
    count_ = qMax(0, count);
    made_ = 0;
    make_ = std::move(make);
    _makeSome(true);
}

QList<QWidget *> SlicedColumn::madeItems() const
{
    QList<QWidget *> out;
    for (QWidget *g : groups_)
        for (int i = 0; i < g->layout()->count(); ++i)
            if (QWidget *w = g->layout()->itemAt(i)->widget())
                out << w;
    return out;
}

void SlicedColumn::_makeSome(bool first)
{
    QElapsedTimer clock;
    clock.start();
    int madeNow = 0;
    while (made_ < count_) {
        if (first ? madeNow >= kAtOnce : clock.elapsed() >= kSliceMs && madeNow >= kSliceMin)
            break;
        // A group filled before it joins the column is laid out once.
        auto *group = new QWidget;
        auto *gl = new QVBoxLayout(group);
        gl->setContentsMargins({});
        gl->setSpacing(gap_);
        for (int n = 0; n < kGroupSize && made_ < count_; ++n) {
            gl->addWidget(make_(made_));
            ++made_;
            ++madeNow;
            if (!first && clock.elapsed() >= kSliceMs && madeNow >= kSliceMin)
                break;
        }
        layout_->addWidget(group);
        groups_ << group;
        group->show();
        _chainTabs(group);
    }
    if (made_ < count_)
        _queue();
    else
        Q_EMIT completed();
}

void SlicedColumn::_queue()
{
    QTimer::singleShot(0, this, [this, generation = generation_] {
        if (generation != generation_)
            return;
        // Hidden by its owner (on its way out): waits until shown again.
        if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            paused_ = true;
            return;
        }
        _makeSome(false);
    });
}

void SlicedColumn::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (paused_) {
        paused_ = false;
        _queue();
    }
}

void SlicedColumn::_chainTabs(QWidget *group)
{
    const QList<QWidget *> stops = tabStopsByLayout(group);
    if (stops.isEmpty())
        return;
    QWidget *after = lastStop_;
    for (qsizetype g = groups_.indexOf(group) - 1; !after && g >= 0; --g)
        if (const QList<QWidget *> before = tabStopsByLayout(groups_.at(g)); !before.isEmpty())
            after = before.last();
    // With no stop before them, the stops follow the column's own place in
    // the chain (which setTabOrder finds only on a widget that takes focus).
    const Qt::FocusPolicy policy = focusPolicy();
    if (!after) {
        if (policy == Qt::NoFocus)
            setFocusPolicy(Qt::TabFocus);
        after = this;
    }
    for (QWidget *s : stops) {
        QWidget::setTabOrder(after, s);
        after = s;
    }
    setFocusPolicy(policy);
    lastStop_ = stops.last();
}

} // namespace ilv

/*
 * Hands the application's events to a list of listeners kept sorted by Order, the newest first
 * within one order. An owner's end, or stopListening, leaves its entry with a null owner, which
 * eventFilter skips until _tidy erases it. While an event is being handed round, depth_ is above
 * zero and entries_ stays as it is: new listeners wait in joining_ and removals set stale_. The
 * outermost eventFilter call then applies both.
 */
#include "ui/widgets/app_filter.h"

#include <QCoreApplication>

#include <algorithm>

namespace ilv {

namespace {
QPointer<AppFilter> g_filter;
} // namespace

AppFilter::AppFilter(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

AppFilter::~AppFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

AppFilter *AppFilter::get()
{
    if (!g_filter && qApp)
        g_filter = new AppFilter(qApp);
    return g_filter;
}

void AppFilter::listen(Order order, QObject *owner, Listener listener)
{
    if (!owner)
        return;
    // destroyed is emitted after QPointers to the object are cleared, so _tidy already finds the
    // entry's owner null. The unique connection keeps an owner with several listeners from calling
    // _tidy several times.
    connect(owner, &QObject::destroyed, this, &AppFilter::_tidy, Qt::UniqueConnection);
    Entry entry{order, owner, std::move(listener)};
    if (depth_ > 0) {
        joining_.push_back(std::move(entry));
        return;
    }
    // Before the first of its order: the newest of an order goes first.
    const auto at =
        std::find_if(entries_.begin(), entries_.end(), [order](const Entry &e) { return e.order >= order; });
    entries_.insert(at, std::move(entry));
}

void AppFilter::stopListening(const QObject *owner)
{
    for (auto *list : {&entries_, &joining_})
        for (Entry &e : *list)
            if (e.owner == owner)
                e.owner = nullptr;
    _tidy();
}

void AppFilter::takeOver(QObject *frame) { setParent(frame); }

void AppFilter::handBack(const QObject *frame)
{
    if (parent() == frame)
        setParent(qApp);
}

void AppFilter::_tidy()
{
    if (depth_ > 0) {
        stale_ = true;
        return;
    }
    stale_ = false;
    std::erase_if(entries_, [](const Entry &e) { return e.owner.isNull(); });
    // Swapped out first, then added through listen in the order they came, so the last to join
    // still ends up first of its order.
    std::vector<Entry> joining;
    joining.swap(joining_);
    for (Entry &e : joining)
        if (!e.owner.isNull())
            listen(e.order, e.owner, std::move(e.listener));
}

bool AppFilter::eventFilter(QObject *watched, QEvent *e)
{
    // Counts nested calls, as a listener may itself cause another event to be delivered.
    ++depth_;
    bool taken = false;
    // By index: a listener may make or end others while it runs.
    for (std::size_t i = 0; i < entries_.size() && !taken; ++i)
        if (!entries_[i].owner.isNull())
            taken = entries_[i].listener(watched, e);
    --depth_;
    if (depth_ == 0 && (stale_ || !joining_.empty()))
        _tidy();
    return taken;
}

} // namespace ilv

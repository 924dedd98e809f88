/*
 * Keeps the marks as a plain list of id and action pairs in the order they were set, so a lookup
 * scans the list and two equal marks are two entries.
 */
#include "state/busy_keys.h"

namespace ilv {

void BusyKeys::mark(const QString &id, const QString &action) { keys_.push_back({id, action}); }

void BusyKeys::unmark(const QString &id, const QString &action)
{
    // Drops the first equal pair only: after two marks of ("r1", "date") one unmark leaves "r1"
    // busy; a pair not held changes nothing.
    keys_.removeOne(QPair<QString, QString>(id, action));
}

void BusyKeys::replace(const QString &id, const QString &action)
{
    keys_.clear();
    keys_.push_back({id, action});
}

bool BusyKeys::isBusy(const QString &id) const
{
    for (const auto &k : keys_)
        if (k.first == id)
            return true;
    return false;
}

bool BusyKeys::isBusy(const QString &id, const QString &action) const
{
    return keys_.contains(QPair<QString, QString>(id, action));
}

QList<QString> BusyKeys::ids() const
{
    QList<QString> out;
    for (const auto &k : keys_)
        out.push_back(k.first);
    return out;
}

} // namespace ilv

#pragma once
// Busy marks of running changes. A mark names one record and one action;
// a record is busy only while a mark with exactly its identifier is set
// ("r1" is not busy while "r12" runs).

#include <QList>
#include <QPair>
#include <QString>

namespace ilv {

class BusyKeys {
public:
    // Sets the mark of `action` on `id`.
    void mark(const QString &id, const QString &action = {});
    // Clears that mark; other marks stay.
    void unmark(const QString &id, const QString &action = {});
    // Replaces every mark by this one (a screen with one busy key).
    void replace(const QString &id, const QString &action = {});
    void clear() { keys_.clear(); }

    bool isEmpty() const { return keys_.isEmpty(); }
    // Any action running on exactly this id.
    bool isBusy(const QString &id) const;
    // This action running on exactly this id.
    bool isBusy(const QString &id, const QString &action) const;

private:
    QList<QPair<QString, QString>> keys_;
};

} // namespace ilv

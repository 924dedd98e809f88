#pragma once
// Busy marks of running changes: the one way every holder and screen keeps
// them. A mark names one record and one action; a record is busy only while
// a mark with exactly its identifier is set ("r1" is not busy while "r12"
// runs). Marks are counted: two changes of the same key both mark it, and
// it stays busy until the last of them ends, so a control is busy exactly
// while its own change runs.
//
//     busy_.mark(examId, "date");    // when the change starts
//     busy_.unmark(examId, "date");  // when it ends, whatever the outcome

#include <QList>
#include <QPair>
#include <QString>

namespace ilv {

class BusyKeys {
public:
    // Sets one mark of `action` on `id`.
    void mark(const QString &id, const QString &action = {});
    // Clears one such mark; other marks stay.
    void unmark(const QString &id, const QString &action = {});
    // Replaces every mark by this one (a screen with one busy key).
    void replace(const QString &id, const QString &action = {});
    void clear() { keys_.clear(); }

    bool isEmpty() const { return keys_.isEmpty(); }
    // Any action running on exactly this id.
    bool isBusy(const QString &id) const;
    // This action running on exactly this id.
    bool isBusy(const QString &id, const QString &action) const;
    // The ids of the running marks, in the order they were set (an id
    // appears once per mark).
    QList<QString> ids() const;

private:
    QList<QPair<QString, QString>> keys_;
};

} // namespace ilv

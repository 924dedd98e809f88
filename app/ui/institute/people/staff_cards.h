#pragma once
// The three cards of the staff profile: Assign (role, type, department and
// grade chips), Professional history (three tabs with add and remove) and
// Salary details (the credits of one chosen year and the next salary due).
// Each card keeps its own view state (tab, year, open) and is filled again
// with the member's newest record at every redraw of the pager.

#include "models/staff.h"
#include "state/busy_keys.h"
#include "ui/widgets/common.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

namespace ilv {

namespace salary {

// "Jan" .. "Dec"; empty for any other month number.
QString monthName(qint64 month);
// Newest first: by year, then by month, larger first; ties keep their order.
QList<Staff::SalaryCredit> newestFirst(QList<Staff::SalaryCredit> credits);

struct Due {
    qint64 month = 0;
    qint64 year = 0;
    qint64 amount = 0;
};
// The month after the newest credit at the monthly salary; none without
// credits or without a salary above 0.
std::optional<Due> nextDue(const Staff &member);
// "Jan 2025 — ₹45,000" (the month left out when it has no name).
QString monthLine(qint64 month, qint64 year, qint64 amount);

} // namespace salary

class AssignCard : public CollapseCard {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(QString)> role;
        std::function<void(QString)> type;
        std::function<void(QStringList)> departments;
        std::function<void(QStringList)> grades;
    };

    // The twelve departments offered first, in order.
    static const QStringList &departments();
    // The fixed options, then the member's own ones not among them.
    static QStringList departmentOptions(const Staff &member);
    static QStringList gradeChoices(const QStringList &options, const Staff &member);
    // `held` without `tapped` when it holds it, else with it appended.
    static QStringList withToggled(const QStringList &held, const QString &tapped);

    explicit AssignCard(Actions actions, QWidget *parent = nullptr);
    void fill(const Staff &member, bool busy, const QStringList &gradeOptions);

private:
    QWidget *_chips(const QString &key, const QStringList &options, const QStringList &held,
                    std::function<void(QStringList)> send);

    Actions actions_;
    bool busy_ = false;
};

class HistoryCard : public CollapseCard {
    Q_OBJECT
public:
    // Sends one change; the pager stores the answered record or shows the
    // failure, then calls `done` (while it lives).
    using Send = std::function<void(QCoro::Task<Staff>, std::function<void()> done)>;

    HistoryCard(Send send, std::function<void()> redraw, QWidget *parent = nullptr);
    int tab() const { return tab_; }
    void fill(const Staff &member);
    // The entry's removal runs (its trash ignores taps meanwhile).
    bool isRemoving(int tab, const QString &entryId) const;

private:
    void _add(const QString &memberId);
    void _remove(const QString &memberId, int tab, const QString &entryId);

    Send send_;
    std::function<void()> redraw_;
    int tab_ = 0;
    BusyKeys removing_;
};

class SalaryCard : public CollapseCard {
    Q_OBJECT
public:
    explicit SalaryCard(std::function<void()> redraw, QWidget *parent = nullptr);
    std::optional<qint64> chosenYear() const { return year_; }
    void fill(const Staff &member);

private:
    std::function<void()> redraw_;
    std::optional<qint64> year_;
};

} // namespace ilv

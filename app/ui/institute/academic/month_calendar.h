#pragma once
// The month calendar that dates a timetable's week: one month, weeks from
// Monday, holidays marked, only days of the session pickable.
//
//     auto *cal = new MonthCalendar({.picked = day, .from = from, .to = to, .holidays = holidays},
//                                   [this](const QString &day) { pick(day); });

#include "models/batch_schedule.h"
#include "ui/widgets/box.h"

#include <QDate>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QGridLayout;

namespace ilv {

class TextLabel;

// "YYYY-MM-DD" read as a calendar date: three "-" parts, each a decimal
// integer; a month or day out of range carries over as calendar arithmetic
// counts (2025-02-30 is 2 March 2025). None for any other text.
std::optional<QDate> parseDayText(const QString &text);
// The year with at least four digits, month and day with two: "2025-03-07".
QString formatDayText(const QDate &date);

// The month calendar of the grid: one month, weeks from Monday, holidays
// marked, only days of the session pickable.
class MonthCalendar : public Box {
    Q_OBJECT
public:
    struct Input {
        QString picked;
        QString from; // session start; empty: no bound
        QString to;   // session end; empty: no bound
        QMap<QString, Holiday> holidays;
    };

    MonthCalendar(const Input &input, std::function<void(const QString &)> onPick, QWidget *parent = nullptr);
    // Redraws the days; the month on show stays.
    void setInput(const Input &input);
    // The first day of the month on show.
    QDate view() const { return view_; }
    void step(int months);
    // The calendar's controls in the Tab order: the paging buttons, then
    // the days.
    QList<QWidget *> tabOrder() const;
    // Whether `day` may be picked with this input.
    static bool inSession(const Input &input, const QString &day);

protected:
    // On a day or a paging button, arrows move between days (paging at the
    // month's ends) and PgUp and PgDn page the month; Enter picks a day.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _redraw();
    // Focuses `day`, or the nearest pickable day of its month (searching
    // `dir` first), or else the paging button of that direction.
    void _focusDay(const QDate &day, int dir);

    Input input_;
    std::function<void(const QString &)> onPick_;
    QDate view_;
    TextLabel *title_;
    QGridLayout *cells_;
    QAbstractButton *back_;
    QAbstractButton *next_;
    QList<QAbstractButton *> days_; // the month's cells, day 1 first
};

} // namespace ilv

#pragma once
// The generated week of one section, day by day and period by period, with
// a month calendar to date the week and open a period's class diary.
//
//     auto *grid = new TimetableGrid;
//     grid->setInput({.year = y, .grade = g, .section = "A", .from = tt.from, .to = tt.to,
//                     .timetable = tt.forSection("A"), .holidays = dates});
//
// New input keeps the picked date, the calendar's open state and its month:
// a screen that wants a fresh grid makes a new one.

#include "models/batch_schedule.h"
#include "ui/institute/academic/month_calendar.h"
#include "ui/widgets/box.h"
#include "ui/widgets/controls.h"

#include <QDate>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace ilv {

class IlvIcon;
class Tag;
class TextLabel;

class TimetableGrid : public Box {
    Q_OBJECT
public:
    struct Input {
        QString year;
        QString grade;
        QString section;
        QString from; // session start, may be empty
        QString to;   // session end, may be empty
        std::optional<SectionTimetable> timetable;
        QMap<QString, Holiday> holidays;
    };

    explicit TimetableGrid(QWidget *parent = nullptr);
    void setInput(const Input &input);
    const Input &input() const { return input_; }

    QString pickedDate() const { return picked_; }
    void setPickedDate(const QString &date);
    bool isCalendarOpen() const { return calendar_ != nullptr; }
    MonthCalendar *calendar() const { return calendar_; }
    QString subtitle() const;

    // The weekdays that get a block: those with at least one slot, Monday
    // to Saturday, then Sunday.
    static QList<qint64> weekdaysOf(const SectionTimetable &t);
    // Every period number of that weekday's days, ascending.
    static QList<qint64> periodsOf(const SectionTimetable &t, qint64 weekday);
    // The date of `weekday` in the Monday-to-Sunday week of `date`; empty
    // when `date` does not read.
    static QString dateForWeekday(const QString &date, qint64 weekday);
    // The first three characters of the trimmed subject; "—" for none.
    static QString abbreviation(const QString &subject);
    // The text before the first run of white space.
    static QString firstWord(const QString &teacher);

private:
    bool _hasDays() const;
    void _toggleCalendar();
    void _redraw();
    void _openDiary(qint64 period, const QString &date);
    MonthCalendar::Input _calendarInput() const;

    Input input_;
    QString picked_;
    TextLabel *subtitle_;
    Tappable *calendarButton_;
    QWidget *pickedRow_;
    QWidget *clear_;
    Tag *pickedTag_;
    QVBoxLayout *calendarSlot_;
    MonthCalendar *calendar_ = nullptr;
    QVBoxLayout *body_;
};

} // namespace ilv

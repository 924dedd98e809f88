#pragma once
// The head of a month grid, shared by the date picker and the screens'
// calendars: the paging buttons either side of the month's title (with what
// stands beside the title, the picker's year), and the weekday initials.
//
//     const MonthHead head = MonthHead::make(year);
//     column->addLayout(head.layout);
//     connect(head.back, &QAbstractButton::clicked, this, [this] { step(-1); });
//     ...
//     MonthHead::addWeekdays(cells); // row 0 of the days' grid

#include <QString>

class QAbstractButton;
class QGridLayout;
class QHBoxLayout;
class QWidget;

namespace ilv {

class TextLabel;

struct MonthHead {
    QHBoxLayout *layout;
    // "Previous month" and "Next month".
    QAbstractButton *back;
    QAbstractButton *next;
    // Set to the month on show.
    TextLabel *title;

    // A new head; `beside` (may be none) stands after the title.
    static MonthHead make(QWidget *beside = nullptr);
    // Fills row 0 of a month's grid with the weekday initials, Monday first.
    static void addWeekdays(QGridLayout *cells);
};

} // namespace ilv

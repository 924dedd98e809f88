#pragma once
// The kit's date picker: one month at a time, weeks from Monday, drawn from
// the tokens like every other element (no weekend or today colours). Days
// outside the allowed range are shown faded and can be neither picked nor
// focused; paging stops at the range's months, and the year opens a pick
// sheet of the range's years. The selected day is filled; the arrows move
// it by day and week (paging at the month's ends), PgUp and PgDn by month,
// with Shift by year, always inside the range; Enter, Space or a click on a
// day picks it. The month is one Tab stop, the selected day.
//
//     auto *picker = new DatePicker(today, first, last);
//     connect(picker, &DatePicker::picked, this, [](QDate day) { ... });
//
//     // A sheet under a title that answers the picked day:
//     showSheet<QDate>(this, datePickerSheet("Pick a day", today, first, last), [](std::optional<QDate> d) {});

#include <QDate>
#include <QList>
#include <QRectF>
#include <QWidget>

class QAbstractButton;
class QGridLayout;
class QPainter;

namespace ilv {

class TextLabel;

// How one day of a month grid looks.
struct DayLook {
    // Filled with `accent`.
    bool selected = false;
    // Outlined on `surface` with a dot under the number (a holiday).
    bool marked = false;
    // Faded when not.
    bool available = true;
    // On `sunken` while pointed at (when available).
    bool hovered = false;
};

// Paints `cell` as the day `day` of a month grid: its number in monospace
// and the look. Answers the day's box, where the cell's focus ring goes.
QRectF paintDayCell(QPainter &p, const QWidget &cell, int day, const DayLook &look);

class DatePicker : public QWidget {
    Q_OBJECT
public:
    // Bounds given the wrong way round are swapped; `selected` is held
    // inside them.
    DatePicker(QDate selected, QDate first, QDate last, QWidget *parent = nullptr);

    QDate first() const { return first_; }
    QDate last() const { return last_; }
    QDate selected() const { return selected_; }
    // Selects `day` (held inside the range) and shows its month.
    void setSelected(QDate day);
    // The first day of the month on show.
    QDate month() const { return month_; }
    // Pages by `months`, held inside the range's months.
    void step(int months);
    // The cell of `day` while its month is on show, else null.
    QAbstractButton *dayButton(QDate day) const;

Q_SIGNALS:
    void picked(QDate day);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _show(QDate month);
    void _pickYear();
    void _moveTo(QDate day);

    QDate first_;
    QDate last_;
    QDate selected_;
    QDate month_;
    QAbstractButton *back_;
    QAbstractButton *next_;
    TextLabel *title_;
    QAbstractButton *year_;
    QGridLayout *cells_;
    QList<QAbstractButton *> days_; // the month's cells, day 1 first
};

// The content of a sheet or dialog: the help text `title` (none when empty)
// over the picker. A picked day answers at once (a QDate); dismissing
// answers none. Every date picker of the screens is this one.
QWidget *datePickerSheet(const QString &title, QDate selected, QDate first, QDate last);

} // namespace ilv

/*
 * Shows one month of days and lets the user pick one within a range. _show() builds the cells of a
 * month, while _moveTo() moves the selection and calls _show() only when the month changes. Keys
 * on the cells and paging buttons come in through eventFilter(), and a chosen year ends in
 * _moveTo() too. Only a click on a day emits picked(); moving by key or year does not. selected_
 * stays within first_ and last_, and month_ is the first day of the month on show.
 */
#include "ui/widgets/date_picker.h"

#include "core/async.h"
#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/month_head.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

namespace {

QString longDay(const QDate &d) { return QLocale(QLocale::English).toString(d, QStringLiteral("d MMMM yyyy")); }

QString monthName(const QDate &d) { return QLocale(QLocale::English).toString(d, QStringLiteral("MMMM")); }

// The first day stands for the whole month, so months compare as plain dates. An invalid date
// gives an invalid result.
QDate monthOf(const QDate &d) { return QDate(d.year(), d.month(), 1); }

// One day: its number in monospace; filled with `accent` when selected,
// faded when out of range.
class DayButton : public Tappable {
public:
    DayButton(const QDate &day, bool selected, bool allowed) : day_(day), selected_(selected)
    {
        setObjectName(QStringLiteral("PickerDay"));
        // The full date names the button; paintEvent() draws just the day's number.
        setText(longDay(day));
        setCheckable(true);
        setChecked(selected);
        setEnabled(allowed);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QDate day() const { return day_; }
    void setSelected(bool on)
    {
        selected_ = on;
        setChecked(on);
        update();
    }
    QSize sizeHint() const override { return {36, 34}; }
    QSize minimumSizeHint() const override { return {28, 34}; }

protected:
    // Selection follows the picker, not the click.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QRectF box = paintDayCell(
            p, *this, day_.day(), {.selected = selected_, .available = isEnabled(), .hovered = hovered() || isDown()});
        paintFocusRing(p, box, Radius::control);
    }

private:
    QDate day_;
    bool selected_;
};

// The year beside the month's name: opens the range's years.
class YearButton : public Tappable {
public:
    YearButton()
    {
        setObjectName(QStringLiteral("PickerYear"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setYear(int year)
    {
        setText(QString::number(year));
        setAccessibleName(QStringLiteral("Year ") + QString::number(year));
        // The size is fixed to the hint, which depends on the text, so the layout has to ask
        // again.
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(style().font());
        // The fixed part is 12 + 12 + 4 = 28, so a text 40.3 px wide gives 41 + 28 = 69. The
        // chevron's room is kept even when it is not drawn.
        return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * kPadX + kChevron + kGap, 28};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        if ((hovered() || isDown()) && isEnabled())
            paintBox(p, QRectF(rect()), Radius::control, b.sunken, Qt::transparent, 0);
        p.setFont(style().font());
        p.setPen(b.ink);
        const QRectF text(kPadX, 0, width() - 2 * kPadX - kChevron - kGap, height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, this->text());
        // The button is disabled when the range lies in a single year, and then shows no chevron.
        if (isEnabled())
            paintIcon(p, Icon::chevronDown,
                      QRectF(width() - kPadX - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron), b.muted);
        paintFocusRing(p, QRectF(rect()), Radius::control);
    }

private:
    static constexpr int kPadX = 6;
    static constexpr int kChevron = 12;
    static constexpr int kGap = 4;
    // Hides QWidget::style() within this class.
    static TextStyle style() { return T::title(ColorRole::ink).withSize(TextSize::cardTitle); }
};

} // namespace

// The looks exclude each other in the order selected, marked, hovered. Returns the box it painted
// in, so the caller can put the focus ring around the same area.
QRectF paintDayCell(QPainter &p, const QWidget &cell, int day, const DayLook &look)
{
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(&cell);
    const QRectF box = QRectF(cell.rect()).adjusted(2, 2, -2, -2);
    const bool dotted = look.marked && !look.selected;
    QColor number = b.ink;
    if (look.selected) {
        paintBox(p, box, Radius::control, b.accent, b.accent);
        number = b.onAccent;
    } else if (look.marked) {
        paintBox(p, box, Radius::control, b.surface, b.ink);
    } else if (look.hovered && look.available) {
        paintBox(p, box, Radius::control, b.sunken, Qt::transparent, 0);
    }
    // A selected day keeps its full colour even when it is out of range, so it stays readable on
    // the accent.
    if (!look.selected && !look.available) {
        number = b.muted;
        number.setAlphaF(0.4f);
    }
    p.setFont(T::mono(ColorRole::ink, TextSize::small, 600).font());
    p.setPen(number);
    // Ending the box 5 px higher lifts the centred number by 2.5 px, to make room for the dot.
    p.drawText(box.adjusted(0, 0, 0, dotted ? -5 : 0), Qt::AlignCenter, QString::number(day));
    if (dotted) {
        QColor dot = b.ink;
        if (!look.available)
            dot.setAlphaF(0.4f);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        // In a cell 34 px high the box ends at 32, so the dot is centred at 26 and spans 24 to 28.
        p.drawEllipse(QPointF(box.center().x(), box.bottom() - 6), 2, 2);
    }
    return box;
}

DatePicker::DatePicker(QDate selected, QDate first, QDate last, QWidget *parent)
    : QWidget(parent), first_(first), last_(last)
{
    setObjectName(QStringLiteral("DatePicker"));
    setAccessibleName(QStringLiteral("Calendar"));
    // An invalid bound means that the caller sets no limit on that side.
    if (!first_.isValid())
        first_ = QDate(1900, 1, 1);
    if (!last_.isValid())
        last_ = QDate(2100, 12, 31);
    // Comes after the defaults, since one of them may land on the wrong side of the other bound.
    // qBound() needs the two in order, here and later.
    if (last_ < first_)
        std::swap(first_, last_);
    selected_ = qBound(first_, selected.isValid() ? selected : first_, last_);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::s);
    year_ = new YearButton;
    const MonthHead head = MonthHead::make(year_);
    back_ = head.back;
    next_ = head.next;
    // Lets the arrow and page keys work from the paging buttons as well.
    back_->installEventFilter(this);
    next_->installEventFilter(this);
    title_ = head.title;
    title_->setObjectName(QStringLiteral("PickerMonth"));
    l->addLayout(head.layout);
    connect(back_, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });
    connect(year_, &QAbstractButton::clicked, this, &DatePicker::_pickYear);

    auto *grid = new QWidget;
    cells_ = new QGridLayout(grid);
    cells_->setContentsMargins({});
    cells_->setSpacing(Space::hair);
    for (int c = 0; c < 7; ++c)
        cells_->setColumnStretch(c, 1);
    // The weekday names take row 0, so the days start in row 1.
    MonthHead::addWeekdays(cells_);
    // Six rows of weeks, so paging never changes the picker's height.
    for (int r = 1; r <= 6; ++r)
        cells_->setRowMinimumHeight(r, DayButton(QDate(2000, 1, 1), false, true).sizeHint().height());
    l->addWidget(grid);
    // Must come last: it uses the title, the buttons and the grid made above.
    _show(monthOf(selected_));
}

// Ignores an invalid day and moves one outside the range to the nearest bound. Does not emit
// picked().
void DatePicker::setSelected(QDate day)
{
    if (!day.isValid())
        return;
    selected_ = qBound(first_, day, last_);
    _show(monthOf(selected_));
}

// Pages without touching the selection. If the range ends in May, twelve months on from March
// stops at May; at the end itself nothing is rebuilt.
void DatePicker::step(int months)
{
    const QDate to = qBound(monthOf(first_), month_.addMonths(months), monthOf(last_));
    if (to != month_)
        _show(to);
}

// Null when the day is invalid or its month is not on show. Day 1 sits at index 0 of days_.
QAbstractButton *DatePicker::dayButton(QDate day) const
{
    if (monthOf(day) != month_)
        return nullptr;
    return days_.value(day.day() - 1);
}

void DatePicker::_show(QDate month)
{
    // Asked before anything changes, because deleting a focused cell would lose the answer.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    month_ = month;
    title_->setText(monthName(month_));
    static_cast<YearButton *>(year_)->setYear(month_.year());
    year_->setEnabled(first_.year() != last_.year());
    back_->setEnabled(month_ > monthOf(first_));
    next_->setEnabled(month_ < monthOf(last_));
    // The new cells take the focus before the old ones go.
    const QList<QAbstractButton *> old = std::exchange(days_, {});
    // A 31-day month that starts on a Sunday has lead 6, so its last slot is 36, in row 6. That is
    // the most a month can need.
    const int lead = month_.dayOfWeek() - 1; // Monday 0 .. Sunday 6
    const int count = month_.daysInMonth();
    QAbstractButton *stop = nullptr;
    for (int i = 0; i < count; ++i) {
        const QDate d = month_.addDays(i);
        auto *cell = new DayButton(d, d == selected_, first_ <= d && d <= last_);
        connect(cell, &QAbstractButton::clicked, this, [this, d] {
            selected_ = d;
            Q_EMIT picked(d);
        });
        // If the 1st is a Thursday, lead is 3 and the 5th gets slot 7: row 2, column 0, a Monday.
        const int slot = lead + i;
        cells_->addWidget(cell, 1 + slot / 7, slot % 7);
        // Out of the Tab order for now; the one stop gets StrongFocus below.
        cell->setFocusPolicy(Qt::ClickFocus);
        cell->installEventFilter(this);
        days_ << cell;
        // The first enabled day is kept until the selected one, if it is in this month, replaces
        // it.
        if (cell->isEnabled() && (d == selected_ || !stop))
            stop = cell;
    }
    // One Tab stop: the selected day, else the first that may be picked.
    // New cells join the focus chain at the window's end: after the paging
    // buttons, in order.
    QWidget *prev = next_;
    for (QAbstractButton *c : std::as_const(days_)) {
        QWidget::setTabOrder(prev, c);
        prev = c;
    }
    QWidget *target = stop;
    if (stop)
        stop->setFocusPolicy(Qt::StrongFocus);
    else
        target = next_->isEnabled() ? next_ : back_;
    // Focus given to the picker as a whole goes to this stop.
    setFocusProxy(target);
    if (hadFocus)
        target->setFocus(Qt::ShortcutFocusReason);
    // Deletes at once, so this method must not run while an old cell is still handling a key;
    // eventFilter() queues the call for that reason.
    qDeleteAll(old);
}

// Moves the selection to the day, or to the nearest bound, and takes the focus there whether or
// not the picker had it.
void DatePicker::_moveTo(QDate day)
{
    const QDate before = selected_;
    selected_ = qBound(first_, day, last_);
    if (monthOf(selected_) != month_) {
        _show(monthOf(selected_));
    } else {
        // Within the month on show the cells stay: the selection and the
        // one Tab stop move.
        for (QAbstractButton *c : std::as_const(days_)) {
            // days_ holds nothing but the cells made in _show(), so the cast holds.
            auto *cell = static_cast<DayButton *>(c);
            cell->setSelected(cell->day() == selected_);
            if (cell->day() == before && before != selected_)
                cell->setFocusPolicy(Qt::ClickFocus);
        }
    }
    // Both branches leave the selected month on show, so its cell is found here.
    if (QAbstractButton *cell = dayButton(selected_)) {
        cell->setFocusPolicy(Qt::StrongFocus);
        setFocusProxy(cell);
        cell->setFocus(Qt::ShortcutFocusReason);
    }
}

void DatePicker::_pickYear()
{
    QStringList years;
    // One entry for each year, both ends included: the default range gives 201.
    for (int y = first_.year(); y <= last_.year(); ++y)
        years << QString::number(y);
    within(this).run(pickSheet(this, {}, years, QStringLiteral("Year"), QString::number(month_.year())),
                     [this](Outcome<std::optional<QString>> r) {
                         // A failed or dismissed sheet leaves the selection as it was.
                         if (!r.ok() || !r.value())
                             return;
                         const int year = r.value()->toInt();
                         // The day is cut to the month's length: 29 February 2024 moved to 2023
                         // becomes the 28th. _moveTo() then brings the result into the range.
                         const QDate day(year, selected_.month(),
                                         std::min(selected_.day(), QDate(year, selected_.month(), 1).daysInMonth()));
                         _moveTo(day);
                     });
}

// Handles the arrow and page keys and swallows them. Other keys go on to the button, so Enter,
// Space and Tab keep their usual work.
bool DatePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    int days = 0, months = 0;
    switch (k->key()) {
    case Qt::Key_Left: days = -1; break;
    case Qt::Key_Right: days = 1; break;
    case Qt::Key_Up: days = -7; break;
    case Qt::Key_Down: days = 7; break;
    case Qt::Key_PageUp: months = shift ? -12 : -1; break;
    case Qt::Key_PageDown: months = shift ? 12 : 1; break;
    default: return QWidget::eventFilter(watched, event);
    }
    // From a paging button the month pages; from a day the selection moves.
    const bool fromDay = days_.contains(qobject_cast<QAbstractButton *>(watched));
    // An invalid date marks a key from a paging button. addMonths() shortens the day where needed,
    // so 31 January plus one month is the last of February.
    const QDate to = !fromDay ? QDate() : months ? selected_.addMonths(months) : selected_.addDays(days);
    // Compares after bounding: if the range ends on 20 May, Down from the 18th aims at the 25th
    // but stops at the 20th, still in this month. No cell is replaced then, so it can run at once.
    if (to.isValid() && monthOf(qBound(first_, to, last_)) == month_) {
        _moveTo(to);
        return true;
    }
    // Later: paging replaces the cell this key came through.
    QMetaObject::invokeMethod(
        this,
        [this, to, months, days] {
            if (to.isValid()) {
                _moveTo(to);
                return;
            }
            // From a paging button an arrow counts by its sign alone: Down means one month on, not
            // seven.
            step(months ? months : (days < 0 ? -1 : 1));
        },
        Qt::QueuedConnection);
    return true;
}

// Wraps a picker as the content of an overlay. The widget is returned without a parent, so the
// caller has to place it.
QWidget *datePickerSheet(const QString &title, QDate selected, QDate first, QDate last)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("DatePickerSheet"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(Space::l, Space::ml, Space::l, Space::m);
    l->setSpacing(Space::sm);
    if (!title.isEmpty()) {
        // The help text as the caller wrote it.
        auto *help = new TextLabel(title, T::title(ColorRole::ink));
        help->setObjectName(QStringLiteral("DatePickerHelp"));
        help->setMaxLines(2);
        l->addWidget(help);
    }
    auto *picker = new DatePicker(selected, first, last);
    if (!title.isEmpty())
        picker->setAccessibleName(title);
    l->addWidget(picker);
    // The first click on a day answers the overlay with that date; there is no separate confirm
    // step.
    QObject::connect(picker, &DatePicker::picked, picker, [picker](QDate d) { answerOverlay(picker, d); });
    // The picker passes focus on in turn, so the sheet's focus lands on the current day cell, even
    // after paging has replaced the cells.
    box->setFocusProxy(picker);
    return box;
}

} // namespace ilv

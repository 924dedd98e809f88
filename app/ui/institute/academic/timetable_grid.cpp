/*
 * Shows one section's week as a column of day blocks holding period cells, with a calendar to put
 * dates on that week. The setters and the calendar button only store state; _redraw then rebuilds
 * the blocks from input_ and picked_, refreshes the header and calendar, and chains the Tab order
 * again. A tapped cell carries its period and its block's date to _openDiary, which asks for a
 * date or opens the diary sheet. The static helpers order weekdays and periods and shorten text,
 * and keep no state.
 */
#include "ui/institute/academic/timetable_grid.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/layout_clear.h"

#include "core/clock.h"
#include "models/batch_text.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/academic/diary_sheet.h"
#include "ui/institute/academic/month_calendar.h"
#include "ui/widgets/box.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_toggle.h"
#include "ui/widgets/common.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/text_functions.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

namespace {

// The height has to hold the three text lines of paintEvent: after an inset of 6 the last line
// runs from 32 to 45, so it ends at 51 of 58, just above the lower inset.
constexpr int kCellWidth = 62;
constexpr int kCellHeight = 58;

// Indexed by weekday number, where 0 is Sunday.
const char *const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// A number outside 0 to 6 still gets a readable name rather than an index past the table: 9 gives
// "Day 9".
QString dayName(qint64 weekday)
{
    if (weekday >= 0 && weekday <= 6)
        return QString::fromLatin1(kDayNames[weekday]);
    return QStringLiteral("Day %1").arg(weekday);
}

// One period: the period label, the subject's abbreviation and the
// teacher's first word.
class PeriodCell : public Tappable {
public:
    PeriodCell(qint64 period, const QString &subject, const QString &teacher, QWidget *parent = nullptr)
        : Tappable(parent), period_(period), subject_(subject), teacher_(TimetableGrid::firstWord(teacher))
    {
        setObjectName(QStringLiteral("PeriodCell"));
        // Not what is painted: paintEvent uses text_(). This copy is what dayBlock reads back
        // through text() for the spoken name, so the two must stay alike.
        setText(QStringLiteral("P%1").arg(period));
        setAccessibleDescription(subject.trimmed().isEmpty() ? QStringLiteral("Free") : subject.trimmed());
        a11y::setRole(this, QAccessible::Cell);
        setFixedSize(kCellWidth, kCellHeight);
    }
    QString abbreviation() const { return TimetableGrid::abbreviation(subject_); }
    QString teacher() const { return teacher_; }

protected:
    // Everything is painted by hand at fixed offsets from the inner box, so a taller text style
    // needs new offsets and a larger kCellHeight. A cell with a subject is filled in the accent
    // colour; a free one is an outlined box with muted text.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        const bool filled = !subject_.isEmpty();
        const QRectF box = QRectF(rect());
        if (filled)
            paintBox(p, box, 7, b.accent, b.accent);
        else
            paintBox(p, box, 7, b.surface, b.line);
        const ColorRole text = filled ? ColorRole::onAccent : ColorRole::muted;
        const QRectF inner = box.adjusted(7, 6, -6, -6);
        paintTextLine(p, QRectF(inner.left(), inner.top(), inner.width(), 13), text_(),
                      T::label(text, TextSize::caption), b);
        paintTextLine(p, QRectF(inner.left(), inner.top() + 15, inner.width(), 17), abbreviation(),
                      T::title(text).withSize(TextSize::body), b);
        if (!teacher_.isEmpty())
            paintTextLine(p, QRectF(inner.left(), inner.top() + 32, inner.width(), 13), teacher_,
                          T::small(text).withSize(TextSize::caps), b);
        paintFocusRing(p, box, 7);
    }

private:
    QString text_() const { return QStringLiteral("P%1").arg(period_); }
    qint64 period_;
    QString subject_;
    QString teacher_;
};

// The calendar button of the header: `ink` while the calendar is open.
const IconToggleStyle kCalendarToggle{};

// One weekday of the week, in a sunken box.
QWidget *dayBlock(qint64 weekday, const SectionTimetable &t, const QString &date,
                  const std::function<void(qint64, const QString &)> &onTap)
{
    // The block is the table row and its period cells are the row's cells for a screen reader, so
    // cells must stay inside it.
    auto *block = new Box(ColorRole::sunken);
    block->setObjectName(QStringLiteral("DayBlock"));
    block->setAccessibleName(dayName(weekday));
    a11y::setContainerRole(block, QAccessible::Row);
    auto *l = new QVBoxLayout(block);
    l->setContentsMargins(12, 9, 12, 12);
    l->setSpacing(Space::s);
    const QList<qint64> periods = TimetableGrid::periodsOf(t, weekday);
    auto *head = new QHBoxLayout;
    head->setSpacing(Space::s);
    head->addWidget(new TextLabel(dayName(weekday), T::label(ColorRole::ink)));
    head->addStretch();
    // The date is empty while none is picked, or when the picked text does not read as a date; the
    // header then shows only the day and the period count.
    if (!date.isEmpty()) {
        auto *d = new TextLabel(shortDay(date), T::mono(ColorRole::muted, TextSize::meta));
        d->setObjectName(QStringLiteral("BlockDate"));
        head->addWidget(d);
    }
    head->addWidget(new TextLabel(plural(periods.size(), QStringLiteral("period")), T::small(ColorRole::muted)));
    l->addLayout(head);
    l->addWidget(new Rule(ColorRole::line));
    auto *cells = new QWidget;
    auto *wrap = new FlowLayout(cells, 6);
    for (qint64 p : periods) {
        auto *cell = new PeriodCell(p, t.subjectAt(weekday, p), t.teacherAt(weekday, p));
        cell->setAccessibleName(dayName(weekday) + QStringLiteral(", ") + cell->text());
        // The lambda copies onTap, since the reference passed in is gone by the time anyone taps.
        // The empty date of an undated week is passed on as it is, and _openDiary deals with it.
        QObject::connect(cell, &QAbstractButton::clicked, cell, [onTap, p, date] { onTap(p, date); });
        wrap->addWidget(cell);
    }
    l->addWidget(cells);
    return block;
}

} // namespace

// TimetableGrid

QList<qint64> TimetableGrid::weekdaysOf(const SectionTimetable &t)
{
    // Several day entries with the same weekday share one block, and an entry without slots adds
    // none.
    QList<qint64> out;
    for (const TtDay &d : t.days)
        if (!d.slotList.isEmpty() && !out.contains(d.weekday))
            out << d.weekday;
    // Sunday is stored as 0 but closes the week, so it sorts as 7: 0, 3, 1 becomes 1, 3, 0.
    std::sort(out.begin(), out.end(), [](qint64 a, qint64 b) { return (a == 0 ? 7 : a) < (b == 0 ? 7 : b); });
    return out;
}

QList<qint64> TimetableGrid::periodsOf(const SectionTimetable &t, qint64 weekday)
{
    // Gathers from each entry of that weekday, since the weekday may be listed more than once:
    // periods 3, 1 in one and 1, 2 in another give 1, 2, 3.
    QList<qint64> out;
    for (const TtDay &d : t.days)
        if (d.weekday == weekday)
            for (const TtSlot &s : d.slotList)
                if (!out.contains(s.period))
                    out << s.period;
    std::sort(out.begin(), out.end());
    return out;
}

QString TimetableGrid::dateForWeekday(const QString &date, qint64 weekday)
{
    const std::optional<QDate> d = parseDayText(date);
    if (!d)
        return {};
    // Qt counts Monday as 1 and Sunday as 7, unlike the timetable's 0 for Sunday. For 2025-03-07,
    // a Friday, four days are taken off to reach 2025-03-03; weekday 3 then gives 2025-03-05, and
    // weekday 0 goes six days forward to 2025-03-09.
    const QDate monday = d->addDays(-(d->dayOfWeek() - 1));
    const qint64 forward = weekday == 0 ? 6 : weekday - 1;
    return formatDayText(monday.addDays(forward));
}

QString TimetableGrid::abbreviation(const QString &subject)
{
    const QString s = subject.trimmed();
    if (s.isEmpty())
        return QStringLiteral("\u2014");
    // Whole characters, never half of a surrogate pair.
    qsizetype end = 0;
    // Each turn takes one character, two units wide when it is a pair. The test on end + 1 keeps a
    // lone high surrogate at the very end from pushing the count past the string. A shorter
    // subject comes back whole.
    for (int n = 0; n < 3 && end < s.size(); ++n)
        end += s.at(end).isHighSurrogate() && end + 1 < s.size() ? 2 : 1;
    return s.left(end);
}

QString TimetableGrid::firstWord(const QString &teacher)
{
    static const QRegularExpression space(QStringLiteral("\\s"));
    const qsizetype at = teacher.indexOf(space);
    return at < 0 ? teacher : teacher.left(at);
}

// Builds the parts that last as long as the grid. Only calendarSlot_ and body_ get new contents
// later, the first from _toggleCalendar and the second from _redraw.
TimetableGrid::TimetableGrid(QWidget *parent) : Box(ColorRole::surface, Radius::panel, ColorRole::line, parent)
{
    setObjectName(QStringLiteral("TimetableGrid"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(Space::margins(Space::ml));
    l->setSpacing(Space::sm);

    auto *head = new QHBoxLayout;
    head->setSpacing(Space::sm);
    auto *badge = new Box(ColorRole::accent);
    badge->setFixedSize(28, 28);
    auto *bl = new QVBoxLayout(badge);
    bl->setContentsMargins(Space::margins(Space::xs));
    bl->addWidget(new IlvIcon(Icon::grid, 16, ColorRole::onAccent));
    head->addWidget(badge, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Space::hair);
    titles->addWidget(new TextLabel(QStringLiteral("Timetable"), T::title(ColorRole::ink).withSize(TextSize::section)));
    subtitle_ = new TextLabel({}, T::small(ColorRole::muted));
    subtitle_->setObjectName(QStringLiteral("TimetableSubtitle"));
    subtitle_->setMaxLines(2);
    titles->addWidget(subtitle_);
    head->addLayout(titles, 1);
    calendarButton_ = new IconToggle(Icon::calendar, QStringLiteral("Calendar"), kCalendarToggle);
    calendarButton_->setObjectName(QStringLiteral("CalendarToggle"));
    connect(calendarButton_, &QAbstractButton::clicked, this, [this] { _toggleCalendar(); });
    head->addWidget(calendarButton_, 0, Qt::AlignTop);
    l->addLayout(head);

    pickedRow_ = new QWidget;
    auto *pl = new QHBoxLayout(pickedRow_);
    pl->setContentsMargins({});
    pl->setSpacing(Space::s);
    pickedTag_ = new Tag({}, TagTone::solid);
    pl->addWidget(pickedTag_);
    auto *clear = new Button(QStringLiteral("clear"), Button::Text);
    connect(clear, &QAbstractButton::clicked, this, [this] { setPickedDate({}); });
    pl->addWidget(clear);
    // Kept as the fixed starting point from which _redraw chains the Tab order.
    clear_ = clear;
    pl->addStretch();
    l->addWidget(pickedRow_);

    // An empty layout that holds the calendar's place between the picked date and the table until
    // it is opened.
    calendarSlot_ = new QVBoxLayout;
    calendarSlot_->setContentsMargins({});
    l->addLayout(calendarSlot_);
    l->addWidget(new Rule(ColorRole::line));
    // Heard as a table: a row for each day, a cell for each period.
    auto *table = new RoleBox(QAccessible::Table);
    table->setAccessibleName(QStringLiteral("Timetable"));
    body_ = new QVBoxLayout(table);
    body_->setContentsMargins({});
    body_->setSpacing(Space::s);
    l->addWidget(table);
    // Must come last: it uses the labels, buttons and layouts made above.
    _redraw();
}

void TimetableGrid::setInput(const Input &input)
{
    input_ = input;
    _redraw();
}

// An empty string clears the date: the week goes back to undated blocks and the picked row hides.
void TimetableGrid::setPickedDate(const QString &date)
{
    picked_ = date;
    _redraw();
}

// Also the guard that lets _redraw dereference the optional timetable.
bool TimetableGrid::_hasDays() const { return input_.timetable && !input_.timetable->days.isEmpty(); }

QString TimetableGrid::subtitle() const
{
    // Weekday 1 turns the picked day into its Monday, so picking 2025-03-07 names the week of
    // 2025-03-03.
    if (_hasDays() && !picked_.isEmpty())
        return QStringLiteral("Week of ") + prettyDay(dateForWeekday(picked_, 1)) +
               QStringLiteral(" \u00b7 tap a period for its topic.");
    if (_hasDays())
        return QStringLiteral("Auto-generated \u00b7 pick a date to read a day's topics.");
    return QStringLiteral("Not generated yet \u2014 run Auto generate on Schedule academics.");
}

MonthCalendar::Input TimetableGrid::_calendarInput() const
{
    return {picked_, input_.from, input_.to, input_.holidays};
}

void TimetableGrid::_toggleCalendar()
{
    // Deleting at once is fine here because the click comes from the header button, which is not
    // part of the calendar.
    if (calendar_) {
        delete calendar_;
        calendar_ = nullptr;
    } else {
        calendar_ = new MonthCalendar(_calendarInput(), [this](const QString &day) {
            // Later: the pick comes from a cell of the calendar being closed.
            QMetaObject::invokeMethod(
                this,
                [this, day] {
                    // The focus leaves with the calendar: back to its button.
                    const QWidget *f = QApplication::focusWidget();
                    // Read before the delete, as the focus has moved elsewhere once the calendar
                    // is gone.
                    const bool focused = f && calendar_->isAncestorOf(f);
                    delete calendar_;
                    calendar_ = nullptr;
                    // Comes after calendar_ is set to null, because the redraw inside reads that
                    // pointer for the button's checked state and for the Tab order.
                    setPickedDate(day);
                    if (focused)
                        calendarButton_->setFocus(Qt::ShortcutFocusReason);
                },
                Qt::QueuedConnection);
        });
        calendarSlot_->addWidget(calendar_);
    }
    _redraw();
}

// The single place where state becomes visible. The day blocks are thrown away and built anew on
// each call, so nothing may keep a pointer to a block or cell across it.
void TimetableGrid::_redraw()
{
    const bool days = _hasDays();
    subtitle_->setText(subtitle());
    calendarButton_->setVisible(days);
    calendarButton_->setChecked(calendar_ != nullptr);
    pickedRow_->setVisible(!picked_.isEmpty());
    pickedTag_->setText(prettyDay(picked_));
    // Without days the calendar is hidden, not deleted, so it is still open, on the same month,
    // when a later input brings days again.
    if (calendar_) {
        calendar_->setVisible(days);
        calendar_->setInput(_calendarInput());
    }
    clearLayout(body_);
    if (days) {
        const SectionTimetable &t = *input_.timetable;
        for (qint64 w : weekdaysOf(t))
            body_->addWidget(dayBlock(w, t, picked_.isEmpty() ? QString() : dateForWeekday(picked_, w),
                                      [this](qint64 p, const QString &d) { _openDiary(p, d); }));
    } else {
        body_->addWidget(new EmptyNote(QStringLiteral("This section has no generated timetable yet.")));
    }
    // Rebuilt parts join the focus chain at the window's end: the calendar
    // and the periods follow the header, in reading order.
    QList<QWidget *> order;
    if (calendar_)
        order = calendar_->tabOrder();
    // Blocks were added in week order and their cells by ascending period, so the search finds
    // them in reading order.
    order << findChildren<QWidget *>(QStringLiteral("PeriodCell"));
    QWidget *prev = clear_;
    // Each call places one widget right after another, so the pairs have to be linked from first
    // to last.
    for (QWidget *w : std::as_const(order)) {
        QWidget::setTabOrder(prev, w);
        prev = w;
    }
    updateGeometry();
}

void TimetableGrid::_openDiary(qint64 period, const QString &date)
{
    // Cells stay tappable in an undated week; the tap then explains what is needed instead of
    // opening a diary without a day.
    if (date.isEmpty()) {
        showMessage(this, QStringLiteral("Pick a date from the calendar first."));
        return;
    }
    // The sheet's result is ignored: the grid shows nothing that depends on it.
    within(this).run(showTallSheet(this, new DiarySheet(input_.year, input_.grade, input_.section, date, period)),
                     [](Outcome<std::optional<QVariant>>) {});
}

} // namespace ilv

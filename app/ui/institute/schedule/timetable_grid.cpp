/*
 * Draws a section's weekly timetable as one block per weekday, with a month calendar that can be
 * opened to tie the week to real dates. Days travel as zero-padded year-month-day text and become
 * QDate for arithmetic. A pick in the calendar reaches the grid as such text; the grid stores it
 * and redraws, and the blocks then carry the dates that a tapped period hands on to the diary
 * sheet. Both widgets delete their old cells at once on a redraw, so a redraw must not run inside
 * a signal or event of a cell it replaces.
 */
#include "ui/institute/schedule/timetable_grid.h"

#include "core/clock.h"
#include "models/batch_text.h"
#include "ui/institute/batches/academic_pieces.h"
#include "ui/institute/schedule/diary_sheet.h"
#include "ui/widgets/flow_layout.h"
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

// Gives nothing unless the text has three dash-separated whole numbers and a year QDate accepts,
// so empty text means no date. Month and day are not range-checked: they are offsets from 1
// January, and an excess rolls over. Month 13 becomes January of the next year, and day 30 of
// month 2 becomes 1 or 2 March.
std::optional<QDate> parseDayText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok, 10);
        // toInt() skips white space around a number, so the comparison with the trimmed part is
        // what turns away text such as "5 ".
        if (!ok || parts[i].trimmed() != parts[i])
            return std::nullopt;
    }
    const QDate first(n[0], 1, 1);
    if (!first.isValid())
        return std::nullopt;
    // Both offsets count from zero, hence the minus ones: month 6, day 15 adds 5 months and 14
    // days to 1 January and gives 15 June.
    const QDate d = first.addMonths(n[1] - 1).addDays(qint64(n[2]) - 1);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The padding makes text order equal date order, which MonthCalendar::inSession() relies on when
// it compares days as strings. The same text is the lookup key for holidays and is compared with
// the picked day, so a change of format would break those matches too.
QString formatDayText(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

namespace {

constexpr int kCellWidth = 62;
constexpr int kCellHeight = 58;

// Indexed by the timetable's weekday number, where Sunday is 0. QDate::dayOfWeek() counts Monday 1
// to Sunday 7 instead, so the two need converting before they meet.
const char *const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

QString dayName(qint64 weekday)
{
    // The range check keeps an odd number from indexing past the table; 9 reads "Day 9".
    if (weekday >= 0 && weekday <= 6)
        return QString::fromLatin1(kDayNames[weekday]);
    return QStringLiteral("Day %1").arg(weekday);
}

// A box filled with `fill` with a line border, rounded 8.
class Box : public QWidget {
public:
    explicit Box(ColorRole fill, QWidget *parent = nullptr) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        paintBox(p, QRectF(rect()), 8, b.color(fill_), b.line);
    }

private:
    ColorRole fill_;
};

// One day of the month: its number, coloured by what the day is.
class DayCell : public Tappable {
public:
    DayCell(const QDate &day, bool picked, const Holiday *holiday, bool inSession, QWidget *parent = nullptr)
        : Tappable(parent), day_(day), picked_(picked), holiday_(holiday != nullptr), inSession_(inSession)
    {
        setObjectName(QStringLiteral("DayCell"));
        setText(prettyDay(formatDayText(day)));
        // Checked: the picked day; the description names a marked holiday.
        setCheckable(true);
        setChecked(picked);
        if (holiday && !picked)
            setAccessibleDescription(holiday->name);
        // A disabled cell takes no click, and the keyboard moves in MonthCalendar::_focusDay()
        // pass over it.
        setEnabled(inSession);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {34, 34}; }
    QSize minimumSizeHint() const override { return {24, 34}; }

protected:
    // The picked state follows the grid, not the click.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QColor number = b.ink;
        // The picked look wins over the holiday look, and that over hover, so a picked holiday
        // shows neither the outline nor the dot.
        if (picked_) {
            paintBox(p, box, 6, b.accent, b.accent);
            number = b.onAccent;
        } else if (holiday_) {
            paintBox(p, box, 6, b.surface, b.ink);
        } else if (hovered() && inSession_) {
            paintBox(p, box, 6, b.sunken, Qt::transparent, 0);
        }
        if (!picked_ && !inSession_) {
            number = b.muted;
            number.setAlphaF(0.4);
        }
        const TextStyle style = T::mono(ColorRole::ink, 11.5, 600);
        p.setFont(style.font());
        p.setPen(number);
        // With a dot below, the text box loses 5 at the bottom, which lifts the centred number by
        // 2.5 and leaves room for the dot.
        p.drawText(box.adjusted(0, 0, 0, holiday_ && !picked_ ? -5 : 0), Qt::AlignCenter, QString::number(day_.day()));
        if (holiday_ && !picked_) {
            QColor dot = b.ink;
            if (!inSession_)
                dot.setAlphaF(0.4);
            p.setPen(Qt::NoPen);
            p.setBrush(dot);
            p.drawEllipse(QPointF(box.center().x(), box.bottom() - 6), 2, 2);
        }
        paintFocusRing(p, box, 6);
    }

private:
    QDate day_;
    bool picked_;
    bool holiday_;
    bool inSession_;
};

// One period: the period label, the subject's abbreviation and the
// teacher's first word.
class PeriodCell : public Tappable {
public:
    PeriodCell(qint64 period, const QString &subject, const QString &teacher, QWidget *parent = nullptr)
        : Tappable(parent), period_(period), subject_(subject), teacher_(TimetableGrid::firstWord(teacher))
    {
        setObjectName(QStringLiteral("PeriodCell"));
        setText(QStringLiteral("P%1").arg(period));
        setAccessibleDescription(subject.trimmed().isEmpty() ? QStringLiteral("Free") : subject.trimmed());
        setFixedSize(kCellWidth, kCellHeight);
    }
    QString abbreviation() const { return TimetableGrid::abbreviation(subject_); }
    QString teacher() const { return teacher_; }

protected:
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
        // The three lines start at 0, 15 and 32 from the inner top, so the last ends at 6 + 32 +
        // 13 = 51 of the cell's height of 58. Larger text or a smaller kCellHeight has to keep
        // that sum inside.
        const QRectF inner = box.adjusted(7, 6, -6, -6);
        paintTextLine(p, QRectF(inner.left(), inner.top(), inner.width(), 13), text_(), T::label(text, 9), b);
        paintTextLine(p, QRectF(inner.left(), inner.top() + 15, inner.width(), 17), abbreviation(),
                      T::title(text).withSize(13), b);
        if (!teacher_.isEmpty())
            paintTextLine(p, QRectF(inner.left(), inner.top() + 32, inner.width(), 13), teacher_,
                          T::small(text).withSize(9.5), b);
        paintFocusRing(p, box, 7);
    }

private:
    QString text_() const { return QStringLiteral("P%1").arg(period_); }
    qint64 period_;
    QString subject_;
    QString teacher_;
};

// The calendar button of the header: `ink` while the calendar is open.
class CalendarToggle : public Tappable {
public:
    CalendarToggle()
    {
        setObjectName(QStringLiteral("CalendarToggle"));
        setText(QStringLiteral("Calendar"));
        // A click toggles the checked state by itself; TimetableGrid::_redraw() then sets it again
        // from whether a calendar exists, so the two can't drift apart.
        setCheckable(true);
    }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        if (hovered())
            paintBox(p, QRectF(rect()), 8, b.sunken, Qt::transparent, 0);
        paintIcon(p, Icon::calendar, QRectF(7, 7, 18, 18), isChecked() ? b.ink : b.muted);
        paintFocusRing(p, QRectF(rect()), 8);
    }
};

// One weekday of the week, in a sunken box.
QWidget *dayBlock(qint64 weekday, const SectionTimetable &t, const QString &date,
                  const std::function<void(qint64, const QString &)> &onTap)
{
    auto *block = new Box(ColorRole::sunken);
    block->setObjectName(QStringLiteral("DayBlock"));
    block->setAccessibleName(dayName(weekday));
    auto *l = new QVBoxLayout(block);
    l->setContentsMargins(12, 9, 12, 12);
    l->setSpacing(8);
    const QList<qint64> periods = TimetableGrid::periodsOf(t, weekday);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new TextLabel(dayName(weekday), T::label(ColorRole::ink, 10.5)));
    head->addStretch();
    // Empty text means that no day is picked. It still goes on to onTap below, where _openDiary()
    // answers it with a message.
    if (!date.isEmpty()) {
        auto *d = new TextLabel(shortDay(date), T::mono(ColorRole::muted, 10));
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
        // The handler keeps its own copies of onTap, the period and the date, since the parameters
        // are gone by the time of a click.
        QObject::connect(cell, &QAbstractButton::clicked, cell, [onTap, p, date] { onTap(p, date); });
        wrap->addWidget(cell);
    }
    l->addWidget(cells);
    return block;
}

} // namespace

// MonthCalendar

MonthCalendar::MonthCalendar(const Input &input, std::function<void(const QString &)> onPick, QWidget *parent)
    : QWidget(parent), input_(input), onPick_(std::move(onPick))
{
    setObjectName(QStringLiteral("MonthCalendar"));
    // Opens on the month of the picked day, else of the session's start, else of today. view_ is
    // kept on the 1st of its month, which the sums from day to index and slot depend on.
    QDate open = Clock::now().date();
    if (auto d = parseDayText(input.picked))
        open = *d;
    else if (auto s = parseDayText(input.from))
        open = *s;
    view_ = QDate(open.year(), open.month(), 1);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 12);
    l->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *back =
        new IconButton(Icon::chevronRight, QStringLiteral("Previous month"), {.size = 16, .color = ColorRole::ink2});
    back->setRotation(180);
    auto *next =
        new IconButton(Icon::chevronRight, QStringLiteral("Next month"), {.size = 16, .color = ColorRole::ink2});
    back_ = back;
    next_ = next;
    // The paging buttons share the key handling of the days, so arrows and Page Up or Page Down
    // work from them as well.
    back->installEventFilter(this);
    next->installEventFilter(this);
    title_ = new TextLabel({}, T::title(ColorRole::ink).withSize(13.5));
    title_->setObjectName(QStringLiteral("MonthTitle"));
    title_->setAlignment(Qt::AlignCenter);
    head->addWidget(back);
    head->addWidget(title_, 1);
    head->addWidget(next);
    l->addLayout(head);
    connect(back, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(next, &QAbstractButton::clicked, this, [this] { step(1); });

    auto *grid = new QWidget;
    cells_ = new QGridLayout(grid);
    cells_->setContentsMargins(0, 0, 0, 0);
    cells_->setSpacing(2);
    for (int c = 0; c < 7; ++c)
        cells_->setColumnStretch(c, 1);
    l->addWidget(grid);
    l->addWidget(new TextLabel(QStringLiteral("Holidays marked \u00b7 pick a school day"), T::small(ColorRole::muted)));
    _redraw();
}

// Leaves view_ alone, so the calendar stays on the month being browsed even when the new picked
// day lies in another.
void MonthCalendar::setInput(const Input &input)
{
    input_ = input;
    _redraw();
}

void MonthCalendar::step(int months)
{
    // With view_ on the 1st, addMonths() has no day to cut down, so a step forth and a step back
    // return to the same date.
    view_ = view_.addMonths(months);
    _redraw();
}

// Both ends belong to the session, and a session with either end missing does not limit the days.
// The comparison is of text, so the bounds need the padded form of formatDayText(): an unpadded
// month "6" would sort after "10".
bool MonthCalendar::inSession(const Input &input, const QString &day)
{
    if (input.from.isEmpty() || input.to.isEmpty())
        return true;
    return input.from <= day && day <= input.to;
}

// Rebuilds the weekday letters and the days from view_ and input_. The old cells are deleted
// straight away, which is why eventFilter() and the grid's pick handler queue their work until the
// cell's own event is over.
void MonthCalendar::_redraw()
{
    title_->setText(prettyMonth(formatDayText(view_).left(7)));
    while (QLayoutItem *it = cells_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    static const char *const heads[] = {"M", "T", "W", "T", "F", "S", "S"};
    for (int c = 0; c < 7; ++c) {
        auto *h = new TextLabel(QString::fromLatin1(heads[c]), T::label(ColorRole::muted, 9.5));
        h->setAlignment(Qt::AlignCenter);
        cells_->addWidget(h, 0, c);
    }
    // A month that starts on a Wednesday has lead 2, so the 1st takes slot 2, which is row 1,
    // column 2. The 6th takes slot 7 and opens row 2 in the Monday column. Row 0 holds the weekday
    // letters.
    const int lead = view_.dayOfWeek() - 1; // Monday 0 .. Sunday 6
    const int days = view_.addMonths(1).addDays(-1).day();
    // The index in days_ is the day number minus one. eventFilter() turns an index into a date and
    // _focusDay() a date into an index by this rule, so days outside the session are listed too.
    days_.clear();
    for (int i = 0; i < days; ++i) {
        const QDate d = view_.addDays(i);
        const QString t = formatDayText(d);
        const auto h = input_.holidays.constFind(t);
        auto *cell = new DayCell(d, t == input_.picked, h == input_.holidays.cend() ? nullptr : &h.value(),
                                 inSession(input_, t));
        connect(cell, &QAbstractButton::clicked, this, [this, t] {
            if (onPick_)
                onPick_(t);
        });
        const int slot = lead + i;
        cells_->addWidget(cell, 1 + slot / 7, slot % 7);
        // One Tab stop for the month: the picked day, else the first that
        // may be picked; arrows reach the others.
        cell->setFocusPolicy(Qt::ClickFocus);
        cell->installEventFilter(this);
        days_ << cell;
    }
    // The first enabled day is taken, and a checked one found later replaces it. A picked day
    // outside the session is disabled and so passed over; a month with no enabled day has no stop
    // among its days.
    QAbstractButton *stop = nullptr;
    for (QAbstractButton *c : std::as_const(days_))
        if (c->isEnabled() && (c->isChecked() || !stop))
            stop = c;
    if (stop)
        stop->setFocusPolicy(Qt::StrongFocus);
    // New cells join the focus chain at the window's end: after the paging
    // buttons, in order.
    QWidget *prev = next_;
    for (QAbstractButton *c : std::as_const(days_)) {
        QWidget::setTabOrder(prev, c);
        prev = c;
    }
}

// Lets the grid chain the calendar ahead of its period cells. The pointers to the days hold until
// the next _redraw().
QList<QWidget *> MonthCalendar::tabOrder() const
{
    QList<QWidget *> out{back_, next_};
    for (QAbstractButton *c : days_)
        out << c;
    return out;
}

// Turns a key into a target date and a direction, then leaves the choice of cell to _focusDay().
// From the 3rd, Up goes back 7 days into the previous month; Page Down from the 31st lands on the
// last day of a shorter month, since addMonths() cuts the day down. From a paging button an arrow
// adds no month, so the target is the 1st of the month shown.
bool MonthCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    int days = 0, months = 0;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Left: days = -1; break;
    case Qt::Key_Right: days = 1; break;
    case Qt::Key_Up: days = -7; break;
    case Qt::Key_Down: days = 7; break;
    case Qt::Key_PageUp: months = -1; break;
    case Qt::Key_PageDown: months = 1; break;
    default: return QWidget::eventFilter(watched, event);
    }
    // From a day: that day moved; from a paging button: the month paged.
    const qsizetype at = days_.indexOf(qobject_cast<QAbstractButton *>(watched));
    const QDate from = at < 0 ? view_ : view_.addDays(at);
    const QDate to = at < 0 ? view_.addMonths(months) : months ? from.addMonths(months) : from.addDays(days);
    const int dir = days < 0 || months < 0 ? -1 : 1;
    // Later: paging replaces the cell this key came through.
    QMetaObject::invokeMethod(
        this,
        [this, to, dir] {
            // A move within the month keeps its cells; a redraw is needed just when the target
            // lies in another month.
            if (to.year() != view_.year() || to.month() != view_.month()) {
                view_ = QDate(to.year(), to.month(), 1);
                _redraw();
            }
            _focusDay(to, dir);
        },
        Qt::QueuedConnection);
    // The key counts as handled, so the watched button does not act on it as well.
    return true;
}

// Searches from the target in the direction of travel, then the other way, and falls back to the
// paging button of that direction. If the session starts on the 10th, Left from the 10th aims at
// the 9th, finds nothing enabled before it and returns to the 10th. In a month without enabled
// days the focus rests on a paging button, from which the keys still work.
void MonthCalendar::_focusDay(const QDate &day, int dir)
{
    const qsizetype start = day.day() - 1;
    auto pickable = [this](qsizetype i) { return i >= 0 && i < days_.size() && days_[i]->isEnabled(); };
    qsizetype found = -1;
    for (qsizetype i = start; found < 0 && i >= 0 && i < days_.size(); i += dir)
        if (pickable(i))
            found = i;
    for (qsizetype i = start; found < 0 && i >= 0 && i < days_.size(); i -= dir)
        if (pickable(i))
            found = i;
    QWidget *target = found >= 0 ? static_cast<QWidget *>(days_[found]) : (dir < 0 ? back_ : next_);
    target->setFocus(Qt::ShortcutFocusReason);
}

void MonthCalendar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, QRectF(rect()), 8, b.sunken, b.line);
}

// TimetableGrid

QList<qint64> TimetableGrid::weekdaysOf(const SectionTimetable &t)
{
    QList<qint64> out;
    // A weekday without slots gets no block, and one listed twice gets a single block.
    for (const TtDay &d : t.days)
        if (!d.slotList.isEmpty() && !out.contains(d.weekday))
            out << d.weekday;
    // Sunday, stored as 0, sorts as 7 and closes the week: 0, 1, 3 becomes 1, 3, 0.
    std::sort(out.begin(), out.end(), [](qint64 a, qint64 b) { return (a == 0 ? 7 : a) < (b == 0 ? 7 : b); });
    return out;
}

QList<qint64> TimetableGrid::periodsOf(const SectionTimetable &t, qint64 weekday)
{
    QList<qint64> out;
    // Two entries for the same weekday are merged, and a period number found twice is listed once.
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
    // Works in the Monday-to-Sunday week around the date. For Wednesday the 5th, dayOfWeek() is 3,
    // so Monday is the 3rd; weekday 5 adds 4 and gives the 7th, and weekday 0 adds 6 and gives
    // Sunday the 9th, not the 2nd.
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
    // n counts characters while end counts UTF-16 units. Three plain letters end at 3; a surrogate
    // pair followed by two letters ends at 4.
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

TimetableGrid::TimetableGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TimetableGrid"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(14, 14, 14, 14);
    l->setSpacing(10);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *badge = new Box(ColorRole::accent);
    badge->setFixedSize(28, 28);
    auto *bl = new QVBoxLayout(badge);
    bl->setContentsMargins(6, 6, 6, 6);
    bl->addWidget(new IlvIcon(Icon::grid, 16, ColorRole::onAccent));
    head->addWidget(badge, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new TextLabel(QStringLiteral("Timetable"), T::title(ColorRole::ink).withSize(14)));
    subtitle_ = new TextLabel({}, T::small(ColorRole::muted));
    subtitle_->setObjectName(QStringLiteral("TimetableSubtitle"));
    subtitle_->setMaxLines(2);
    titles->addWidget(subtitle_);
    head->addLayout(titles, 1);
    calendarButton_ = new CalendarToggle;
    connect(calendarButton_, &QAbstractButton::clicked, this, [this] { _toggleCalendar(); });
    head->addWidget(calendarButton_, 0, Qt::AlignTop);
    l->addLayout(head);

    pickedRow_ = new QWidget;
    auto *pl = new QHBoxLayout(pickedRow_);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(8);
    pickedTag_ = new Tag({}, TagTone::solid);
    pl->addWidget(pickedTag_);
    auto *clear = new Button(QStringLiteral("clear"), Button::Text);
    connect(clear, &QAbstractButton::clicked, this, [this] { setPickedDate({}); });
    pl->addWidget(clear);
    clear_ = clear;
    pl->addStretch();
    l->addWidget(pickedRow_);

    // Stays empty until _toggleCalendar() puts a calendar in it, which then appears between the
    // header and the rule.
    calendarSlot_ = new QVBoxLayout;
    calendarSlot_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(calendarSlot_);
    l->addWidget(new Rule(ColorRole::line));
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    l->addLayout(body_);
    _redraw();
}

// The picked date and an open calendar outlive a change of input; the calendar is hidden, not
// closed, while the new timetable has no days.
void TimetableGrid::setInput(const Input &input)
{
    input_ = input;
    _redraw();
}

// Empty text clears the pick. The clear button can call this from its own click because _redraw()
// hides the picked row instead of deleting it.
void TimetableGrid::setPickedDate(const QString &date)
{
    picked_ = date;
    _redraw();
}

// Guards the dereference of input_.timetable in _redraw(), so it has to be asked before the
// timetable is read.
bool TimetableGrid::_hasDays() const { return input_.timetable && !input_.timetable->days.isEmpty(); }

// Names the Monday of the picked week, not the picked day, because the blocks below cover the
// whole week.
QString TimetableGrid::subtitle() const
{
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
    // This click comes from the header button, not from inside the calendar, so the calendar can
    // be deleted directly.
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
                    // Asked before the delete, since afterwards there is no calendar to compare
                    // the focus with.
                    const bool focused = f && calendar_->isAncestorOf(f);
                    delete calendar_;
                    // Cleared before setPickedDate(), whose redraw would otherwise call into the
                    // deleted calendar. The null also unchecks the header button.
                    calendar_ = nullptr;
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

// Brings the header, the calendar and the blocks in line with input_, picked_ and calendar_; the
// setters change that state first and then call this.
void TimetableGrid::_redraw()
{
    const bool days = _hasDays();
    subtitle_->setText(subtitle());
    calendarButton_->setVisible(days);
    calendarButton_->setChecked(calendar_ != nullptr);
    pickedRow_->setVisible(!picked_.isEmpty());
    pickedTag_->setText(prettyDay(picked_));
    if (calendar_) {
        calendar_->setVisible(days);
        calendar_->setInput(_calendarInput());
    }
    // The blocks go at once, together with their period cells, so this must not be reached
    // directly from a cell's click.
    while (QLayoutItem *it = body_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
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
    // Matches the object name set in PeriodCell's constructor, so a cell renamed there would drop
    // out of the Tab order. The old blocks are deleted by now, which leaves just the new cells to
    // find.
    order << findChildren<QWidget *>(QStringLiteral("PeriodCell"));
    QWidget *prev = clear_;
    for (QWidget *w : std::as_const(order)) {
        QWidget::setTabOrder(prev, w);
        prev = w;
    }
    updateGeometry();
}

void TimetableGrid::_openDiary(qint64 period, const QString &date)
{
    // The blocks carry no dates until a day is picked, so a tap before that asks for one and opens
    // nothing.
    if (date.isEmpty()) {
        showMessage(this, QStringLiteral("Pick a date from the calendar first."));
        return;
    }
    // The sheet's answer is dropped: closing it neither reloads nor redraws the grid.
    run(this, showTallSheet(this, new DiarySheet(input_.year, input_.grade, input_.section, date, period)),
        [](Outcome<std::optional<QVariant>>) {});
}

void TimetableGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, QRectF(rect()), 10, b.surface, b.line);
}

} // namespace ilv

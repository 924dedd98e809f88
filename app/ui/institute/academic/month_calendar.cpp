/*
 * Draws one month as a grid of day buttons with paging buttons above, marks the holidays and hands
 * a clicked day to a callback. Days travel as zero-padded text, which is matched against the
 * holidays, the picked day and the session's bounds. view_ holds the first day of the month shown;
 * changing it must be followed by _redraw, which makes new cells and their tab order. A click
 * doesn't mark the day: the picked day shows when setInput brings it back. Arrow and page keys
 * come through one event filter, which moves the focus and pages when the month ends.
 */
#include "ui/institute/academic/month_calendar.h"

#include "core/clock.h"
#include "models/batch_text.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/common.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/month_head.h"
#include "ui/widgets/text_functions.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

// Month and day run over rather than fail: 2025-02-30 becomes 1 February plus 29 days, 2 March,
// and 2025-13-01 becomes 1 January 2026. Empty or wrongly split text gives none.
std::optional<QDate> parseDayText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok, 10);
        if (!ok || parts[i].trimmed() != parts[i])
            return std::nullopt;
    }
    const QDate first(n[0], 1, 1);
    if (!first.isValid())
        return std::nullopt;
    const QDate d = first.addMonths(n[1] - 1).addDays(qint64(n[2]) - 1);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The padding makes text order match date order, which inSession relies on: 2025-03-09 sorts
// before 2025-03-10, while 2025-3-9 would sort after 2025-3-10.
QString formatDayText(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

namespace {

// One day of the month: its number, coloured by what the day is.
class DayCell : public Tappable {
public:
    // Keeps just whether there is a holiday: the pointer leads into the input, which setInput
    // replaces.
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
        const QRectF box =
            paintDayCell(p, *this, day_.day(),
                         {.selected = picked_, .marked = holiday_, .available = inSession_, .hovered = hovered()});
        paintFocusRing(p, box, Radius::control);
    }

private:
    QDate day_;
    bool picked_;
    bool holiday_;
    bool inSession_;
};

} // namespace

MonthCalendar::MonthCalendar(const Input &input, std::function<void(const QString &)> onPick, QWidget *parent)
    : Box(ColorRole::sunken, Radius::box, ColorRole::line, parent), input_(input), onPick_(std::move(onPick))
{
    setObjectName(QStringLiteral("MonthCalendar"));
    // Opens on the picked day's month, else on the month the session starts, else on today's; text
    // that doesn't parse is passed over.
    QDate open = Clock::now().date();
    if (auto d = parseDayText(input.picked))
        open = *d;
    else if (auto s = parseDayText(input.from))
        open = *s;
    // Must be a first of the month: _redraw counts weekdays and days from it, and addMonths then
    // has no day to shorten.
    view_ = QDate(open.year(), open.month(), 1);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(Space::m, Space::sm, Space::m, Space::m);
    l->setSpacing(Space::s);
    const MonthHead head = MonthHead::make();
    back_ = head.back;
    next_ = head.next;
    back_->installEventFilter(this);
    next_->installEventFilter(this);
    title_ = head.title;
    title_->setObjectName(QStringLiteral("MonthTitle"));
    l->addLayout(head.layout);
    connect(back_, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { step(1); });

    auto *grid = new QWidget;
    cells_ = new QGridLayout(grid);
    cells_->setContentsMargins({});
    cells_->setSpacing(Space::hair);
    for (int c = 0; c < 7; ++c)
        cells_->setColumnStretch(c, 1);
    l->addWidget(grid);
    l->addWidget(new TextLabel(QStringLiteral("Holidays marked \u00b7 pick a school day"), T::small(ColorRole::muted)));
    _redraw();
}

void MonthCalendar::setInput(const Input &input)
{
    input_ = input;
    _redraw();
}

void MonthCalendar::step(int months)
{
    view_ = view_.addMonths(months);
    _redraw();
}

// With either bound missing each day is open; otherwise both bounds count as inside.
bool MonthCalendar::inSession(const Input &input, const QString &day)
{
    if (input.from.isEmpty() || input.to.isEmpty())
        return true;
    return input.from <= day && day <= input.to;
}

void MonthCalendar::_redraw()
{
    title_->setText(prettyMonth(formatDayText(view_).left(7)));
    clearLayout(cells_);
    MonthHead::addWeekdays(cells_);
    // March 2025 begins on a Saturday, so lead is 5, and the day before 1 April gives 31 days.
    const int lead = view_.dayOfWeek() - 1; // Monday 0 .. Sunday 6
    const int days = view_.addMonths(1).addDays(-1).day();
    // days_[i] is day i + 1 of the month; eventFilter and _focusDay find cells by that.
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
        // Row 0 holds the weekday names. In March 2025 the 1st has slot 5, row 1, column 5; the
        // 3rd has slot 7, row 2, column 0.
        cells_->addWidget(cell, 1 + slot / 7, slot % 7);
        // One Tab stop for the month: the picked day, else the first that
        // may be picked; arrows reach the others.
        cell->setFocusPolicy(Qt::ClickFocus);
        cell->installEventFilter(this);
        days_ << cell;
    }
    QAbstractButton *stop = nullptr;
    // With a session from the 10th and the 14th picked, the 10th is taken first and the 14th
    // replaces it; later cells no longer match.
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

QList<QWidget *> MonthCalendar::tabOrder() const
{
    QList<QWidget *> out{back_, next_};
    for (QAbstractButton *c : days_)
        out << c;
    return out;
}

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
    // indexOf gives -1 for a paging button, and an arrow there then leads into the month shown.
    const QDate from = at < 0 ? view_ : view_.addDays(at);
    // From 31 March, Right gives 1 April; from 31 January 2025, Page Down gives 28 February, as
    // addMonths shortens the day.
    const QDate to = at < 0 ? view_.addMonths(months) : months ? from.addMonths(months) : from.addDays(days);
    const int dir = days < 0 || months < 0 ? -1 : 1;
    // Inside the month at once, so that the next key, even one already on
    // its way, moves on from there.
    if (to.year() == view_.year() && to.month() == view_.month()) {
        _focusDay(to, dir);
        return true;
    }
    // Later: paging replaces the cell this key came through.
    QMetaObject::invokeMethod(
        this,
        [this, to, dir] {
            // Compared again when the call runs, as another queued key may have paged in the
            // meantime.
            if (to.year() != view_.year() || to.month() != view_.month()) {
                view_ = QDate(to.year(), to.month(), 1);
                _redraw();
            }
            _focusDay(to, dir);
        },
        Qt::QueuedConnection);
    return true;
}

// Searches from the day in the direction of the key, then the other way. With a session from 10
// March, Up from the 12th aims at the 5th, finds nothing earlier and lands on the 10th. A month
// without an open day leaves the focus on a paging button.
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

} // namespace ilv

/*
 * Shows the student roll with its filters and counts, and runs one bulk change at a time on the
 * selected students. Roll and counts come from two separate requests: request() reads the filter
 * members and the search text for the roll, _filtersCall() brings the tile counts and the pill
 * options. Answers are stored in members first, then redraw() rewrites the tiles, count line and
 * bulk bar from them and ends in _redrawSelection(). While busy_ holds a mark, no second bulk
 * change starts and the selection cannot be closed by hand.
 */
#include "ui/institute/people/students_list_page.h"

#include "core/clock.h"
#include "services/student_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/people/add_people.h"
#include "ui/institute/people/people_labels.h"
#include "ui/institute/people/person_row.h"
#include "ui/institute/people/student_profile_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/text_functions.h"

#include <QBoxLayout>
#include <QPainter>

namespace ilv {

namespace {

// The busy mark of the running bulk change, by its action.
const QString kBulk = QStringLiteral("bulk");
const QString kExit = QStringLiteral("exit");
const QString kActivate = QStringLiteral("activate");

// Joins the non-empty parts into the row's second line: id "S1", class label "Class 8 A", year
// "2024-25" and roll number "7" give "S1 · 8 A · 2024-25 · R7".
PersonRow rowOf(const Student &s)
{
    PersonRow r = PersonRow::of(s.fullName, s.active());
    QString cls = s.classLabel();
    // "Class " is six characters long, so "Class 10 B" becomes "10 B"; a label without that prefix
    // stays whole.
    if (cls.startsWith(QLatin1String("Class ")))
        cls = cls.mid(6);
    QStringList parts;
    // The "R" goes only before a roll number that exists, since a lone "R" would pass the empty
    // check below and show as a part.
    for (const QString &part :
         {s.instituteId, cls, s.academicYear, s.rollNo.isEmpty() ? QString() : QStringLiteral("R") + s.rollNo})
        if (!part.isEmpty())
            parts << part;
    r.line = parts.join(QStringLiteral(" \u00b7 "));
    return r;
}

// Pads with zeros to fixed widths, so 5 March 2025 becomes "2025-03-05".
QString ymdOf(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The exit date sheet: the help text over a calendar; a picked day answers.
QWidget *exitSheet(qsizetype count, const QDate &today)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("ExitSheet"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(Space::l, Space::ml, Space::l, Space::m);
    l->setSpacing(Space::sm);
    auto *help =
        new TextLabel(QStringLiteral("Relieve ") + QString::number(count) + QStringLiteral(" \u2014 exit date"),
                      T::title(ColorRole::ink));
    help->setObjectName(QStringLiteral("ExitHelp"));
    l->addWidget(help);
    auto *picker = new DatePicker(today, StudentsListPage::firstExitDay(), StudentsListPage::lastExitDay(today));
    picker->setObjectName(QStringLiteral("ExitCalendar"));
    QObject::connect(picker, &DatePicker::picked, picker, [picker](QDate d) { answerOverlay(picker, d); });
    l->addWidget(picker);
    // Focus given to the box lands on the calendar, so keyboard input does not stop at the plain
    // container.
    box->setFocusProxy(picker);
    return box;
}

} // namespace

// BulkBar

BulkBar::BulkBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BulkBar"));
    auto *l = new QHBoxLayout(this);
    // The top margin is one pixel larger than the others because paintEvent() draws a 1-px line
    // there.
    l->setContentsMargins(12, 13, 12, 12);
    l->setSpacing(Space::s);
    exit_ = new Button(QStringLiteral("MARK EXIT"), Button::Filled);
    activate_ = new Button(QStringLiteral("RE-ACTIVATE"), Button::Outlined);
    for (Button *b : {exit_, activate_}) {
        b->setFixedHeight(44);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(b, 1);
    }
}

// With `busy` false both buttons become available whichever one is passed, so redraw() may name
// either button while nothing runs.
void BulkBar::setBusy(Button *acting, bool busy)
{
    for (Button *b : {exit_, activate_}) {
        b->setBusy(busy && b == acting);
        b->setAvailable(!busy || b == acting);
    }
}

void BulkBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &t = BrandContext::brand(this);
    p.fillRect(rect(), t.surface);
    // Drawn after the fill, which would otherwise cover the line.
    p.fillRect(QRect(0, 0, width(), 1), t.line);
}

// StudentsListPage

QDate StudentsListPage::firstExitDay() { return QDate(2000, 1, 1); }
// Reaches past today: for each day of 2025 the last day is 1 January 2026.
QDate StudentsListPage::lastExitDay(const QDate &today) { return QDate(today.year() + 1, 1, 1); }

StudentsListPage::StudentsListPage(QWidget *parent)
    : RecordRollPage<Student>({.title = QStringLiteral("Students"),
                               .searchHint = QStringLiteral("Name, ID, roll, phone\u2026"),
                               .loadFailed = QStringLiteral("Could not load students."),
                               .row = rowOf,
                               .selectable = true},
                              parent),
      filters_(this)
{
    setObjectName(QStringLiteral("StudentsListPage"));

    close_ = new IconButton(Icon::cross, QStringLiteral("Close"), {.size = 16, .color = ColorRole::ink});
    close_->hide();
    // Index 0 puts the close button before everything else in the bar. The cast is unchecked, so
    // the title bar has to keep a box layout.
    static_cast<QBoxLayout *>(titleBar()->layout())->insertWidget(0, close_);
    // The click does nothing during a bulk change, the same rule as in back().
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (!isBusy())
            roll()->clearSelection();
    });

    // redraw() writes these by index, so the order total, active, inactive must stay.
    tiles_ = {new StatTile(QStringLiteral("0"), QStringLiteral("total"), {.highlighted = true}),
              new StatTile(QStringLiteral("0"), QStringLiteral("active")),
              new StatTile(QStringLiteral("0"), QStringLiteral("inactive"), {.dim = true})};
    setTiles(countGrid(tiles_, 3, 420));

    classPill_ = new FilterPill(QStringLiteral("Class"));
    yearPill_ = new FilterPill(QStringLiteral("Year"));
    sectionPill_ = new FilterPill(QStringLiteral("Section"));
    // Stays hidden until _filtersLoaded() receives at least one section.
    sectionPill_->hide();
    // The status options are fixed here, so this pill needs no member; the other three are
    // refilled by _filtersLoaded().
    auto *status = new FilterPill(QStringLiteral("Status"),
                                  {.options = people::statuses(), .labels = people::statusFilterLabels()});
    addFilter(classPill_, &class_);
    addFilter(yearPill_, &year_);
    addFilter(sectionPill_, &section_);
    addFilter(status, &status_);

    hint_ = new TextLabel(QStringLiteral("LONG-PRESS TO SELECT"), T::label(ColorRole::muted, TextSize::fine));
    hint_->setObjectName(QStringLiteral("SelectHint"));
    hint_->setMaxLines(1);
    hint_->setWrapping(false);
    hint_->hide();
    countLine()->addWidget(hint_, 0, Qt::AlignVCenter);

    bulk_ = new BulkBar;
    bulk_->hide();
    bodyLayout()->addWidget(bulk_);
    connect(bulk_->exitButton(), &QAbstractButton::clicked, this, &StudentsListPage::_bulkExit);
    connect(bulk_->activateButton(), &QAbstractButton::clicked, this, &StudentsListPage::_bulkActivate);
    orderTabs({close_}, {bulk_->exitButton(), bulk_->activateButton()});

    connect(roll(), &RollModel::selectionChanged, this, &StudentsListPage::_redrawSelection);
    setRefreshAction([this] { return _reloadBoth(); });

    setAddAction([this] {
        enrolStudent(
            this, [this](Student s) { putFirst(s); }, [this] { reload(); });
    });
    setOpenAction([this](const QList<Student> &rows, int index) {
        const Callbacks cb = callbacks();
        auto *page = new StudentProfilePage(rows, index, cb.replace, cb.drop);
        page->setOnUnsure(cb.recheck);
        nav::show(this, page);
    });

    // Comes after all widgets are made, since redraw() uses the tiles, the bar and the labels
    // without null checks. It shows "Loading" until the roll is there.
    redraw();
    _loadFilters();
    load();
}

QStringList StudentsListPage::selection() const { return roll()->selectedKeys(); }

// Reads filters and search text at the moment of the call, so a reload follows what is set then.
// The filter members are all QString: two swapped arguments would still compile.
QCoro::Task<QList<Student>> StudentsListPage::request()
{
    return lookup<StudentService>(this).list(year_, class_, searchField()->text(), section_, status_);
}

QCoro::Task<StudentFilters> StudentsListPage::_filtersCall() { return lookup<StudentService>(this).filters(); }

void StudentsListPage::_loadFilters()
{
    filters_.start([this] { return _filtersCall(); },
                   [this](Outcome<StudentFilters> r) { _filtersLoaded(std::move(r)); });
}

// Asks for the roll first and for the counts only after that answer. An empty optional skips just
// its own half, so the counts are still asked for when the roll gave nothing to show.
QCoro::Task<> StudentsListPage::_reloadBoth()
{
    if (std::optional<Outcome<QList<Student>>> answer = co_await step(this, loadNext()))
        loaded(std::move(*answer));
    if (std::optional<Outcome<StudentFilters>> counts =
            co_await step(this, filters_.next([this] { return _filtersCall(); })))
        _filtersLoaded(std::move(*counts));
}

// On success both reads finish before the mark is removed, so the bar stays busy until the new
// data is in. On failure nothing is reloaded and the selection is left as it was.
QCoro::Task<> StudentsListPage::_bulk(QString action, QCoro::Task<> call)
{
    Outcome<void> done = co_await ilv::run(this, std::move(call));
    if (done.ok())
        co_await _reloadBoth();
    else
        showActionError(done.message(QStringLiteral("Could not reach ilvaran.")));
    // The redraw has to follow the unmarking, as it is what makes both buttons available again.
    busy_.unmark(kBulk, action);
    redraw();
}

// Marks and redraws before control returns to the event loop, so a second click already finds
// isBusy() true. The callback is empty because _bulk() handles the outcome itself.
void StudentsListPage::_startBulk(const QString &action, QCoro::Task<> call)
{
    busy_.mark(kBulk, action);
    showActionError({});
    redraw();
    within(this).run(_bulk(action, std::move(call)), [](Outcome<void>) {});
}

void StudentsListPage::_bulkActivate()
{
    if (isBusy() || !roll()->inSelectionMode())
        return;
    _startBulk(kActivate, lookup<StudentService>(this).bulkActivate(selection()));
}

// The sheet's heading counts the students selected when it opens, but the ids are read again once
// a day is picked. Because the sheet answers later, the callback repeats the checks made here; no
// day means no request.
void StudentsListPage::_bulkExit()
{
    if (isBusy() || !roll()->inSelectionMode())
        return;
    const QDate today = Clock::now().date();
    showSheet<QDate>(this, exitSheet(selection().size(), today), [this](std::optional<QDate> day) {
        if (!day || isBusy() || !roll()->inSelectionMode())
            return;
        _startBulk(kExit, lookup<StudentService>(this).bulkExit(selection(), ymdOf(*day)));
    });
}

void StudentsListPage::rollReplaced()
{
    roll()->clearSelection();
    // A failed bulk change is not told again once the roll is read anew.
    showActionError({});
}

// A failed answer is dropped without a message: the earlier counts and options stay on show.
void StudentsListPage::_filtersLoaded(Outcome<StudentFilters> r)
{
    if (!r.ok())
        return;
    choices_ = std::move(r.value());
    classPill_->setOptions(choices_.classes);
    yearPill_->setOptions(choices_.years);
    sectionPill_->setOptions(choices_.sections);
    sectionPill_->setVisible(!choices_.sections.isEmpty());
    redraw();
}

void StudentsListPage::redraw()
{
    tiles_[0]->setValue(QString::number(choices_.total));
    tiles_[1]->setValue(QString::number(choices_.active));
    // The inactive count is derived: 120 in total and 95 active give 25.
    tiles_[2]->setValue(QString::number(choices_.total - choices_.active));
    const bool filtered = this->filtered();
    // With a filter set and 12 records the line reads "12 shown · filtered"; before the first load
    // a number would look like a result.
    if (isLoaded())
        countLabel()->setText(QString::number(roll()->recordCount()) + QStringLiteral(" shown") +
                              (filtered ? QStringLiteral(" \u00b7 filtered") : QString()));
    else
        countLabel()->setText(QStringLiteral("Loading"));
    showState(isLoaded(), error(),
              filtered ? QStringLiteral("Nobody matches. Clear the filters to see the whole roll.")
                       : QStringLiteral("No students yet. Use + ADD to enrol your first student."));
    // The activate button is also passed when nothing runs, which setBusy() treats as both being
    // free.
    bulk_->setBusy(busy_.isBusy(kBulk, kExit) ? bulk_->exitButton() : bulk_->activateButton(), isBusy());
    _redrawSelection();
}

// The number selected drives it all: at 3 the title reads "3 selected", close and the bulk bar
// replace back and the add button, and the hint goes. At 0 the hint returns only over a loaded
// roll with records.
void StudentsListPage::_redrawSelection()
{
    const qsizetype n = roll()->selectedKeys().size();
    setTitle(n ? QString::number(n) + QStringLiteral(" selected") : QStringLiteral("Students"));
    titleBar()->setBackVisible(n == 0);
    close_->setVisible(n > 0);
    addButton()->setVisible(n == 0);
    bulk_->setVisible(n > 0);
    hint_->setVisible(isLoaded() && roll()->recordCount() > 0 && n == 0);
}

// In selection mode one call empties the selection and a further one leaves the page; during a
// bulk change the call does nothing.
void StudentsListPage::back()
{
    // The selection a bulk change runs on stays until it ends: on a failure
    // it is there to try again.
    if (roll()->inSelectionMode()) {
        if (!isBusy())
            roll()->clearSelection();
    } else
        RollPage::back();
}

} // namespace ilv

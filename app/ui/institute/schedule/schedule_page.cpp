/*
 * Shows one academic year as a scrolling column of cards, with a floating button that opens the
 * generation wizard. A finished read of the batch tree goes to `_redraw`, which first lets
 * `_refresh` update the standing cards in place and rebuilds the content when that returns false.
 * `year_` is the latest year read and `drawn_` the one last put on screen; comparing them decides
 * between the two paths. A wizard that answers true starts the read again, while resize and layout
 * events keep the button in its corner and last in the Tab round.
 */
#include "ui/institute/schedule/schedule_page.h"

#include "core/async.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/leave_card.h"
#include "ui/institute/schedule/grades_card.h"
#include "ui/institute/schedule/portion_card.h"
#include "ui/institute/schedule/schedule_cards.h"
#include "ui/institute/schedule/trainers_card.h"
#include "ui/institute/schedule/wizard/auto_generate_sheet.h"
#include "ui/widgets/common.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/text_functions.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ilv {

namespace {

constexpr int kColumn = 760;
// The floating button's distance from the window's edges, and the room a
// focused control keeps above it.
constexpr int kFabGap = 20;

QString yearLine(const BatchYear &y)
{
    return y.year + QStringLiteral(" \u00b7 ") + plural(y.grades.size(), QStringLiteral("grade")) +
           QStringLiteral(" \u00b7 ") + QString::number(y.total) + QStringLiteral(" students");
}

// Keeps the year's order, so `_refresh` takes the same grades in another order as a change.
QStringList gradeNamesOf(const BatchYear &y)
{
    QStringList out;
    for (const BatchGrade &g : y.grades)
        out << g.grade;
    return out;
}

// What the grades card shows of them: names, counts and sections.
bool sameGrades(const QList<BatchGrade> &a, const QList<BatchGrade> &b)
{
    // Flattens the grades to lines that compare in one step: grade "G1" of 30 with sections A of
    // 16 and B of 14 gives "G1/30", "A/16", "B/14" and an empty line. The empty line marks where a
    // grade ends.
    const auto shown = [](const QList<BatchGrade> &gs) {
        QStringList out;
        for (const BatchGrade &g : gs) {
            out << g.grade + QLatin1Char('/') + QString::number(g.total);
            for (const BatchSection &s : g.sections)
                out << s.section + QLatin1Char('/') + QString::number(s.count);
            out << QString();
        }
        return out;
    };
    return shown(a) == shown(b);
}

} // namespace

// ScheduleSummary

ScheduleSummary::ScheduleSummary(const BatchSchedule &schedule, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScheduleSummary"));
    // One missing date is enough for the callout, and the terms are then left out as well.
    if (schedule.from.isEmpty() || schedule.to.isEmpty()) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins({});
        l->addWidget(new Callout(QStringLiteral("Session dates aren't set \u2014 Auto generate needs them to know when "
                                                "the year runs."),
                                 Icon::calendar));
        return;
    }
    auto *flow = new FlowLayout(this, 6);
    flow->addWidget(
        new Tag(prettyDay(schedule.from) + QStringLiteral(" \u2013 ") + prettyDay(schedule.to), TagTone::quiet));
    for (const BatchTerm &t : schedule.terms)
        flow->addWidget(new Tag(t.name, TagTone::outline));
}

// SchedulePage

SchedulePage::SchedulePage(const QString &year, QWidget *parent)
    : Page(QStringLiteral("Schedule academics"), parent), name_(year)
{
    setObjectName(QStringLiteral("SchedulePage"));
    auto *host = new QVBoxLayout(body());
    host->setContentsMargins({});
    pane_ = new LoadPane;
    host->addWidget(pane_);
    // Must exist before the first `_redraw`, which shows or hides it and places it.
    fab_ = new Button(QStringLiteral("AUTO GENERATE"), Button::Filled, this);
    fab_->setObjectName(QStringLiteral("AutoGenerate"));
    fab_->setIcon(Icon::sparkle, 16);
    fab_->hide();
    connect(fab_, &QAbstractButton::clicked, this, [this] { _openWizard(); });
    // A control Tab brings under the button scrolls up clear of it.
    floatOver(fab_, kFabGap);
    _redraw();
    _load();
}

QStringList SchedulePage::gradeNames() const { return year_ ? gradeNamesOf(*year_) : QStringList(); }

void SchedulePage::_load()
{
    BatchService *service = &lookup<BatchService>(this);
    // Latest wins: a read started after another wizard answer supersedes it.
    load_.start([service] { return service->tree(); },
                [this](Outcome<BatchTree> r) {
                    // Cleared on failure too, so the waiting state ends either way. After a failed
                    // later read `year_` still matches `drawn_`, and the redraw takes the in-place
                    // path.
                    loading_ = false;
                    // A failure keeps the year on show (none after a failed first read).
                    if (r.ok())
                        year_ = r.value().year(name_);
                    _redraw();
                });
}

QWidget *SchedulePage::_trainersCard() { return new TrainersCard(name_, 1); }

void SchedulePage::_redraw()
{
    if (_refresh())
        return;
    // From here the content is replaced, so the pointers into the old one are dropped first. The
    // loading and missing-year branches leave them null, and the empty `drawn_` keeps `_refresh`
    // from using them.
    drawn_.reset();
    scroll_ = nullptr;
    column_ = nullptr;
    line_ = nullptr;
    summary_ = nullptr;
    gradesCard_ = nullptr;
    const QStringList grades = gradeNames();
    fab_->setVisible(!loading_ && !grades.isEmpty());
    if (loading_) {
        pane_->setContent(nullptr);
        pane_->showLoading();
    } else if (!year_) {
        auto *note = new EmptyNote(QStringLiteral("No academic year \"") + name_ + QStringLiteral("\"."));
        note->setObjectName(QStringLiteral("MissingYear"));
        pane_->showContent(centredState(note, kColumn));
    } else {
        auto *shown = new QWidget;
        ScrollColumn col = makeScrollColumn(shown, kColumn, {16, 16, 16, 90});
        col.layout->setSpacing(Space::m);
        const BatchYear &y = *year_;
        auto *heading = new TextLabel(QStringLiteral("Schedule academics"), T::display(ColorRole::ink));
        col.layout->addWidget(heading);
        line_ = new TextLabel(yearLine(y), T::small(ColorRole::muted));
        line_->setObjectName(QStringLiteral("ScheduleLine"));
        col.layout->addWidget(line_);
        summary_ = new ScheduleSummary(y.schedule);
        col.layout->addWidget(summary_);
        col.layout->addWidget(_trainersCard());
        gradesCard_ = new GradesCard(y.year, y.grades, 2);
        col.layout->addWidget(gradesCard_);
        if (!grades.isEmpty())
            col.layout->addWidget(new PortionCard(y.year, grades, 3));
        col.layout->addWidget(new LeaveCard(y.year, {}, 4));
        // These cards start on the first grade, so without grades they are not made; cards 1, 2
        // and 4 keep their numbers and the column has gaps.
        if (!grades.isEmpty()) {
            col.layout->addWidget(new TimetableCard(y.year, grades, 5));
            col.layout->addWidget(new ExamScheduleCard(y.year, grades, 6));
        }
        col.layout->addStretch();
        // Records what the cards were built from, for the next `_refresh` to compare with.
        drawn_ = y;
        scroll_ = col.scroll;
        column_ = col.layout;
        pane_->showContent(shown);
    }
    _placeFab();
}

// A later read of the year with the same grades keeps the cards where they
// are, open or closed: the lines above them show the new year and each card
// reads its records again in place (the wizard wrote timetables, the diary
// and exam dates). Holidays are not the wizard's to write.
bool SchedulePage::_refresh()
{
    // Other grade names need a full rebuild, since the portion, timetable and exam cards were
    // given their list of grades when made.
    if (loading_ || !year_ || !drawn_ || gradeNamesOf(*drawn_) != gradeNames())
        return false;
    const BatchYear &y = *year_;
    KeepPlace keep(scroll_);
    line_->setText(yearLine(y));
    auto *summary = new ScheduleSummary(y.schedule);
    // `replaceWidget` hands back the old layout item, which is the caller's to delete; the old
    // widget is not deleted with it and goes separately.
    delete column_->replaceWidget(summary_, summary);
    delete summary_;
    summary_ = summary;
    // The grades card is replaced rather than reloaded, and just when something it shows differs:
    // a section going from 16 to 17 students is enough.
    if (!sameGrades(drawn_->grades, y.grades)) {
        auto *card = new GradesCard(y.year, y.grades, 2);
        // Read from the old card before it is deleted, so that an open card is replaced by an open
        // one.
        const bool open = gradesCard_->isOpen();
        delete column_->replaceWidget(gradesCard_, card);
        delete gradesCard_;
        gradesCard_ = card;
        if (open)
            card->toggle();
    }
    const QWidget *shown = pane_->content();
    if (auto *c = shown->findChild<TrainersCard *>())
        c->reload();
    if (auto *c = shown->findChild<PortionCard *>())
        c->reload();
    // Null when the year has no grades, as the card was not made then.
    if (auto *c = shown->findChild<TimetableCard *>())
        c->reload();
    if (auto *c = shown->findChild<ExamScheduleCard *>())
        c->reload();
    // Set last: the comparison of grades above needs the year as it was drawn before.
    drawn_ = y;
    _fabLast();
    return true;
}

void SchedulePage::_openWizard()
{
    openAutoGenerate(this, name_, gradeNames(), [this](std::optional<bool> committed) {
        wizardClosed(committed ? std::optional<QVariant>(*committed) : std::nullopt);
    });
}

// Reads again on a bool true alone. The type is checked first because `toBool` also converts other
// values, so an int 1 would otherwise count as a commit; no answer or false leaves the page as it
// is.
void SchedulePage::wizardClosed(const std::optional<QVariant> &answer)
{
    if (answer && answer->metaType() == QMetaType::fromType<bool>() && answer->toBool())
        _load();
}

void SchedulePage::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    _placeFab();
}

bool SchedulePage::event(QEvent *e)
{
    // The cards fill in as their reads come back: each time, the floating
    // button goes back to the end of the Tab round, after them.
    if (e->type() == QEvent::LayoutRequest)
        _fabLast();
    return Page::event(e);
}

// Walks back from the last Tab stop to the first one that is not the button and puts the button
// after it: with stops chip, button, card, the button moves behind card. If the button is the sole
// stop, nothing changes.
void SchedulePage::_fabLast()
{
    const QList<QWidget *> stops = tabStopsByLayout(this);
    for (qsizetype i = stops.size() - 1; i >= 0; --i)
        if (stops.at(i) != fab_) {
            // Runs on each layout request, so the focus chain is left alone when the button
            // already follows.
            if (stops.at(i)->nextInFocusChain() != fab_)
                QWidget::setTabOrder(stops.at(i), fab_);
            return;
        }
}

// Places the button by hand, as no layout holds it: on a page of 800 by 600, a button of 160 by 40
// goes to x 620, y 540. Raising it keeps it above content added after it.
void SchedulePage::_placeFab()
{
    const QSize s = fab_->sizeHint();
    fab_->setGeometry(width() - s.width() - kFabGap, height() - s.height() - kFabGap, s.width(), s.height());
    fab_->raise();
    _fabLast();
}

} // namespace ilv

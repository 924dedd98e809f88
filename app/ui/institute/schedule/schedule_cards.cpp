/*
 * Builds the rows of choice chips and the timetable and exam cards that use them. The timetable
 * card starts reading its grade's week when it is made and holds the answer in members, so closing
 * drops just the widgets and opening draws again from what is held. The exam card has no exams
 * card until it is opened, and makes a new one for each opening or change of grade. Both make
 * their chips anew on a redraw, so a chip's action must not run inside its own click.
 */
#include "ui/institute/schedule/schedule_cards.h"

#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/grade_exams_card.h"
#include "ui/institute/academic/timetable_grid.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/tab_order.h"

#include <QFontMetricsF>
#include <QPainter>
#include "core/async.h"
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

namespace {

// A rounded chip: `accent` when selected, `surface` with a line border
// otherwise.
const ChipStyle kGradeChip{.radius = ChipStyle::kPill,
                           .padX = 11,
                           .padY = 6,
                           .fontLine = true,
                           .text = T::title(ColorRole::ink2).withSize(TextSize::pill)};

// An empty nested layout that holds a place in `parent`: its widgets can be cleared and refilled
// without disturbing the order of the slots around it.
QVBoxLayout *slotIn(QVBoxLayout *parent)
{
    auto *l = new QVBoxLayout;
    l->setContentsMargins({});
    l->setSpacing(0);
    parent->addLayout(l);
    return l;
}

} // namespace

QWidget *chipRow(QObject *context, const QString &key, const QStringList &labels, const QString &selected,
                 const std::function<void(const QString &)> &onTap)
{
    auto *row = new QWidget;
    auto *flow = new FlowLayout(row, 6);
    for (const QString &label : labels) {
        // Later, under `context`: the action may replace the row.
        // One of a row's grades or sections at a time; a click runs the
        // action at once, either way.
        auto *chip = new Chip(label, kGradeChip, Chip::Choice::single);
        chip->setObjectName(QStringLiteral("GradeChip"));
        chip->setCheckable(true);
        chip->setSelected(label == selected);
        QObject::connect(chip, &QAbstractButton::clicked, chip,
                         [tap = guard(context, [onTap, label] { onTap(label); })]() mutable { tap(); });
        setPlaceKey(chip, key + QLatin1Char('/') + label);
        flow->addWidget(chip);
    }
    return row;
}

// TimetableCard

TimetableCard::TimetableCard(const QString &year, const QStringList &grades, int cardNumber, QWidget *parent)
    : ScheduleCard(QStringLiteral("Timetable"), QStringLiteral("The generated grid, per grade and section"), year,
                   grades, cardNumber, parent)
{
    setObjectName(QStringLiteral("TimetableCard"));
    _load();
}

// The full read, for a first load, a new grade or a retry: the waiting pane takes the grid's place
// until the answer. The task captures copies of year and grade, so a later pick cannot change what
// this read asks for.
void TimetableCard::_load()
{
    loading_ = true;
    _redraw();
    const QString year = year_, grade = grade_;
    BatchService *service = &lookup<BatchService>(this);
    // Latest wins: an answer for a grade chosen before is dropped.
    query_.start([service, year, grade] { return service->timetables(year, grade); },
                 [this](Outcome<GradeTimetables> r) {
                     // A failure empties the timetables too, so no week of the grade chosen before
                     // is left under the new grade's chip.
                     failed_ = !r.ok();
                     timetables_ = r.ok() ? r.value() : GradeTimetables{};
                     // A full read does not keep the section: it starts at the first one, or at
                     // none when the answer has no sections.
                     section_ = timetables_.sections.isEmpty() ? QString() : timetables_.sections.first().section;
                     loading_ = false;
                     _redraw();
                 });
}

void TimetableCard::reload()
{
    // The quiet read below never clears `loading_`. Started over a pending full read it would
    // supersede that answer and leave the waiting pane up, so the full read is started again
    // instead.
    if (loading_) {
        _load();
        return;
    }
    const QString year = year_, grade = grade_;
    BatchService *service = &lookup<BatchService>(this);
    query_.start([service, year, grade] { return service->timetables(year, grade); },
                 [this](Outcome<GradeTimetables> r) {
                     // A failed read again keeps what is shown.
                     if (!r.ok())
                         return;
                     failed_ = false;
                     timetables_ = r.value();
                     // With "B" chosen, an answer that still has "B" keeps it; one that has just
                     // "A" and "C" moves the choice to "A".
                     if (!timetables_.forSection(section_))
                         section_ = timetables_.sections.isEmpty() ? QString() : timetables_.sections.first().section;
                     _redraw();
                 });
}

void TimetableCard::_pickGrade(const QString &grade)
{
    grade_ = grade;
    _load();
}

// Needs no read: the answer held covers the grade's sections, and the redraw hands the standing
// grid another one.
void TimetableCard::_pickSection(const QString &section)
{
    section_ = section;
    _redraw();
}

void TimetableCard::opened() { _redraw(); }

// These widgets went with the content, so the pointers must be null before the next `_redraw`,
// which builds afresh when `content_` is null. Timetables, grade and section stay for the next
// opening.
void TimetableCard::closed()
{
    content_ = nullptr;
    gradeSlot_ = sectionSlot_ = gridSlot_ = nullptr;
    grid_ = nullptr;
    other_ = nullptr;
}

void TimetableCard::_redraw()
{
    // A read may end while the card is closed; its answer is already stored, and `opened` draws
    // it.
    if (!isOpen())
        return;
    KeepPlace keep(nullptr, this);
    // Made once per opening. Later redraws refill the three slots, which is what lets the grid
    // outlive a change of section.
    if (!content_) {
        content_ = new QWidget;
        auto *l = new QVBoxLayout(content_);
        l->setContentsMargins({});
        l->setSpacing(Space::m);
        gradeSlot_ = slotIn(l);
        sectionSlot_ = slotIn(l);
        gridSlot_ = slotIn(l);
        setChild(content_);
    }
    clearLayout(gradeSlot_);
    gradeSlot_->addWidget(
        chipRow(this, QStringLiteral("timetable/grade"), grades_, grade_, [this](const QString &g) { _pickGrade(g); }));
    clearLayout(sectionSlot_);
    // The pane or note goes on every redraw, also when the grid takes its place; deleting null is
    // harmless.
    delete other_;
    other_ = nullptr;

    if (loading_ || !timetables_.generated()) {
        // The next grid starts afresh.
        delete grid_;
        grid_ = nullptr;
        if (loading_) {
            other_ = LoadPane::partWaiting();
        } else if (failed_) {
            // A failed read is told as one, never as a grade not generated.
            other_ = new FailureNote(QStringLiteral("Could not load the timetable."), this, [this] { _load(); });
        } else {
            other_ = new EmptyNote(QStringLiteral("Not generated yet \u2014 run Auto generate to lay out the week."));
        }
        gridSlot_->addWidget(other_);
        content_->updateGeometry();
        orderTabsByLayout(this); // the chips are made anew
        return;
    }
    QStringList names, labels;
    for (const SectionTimetable &s : timetables_.sections) {
        names << s.section;
        labels << QStringLiteral("Sec ") + s.section;
    }
    // Chips carry labels while the card keeps bare names, so the two lists run in step: a tap on
    // "Sec B" finds its index among the labels and picks the name at that index. A section not in
    // the list marks no chip.
    const qsizetype at = names.indexOf(section_);
    sectionSlot_->addWidget(
        chipRow(this, QStringLiteral("timetable/section"), labels, at < 0 ? QString() : labels[at],
                [this, names, labels](const QString &l) { _pickSection(names.value(labels.indexOf(l))); }));
    if (!grid_) {
        grid_ = new TimetableGrid;
        gridSlot_->addWidget(grid_);
    }
    grid_->setInput({year_, grade_, section_, timetables_.from, timetables_.to, timetables_.forSection(section_), {}});
    content_->updateGeometry();
    // The chips are made anew: Tab reaches them before the week and the
    // cards below.
    orderTabsByLayout(this);
}

// ExamScheduleCard

ExamScheduleCard::ExamScheduleCard(const QString &year, const QStringList &grades, int cardNumber, QWidget *parent)
    : ScheduleCard(QStringLiteral("Exam schedule"), QStringLiteral("Terms and their dates, per grade"), year, grades,
                   cardNumber, parent)
{
    setObjectName(QStringLiteral("ExamScheduleCard"));
}

// Does nothing while closed: `exams_` is null then, and the next opening makes a new exams card.
void ExamScheduleCard::reload()
{
    if (exams_)
        exams_->reload();
}

void ExamScheduleCard::opened() { _redraw(); }

void ExamScheduleCard::closed() { exams_ = nullptr; }

// Rebuilds the whole content, chips included, with `exams_` pointing at the new card before the
// old content is replaced.
void ExamScheduleCard::_redraw()
{
    KeepPlace keep(nullptr, this);
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins({});
    l->setSpacing(Space::m);
    l->addWidget(chipRow(this, QStringLiteral("exams/grade"), grades_, grade_, [this](const QString &g) {
        // The grade already shown: nothing to read again.
        if (g == grade_)
            return;
        grade_ = g;
        _redraw();
    }));
    // One exams card per (year, grade): a new choice makes a new card.
    exams_ = new GradeExamsCard(year_, grade_);
    exams_->setProperty("key", year_ + QLatin1Char(':') + grade_);
    l->addWidget(exams_);
    setChild(content);
}

} // namespace ilv

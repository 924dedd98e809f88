#include "ui/institute/schedule/schedule_page.h"

#include "core/async.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "ui/institute/academic/leave_card.h"
#include "ui/institute/schedule/grades_card.h"
#include "ui/institute/schedule/portion_card.h"
#include "ui/institute/schedule/schedule_cards.h"
#include "ui/institute/schedule/trainers_card.h"
#include "ui/institute/schedule/wizard/auto_generate.h"
#include "ui/widgets/common.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_functions.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace ilv {

namespace {

constexpr int kColumn = 760;

} // namespace

// ScheduleSummary

ScheduleSummary::ScheduleSummary(const BatchSchedule &schedule, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScheduleSummary"));
    if (schedule.from.isEmpty() || schedule.to.isEmpty()) {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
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
    host->setContentsMargins(0, 0, 0, 0);
    pane_ = new LoadPane;
    host->addWidget(pane_);
    fab_ = new Button(QStringLiteral("AUTO GENERATE"), Button::Filled, this);
    fab_->setObjectName(QStringLiteral("AutoGenerate"));
    fab_->setIcon(Icon::sparkle, 16);
    fab_->hide();
    connect(fab_, &QAbstractButton::clicked, this, [this] { _openWizard(); });
    _redraw();
    _load();
}

QStringList SchedulePage::gradeNames() const
{
    QStringList out;
    if (year_)
        for (const BatchGrade &g : year_->grades)
            out << g.grade;
    return out;
}

void SchedulePage::_load()
{
    BatchService *service = &lookup<BatchService>(this);
    // Latest wins: a read started after another wizard answer supersedes it.
    load_.start([service] { return service->tree(); },
                [this](Outcome<BatchTree> r) {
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
        // After a reload the cards start afresh with the new year.
        auto *shown = new QWidget;
        ScrollColumn col = makeScrollColumn(shown, kColumn, {16, 16, 16, 90});
        col.layout->setSpacing(12);
        const BatchYear &y = *year_;
        auto *heading = new TextLabel(QStringLiteral("Schedule academics"), T::display(ColorRole::ink));
        col.layout->addWidget(heading);
        auto *line =
            new TextLabel(y.year + QStringLiteral(" \u00b7 ") + plural(grades.size(), QStringLiteral("grade")) +
                              QStringLiteral(" \u00b7 ") + QString::number(y.total) + QStringLiteral(" students"),
                          T::small(ColorRole::muted));
        line->setObjectName(QStringLiteral("ScheduleLine"));
        col.layout->addWidget(line);
        col.layout->addWidget(new ScheduleSummary(y.schedule));
        col.layout->addWidget(_trainersCard());
        col.layout->addWidget(new GradesCard(y.year, y.grades, 2));
        if (!grades.isEmpty())
            col.layout->addWidget(new PortionCard(y.year, grades, 3));
        col.layout->addWidget(new LeaveCard(y.year, {}, 4));
        if (!grades.isEmpty()) {
            col.layout->addWidget(new TimetableCard(y.year, grades, 5));
            col.layout->addWidget(new ExamScheduleCard(y.year, grades, 6));
        }
        col.layout->addStretch();
        pane_->showContent(shown);
    }
    _placeFab();
}

void SchedulePage::_openWizard()
{
    openAutoGenerate(this, name_, gradeNames(), [this](std::optional<bool> committed) {
        wizardClosed(committed ? std::optional<QVariant>(*committed) : std::nullopt);
    });
}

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

void SchedulePage::_placeFab()
{
    const QSize s = fab_->sizeHint();
    fab_->setGeometry(width() - s.width() - 20, height() - s.height() - 20, s.width(), s.height());
    fab_->raise();
}

} // namespace ilv

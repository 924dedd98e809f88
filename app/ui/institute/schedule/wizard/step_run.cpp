/*
 * Runs the generate and commit step as a state machine over phase_: idle offers the start, running
 * waits for the plan, preview shows it, committing waits for the write, and done shows the counts.
 * A failed generation goes back to idle and a failed commit back to preview, both with error_ set.
 * _show rebuilds the body from phase_, so the handlers set phase_ and the data it needs first and
 * call _show after. When it is unclear whether a commit was written, _readBack asks the service
 * before the preview returns.
 */
#include "ui/institute/schedule/wizard/step_run.h"

#include "core/async.h"
#include "core/unsure_text.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/schedule/wizard/plan_preview.h"
#include "ui/institute/schedule/wizard/wizard_parts.h"
#include "ui/widgets/common.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/overlays.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ilv::wizard {

namespace {

// The 52-px accent square with an icon at 26 px.
QWidget *badge(Icon icon)
{
    auto *box = new Box(ColorRole::accent, 14, ColorRole::accent);
    box->setFixedSize(52, 52);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins({});
    l->addWidget(new IlvIcon(icon, 26, ColorRole::onAccent), 0, Qt::AlignCenter);
    return box;
}

TextLabel *centred(const QString &text, const TextStyle &style)
{
    auto *t = new TextLabel(text, style);
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return t;
}

// A centred progress ring with a title and a subtitle.
QWidget *spinnerView(const QString &title, const QString &subtitle)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("RunSpinner"));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 40, 0, 40);
    l->setSpacing(0);
    l->addWidget(new Spinner, 0, Qt::AlignHCenter);
    l->addSpacing(Space::l);
    l->addWidget(centred(title, T::title(ColorRole::ink).withSize(TextSize::section)));
    l->addSpacing(Space::xs);
    l->addWidget(centred(subtitle, T::small(ColorRole::muted)));
    return w;
}

Button *wideButton(const QString &label, std::optional<Icon> icon)
{
    auto *b = new Button(label, Button::Filled);
    if (icon)
        b->setIcon(*icon, 16);
    b->setFixedHeight(46);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

// Either callback may be empty; both are tested before use. committed tells the owner that the
// plan is in the records, and close serves the CLOSE button of the done phase.
StepRun::StepRun(const QString &year, std::function<void()> committed, std::function<void()> close, QWidget *parent)
    : QWidget(parent), year_(year), committed_(std::move(committed)), close_(std::move(close))
{
    setObjectName(QStringLiteral("StepRun"));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins({});
    body_->setSpacing(0);
    _show();
}

QString StepRun::backupLine(const CommitResult &result)
{
    // With nothing replaced the string is empty, and _done then leaves out both the line and its
    // spacing.
    if (result.backupCount <= 0)
        return {};
    return QStringLiteral("Replaced ") + grouped(result.backupCount) +
           QStringLiteral(" existing records \u2014 backed up first.");
}

// Dereferences plan_ in the preview phase and, through _done, result_ in the done phase, so these
// must be filled before the call.
void StepRun::_show()
{
    // The focus on a control of the phase that goes waits on the step (never
    // on the sheet's close button) and goes to the next phase's first control.
    KeepPlace keep(nullptr, this);
    clearLayoutLater(body_);
    QWidget *shown = nullptr;
    switch (phase_) {
    case Phase::idle: shown = _idle(); break;
    case Phase::running:
        shown = spinnerView(QStringLiteral("Generating\u2026"),
                            QStringLiteral("Laying out the week, pacing chapters, assigning teachers."));
        break;
    // Each pass builds a new Preview, so after a failed commit the choice is back at the first
    // grade and section.
    case Phase::preview: shown = new Preview(*plan_, error_, [this] { _commit(); }); break;
    case Phase::committing:
        shown = spinnerView(QStringLiteral("Writing to the records\u2026"),
                            QStringLiteral("Timetables, the diary and exam dates."));
        break;
    case Phase::done: shown = _done(); break;
    }
    body_->addWidget(shown);
    body_->addStretch();
    keep.fallback(shown);
}

QWidget *StepRun::_idle()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("RunIdle"));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins({});
    l->setSpacing(0);
    l->addWidget(badge(Icon::sparkle), 0, Qt::AlignHCenter);
    l->addSpacing(Space::m);
    l->addWidget(centred(QStringLiteral("Ready to generate"), T::title(ColorRole::ink).withSize(TextSize::headline)));
    l->addSpacing(Space::xs);
    l->addWidget(centred(QStringLiteral("The scheduler builds the weekly timetable, places every chapter on a day, "
                                        "assigns teachers, and suggests exam dates. Nothing is written until you "
                                        "confirm the preview."),
                         T::small(ColorRole::muted)));
    // Set when the last generation failed; the button below is then the way to try again.
    if (error_) {
        l->addSpacing(Space::m);
        l->addWidget(Callout::failure(*error_));
    }
    l->addSpacing(Space::l);
    auto *go = wideButton(QStringLiteral("START GENERATING"), Icon::sparkle);
    connect(go, &QAbstractButton::clicked, this, [this] { _generate(); });
    l->addWidget(go);
    return w;
}

QWidget *StepRun::_done()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("RunDone"));
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins({});
    l->setSpacing(0);
    l->addWidget(badge(Icon::tick), 0, Qt::AlignHCenter);
    l->addSpacing(Space::m);
    l->addWidget(
        centred(QStringLiteral("Done \u2014 the plan is live"), T::title(ColorRole::ink).withSize(TextSize::headline)));
    l->addSpacing(Space::ml);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(Space::s);
    tiles->addWidget(new StatTile(QString::number(result_->timetables), QStringLiteral("Timetables")), 1);
    tiles->addWidget(new StatTile(grouped(result_->periodRecords), QStringLiteral("Diary periods")), 1);
    tiles->addWidget(new StatTile(QString::number(result_->examsDated), QStringLiteral("Exams dated")), 1);
    l->addLayout(tiles);
    const QString backup = backupLine(*result_);
    if (!backup.isEmpty()) {
        l->addSpacing(Space::sm);
        auto *b = centred(backup, T::small(ColorRole::muted));
        b->setObjectName(QStringLiteral("BackupLine"));
        l->addWidget(b);
    }
    l->addSpacing(Space::l);
    auto *close = wideButton(QStringLiteral("CLOSE"), std::nullopt);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (close_)
            close_();
    });
    l->addWidget(close);
    return w;
}

void StepRun::_generate()
{
    // A second click while a request is out finds phase_ no longer idle and does nothing. That is
    // why phase_ changes before the request is made.
    if (phase_ != Phase::idle)
        return;
    phase_ = Phase::running;
    error_.reset();
    _show();
    within(this).run(lookup<BatchService>(this).generate(year_), [this](Outcome<GenPlan> r) {
        if (r.ok()) {
            // The plan is stored before _show runs, since the preview phase reads it without a
            // test.
            plan_ = std::move(r.value());
            phase_ = Phase::preview;
        } else {
            error_ = r.description();
            phase_ = Phase::idle;
        }
        _show();
    });
}

void StepRun::_commit()
{
    // One confirmation and one commit at a time.
    if (phase_ != Phase::preview || asking_)
        return;
    // Needed because phase_ is still preview while the dialog is open and could not hold off a
    // second click by itself.
    asking_ = true;
    confirmDialog(
        this, QStringLiteral("Assign to records"),
        QStringLiteral("This replaces the year's existing timetable and daily plan. A backup is taken first."),
        QStringLiteral("Assign"), [this](bool yes) {
            // Cleared for either answer, so ASSIGN works again after a no. The phase is tested
            // once more because the answer comes later than the click.
            asking_ = false;
            if (!yes || phase_ != Phase::preview)
                return;
            phase_ = Phase::committing;
            error_.reset();
            _show();
            within(this).run(lookup<BatchService>(this).commit(year_), [this](Outcome<CommitResult> r) {
                if (r.ok()) {
                    result_ = r.value();
                    phase_ = Phase::done;
                    // The done view is up before the owner is told, so whatever the owner does in
                    // answer finds this step finished.
                    _show();
                    if (committed_)
                        committed_();
                } else if (r.writeUncertain() && !plan_->grades.isEmpty()) {
                    // The write may or may not have gone through, so neither success nor failure
                    // can be told yet. The test for grades matters because _readBack takes the
                    // first one; with none, the outcome's description is shown instead.
                    _readBack();
                } else {
                    // A plain failure keeps plan_, so the user can assign again without generating
                    // anew.
                    error_ = r.description();
                    phase_ = Phase::preview;
                    _show();
                }
            });
        });
}

void StepRun::_readBack()
{
    // The commit may have been written: the spinner stays, so ASSIGN is not
    // offered again, until the first grade's timetable tells.
    within(this).run(lookup<BatchService>(this).timetables(year_, plan_->grades.first().grade),
                     [this](Outcome<GradeTimetables> r) {
                         // There are three cases: the timetable is there (recordedText), the read
                         // worked but shows none (notShownText), or the read failed as well
                         // (text).
                         const bool stored = r.ok() && r.value().generated();
                         error_ = stored ? unsure::recordedText() : r.ok() ? unsure::notShownText() : unsure::text();
                         // The stored case returns to the preview too: there is no CommitResult
                         // here, and _done needs one for its counts.
                         phase_ = Phase::preview;
                         _show();
                         // A timetable found this way counts as a commit, so the owner hears of it
                         // just as after a confirmed one.
                         if (stored && committed_)
                             committed_();
                     });
}

} // namespace ilv::wizard

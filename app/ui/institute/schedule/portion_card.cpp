/*
 * Shows which chapters of a grade are taught this year and switches them one by one. A tap on a
 * chapter pill goes from the subject's row through its callback to the card, which sends the
 * change and takes the whole portion from the answer; nothing is flipped on screen before that.
 * Reads of the portion go through one query where the latest wins, while switches are tracked by a
 * key for each chapter, so different chapters can be switched side by side. All display is derived
 * from the portion held, the loading and failed flags and the chosen grade, so these are set
 * before each redraw.
 */
#include "ui/institute/schedule/portion_card.h"

#include "core/async.h"
#include "core/unsure_writes.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/schedule/schedule_cards.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/tab_order.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

namespace {

// A layout of its own for one part of the card, so that this part can be cleared and filled again
// without touching its neighbours.
QVBoxLayout *slotIn(QVBoxLayout *parent, int spacing = 0)
{
    auto *l = new QVBoxLayout;
    l->setContentsMargins({});
    l->setSpacing(spacing);
    parent->addLayout(l);
    return l;
}

// With 12 of 15 chapters included, 40 of 52 hours and the middle " chapters · " this gives "12 of
// 15 chapters · 40 of 52 hrs".
QString totalsLine(const ScopeTotals &t, const QString &middle)
{
    return QString::number(t.included) + QStringLiteral(" of ") + QString::number(t.chapters) + middle +
           QString::number(t.hours) + QStringLiteral(" of ") + QString::number(t.allHours) + QStringLiteral(" hrs");
}

// One chapter: `accent` while included, struck through and muted while
// dropped, with its hours when it has any.
const ChipStyle kChapterPill{
    .idle = {.line = ColorRole::line, .text = ColorRole::muted, .strike = true},
    .selected = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent},
    .radius = ChipStyle::kPill,
    .padX = 9,
    .padY = 5,
    .fontLine = true,
    .slack = 1,
    .text = T::small(ColorRole::muted).withWeight(600),
    .align = Qt::AlignLeft,
    .detail = ChipStyle::Detail{.gap = 5,
                                .idle = T::mono(ColorRole::muted, TextSize::caption),
                                .selected = T::mono(ColorRole::onAccent, TextSize::caption).withOpacity(0.7)},
};

Chip *chapterPill(const ScopeChapter &chapter, std::function<void()> onTap)
{
    auto *pill = new Chip(chapter.name, kChapterPill, Chip::Choice::toggle);
    pill->setObjectName(QStringLiteral("ChapterPill"));
    pill->setSelected(chapter.included);
    pill->setAccessibleDescription(chapter.included ? QStringLiteral("Included") : QStringLiteral("Dropped"));
    // A chapter with 0 hours gets no detail, not "0h".
    if (chapter.hours > 0)
        pill->setDetail(QString::number(chapter.hours) + QStringLiteral("h"));
    QObject::connect(pill, &QAbstractButton::clicked, pill, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return pill;
}

} // namespace

// SubjectPortion

SubjectPortion::SubjectPortion(const ScopeSubject &subject, ToggleChapter onToggle, QWidget *parent)
    : Box(ColorRole::surface, Radius::box, ColorRole::line, parent), subject_(subject), onToggle_(std::move(onToggle))
{
    setObjectName(QStringLiteral("SubjectPortion"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(0);
    auto *head = new TapArea(subject.name);
    head->setObjectName(QStringLiteral("SubjectHeader"));
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(Space::margins(Space::m, Space::sm));
    hl->setSpacing(Space::sm);
    hl->addWidget(new IlvIcon(Icon::book, 18, ColorRole::ink2), 0, Qt::AlignTop);
    headBox_ = new QWidget;
    head_ = new QVBoxLayout(headBox_);
    head_->setContentsMargins({});
    head_->setSpacing(0);
    hl->addWidget(headBox_, 1);
    chevron_ = new IlvChevron(false, 16);
    hl->addWidget(chevron_);
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    headBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *w : head->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(head, &QAbstractButton::clicked, this, &SubjectPortion::_toggle);
    layout_->addWidget(head);
    _redraw();
}

// The index is left alone even if the new subject has fewer regulations; selectedIndex() brings it
// into range whenever it is used.
void SubjectPortion::setSubject(const ScopeSubject &subject)
{
    subject_ = subject;
    _redraw();
}

int SubjectPortion::selectedIndex() const
{
    if (subject_.regulations.isEmpty())
        return -1;
    // With index_ 2 and two regulations left this gives 1. index_ itself stays 2, so the third
    // regulation is shown again if a later portion brings it back.
    return std::clamp(index_, 0, int(subject_.regulations.size()) - 1);
}

// The pointer leads into subject_ and is good only until the subject is replaced, so callers must
// not keep it.
const ScopeRegulation *SubjectPortion::selected() const
{
    const int at = selectedIndex();
    return at < 0 ? nullptr : &subject_.regulations.at(at);
}

void SubjectPortion::_toggle()
{
    open_ = !open_;
    chevron_->setOpen(open_);
    _redraw();
}

// Made of kind and name instead of the position, so a chip or pill built again for the same
// subject gets the key of the one it replaces. Kind "k" and name "Maths" give "portion/k/Maths".
QString SubjectPortion::_key() const
{
    return QStringLiteral("portion/") + subject_.kind + QLatin1Char('/') + subject_.name;
}

void SubjectPortion::_redraw()
{
    // Lives until the method returns and so spans both the removal of the old widgets and the
    // making of the new ones.
    KeepPlace keep(nullptr, this);
    // Header texts.
    clearLayout(head_);
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::xs);
    auto *name = new TextLabel(subject_.name, T::title(ColorRole::ink).withSize(TextSize::cardTitle));
    name->setWrapping(false);
    name->setObjectName(QStringLiteral("SubjectName"));
    top->addWidget(name, 1);
    if (subject_.isExtra())
        top->addWidget(new Tag(QStringLiteral("extra"), TagTone::outline));
    const ScopeTotals &t = subject_.totals;
    // Shown only for a subject dropped in part: 12 of 15 chapters included gives "3 dropped". With
    // all or none included there is no tag, and the totals line below tells it.
    if (t.included > 0 && t.included < t.chapters)
        top->addWidget(
            new Tag(QString::number(t.chapters - t.included) + QStringLiteral(" dropped"), TagTone::outline));
    head_->addLayout(top);
    head_->addSpacing(Space::hair);
    head_->addWidget(new TextLabel(totalsLine(t, QStringLiteral(" chapters \u00b7 ")), T::small(ColorRole::muted)));
    // The labels were just made anew, so the mark set in the constructor does not cover them;
    // without it they would take the clicks meant for the header. It comes after addLayout, which
    // is what makes the labels of `top` children of headBox_.
    for (QWidget *w : headBox_->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    delete body_;
    body_ = nullptr;
    if (open_) {
        body_ = new QWidget;
        auto *l = new QVBoxLayout(body_);
        l->setContentsMargins(Space::m, 0, Space::m, Space::m);
        l->setSpacing(Space::sm);
        const ScopeRegulation *reg = selected();
        if (!reg || reg->chapters.isEmpty()) {
            l->addWidget(new EmptyNote(QStringLiteral("No chapters under this regulation.")));
        } else {
            // A single regulation offers no choice and gets no chips. Otherwise each label carries
            // its counts, such as "R1 (12/15)", so the labels change whenever a chapter is
            // switched.
            if (subject_.regulations.size() > 1) {
                QStringList labels;
                for (const ScopeRegulation &r : std::as_const(subject_.regulations))
                    labels << r.name + QStringLiteral(" (") + QString::number(r.totals.included) + QLatin1Char('/') +
                                  QString::number(r.totals.chapters) + QLatin1Char(')');
                l->addWidget(chipRow(this, _key() + QStringLiteral("/regulation"), labels, labels.at(selectedIndex()),
                                     [this, labels](const QString &label) {
                                         // The chip row answers with the label, so the index is
                                         // looked up in the copy of the labels the chips were made
                                         // from.
                                         index_ = int(labels.indexOf(label));
                                         _redraw();
                                     }));
            }
            auto *pills = new QWidget;
            pills->setObjectName(QStringLiteral("ChapterPills"));
            auto *flow = new FlowLayout(pills, 6);
            // The name and each chapter are copied into the tap handlers, since `reg` points into
            // subject_, which setSubject() replaces. The subject itself is read at the time of the
            // tap.
            const QString regName = reg->name;
            for (const ScopeChapter &c : reg->chapters) {
                auto *pill = chapterPill(c, [this, regName, c] {
                    if (onToggle_)
                        onToggle_(subject_, regName, c);
                });
                setPlaceKey(pill, _key() + QLatin1Char('/') + regName + QLatin1Char('/') + c.name);
                flow->addWidget(pill);
            }
            l->addWidget(pills);
            const ScopeTotals &rt = reg->totals;
            l->addWidget(new TextLabel(reg->name + QStringLiteral(" \u2014 ") + QString::number(rt.included) +
                                           QStringLiteral(" of ") + QString::number(rt.chapters) +
                                           QStringLiteral(" chapters, ") + QString::number(rt.hours) +
                                           QStringLiteral(" hrs to teach."),
                                       T::small(ColorRole::muted)));
        }
        layout_->addWidget(body_);
        orderTabsByLayout(this); // the pills are reached under their subject
    }
    updateGeometry();
}

// PortionCard

QString PortionCard::subtitleFor(const std::optional<GradeScope> &scope)
{
    // No portion reads as loading here. The case of a failed read is told apart in _redraw(),
    // which has the flags for it.
    if (!scope)
        return QStringLiteral("Loading\u2026");
    return totalsLine(scope->totals, QStringLiteral(" chapters in the portion \u00b7 "));
}

// The read starts with the card and not with its opening, because the subtitle on the closed card
// needs the totals.
PortionCard::PortionCard(const QString &year, const QStringList &grades, int cardNumber, QWidget *parent)
    : ScheduleCard(QStringLiteral("Syllabus"), subtitleFor(std::nullopt), year, grades, cardNumber, parent)
{
    setObjectName(QStringLiteral("PortionCard"));
    _loadScope();
}

void PortionCard::_loadScope()
{
    // Set before the redraw below, which then shows the spinner and makes no rows, even if scope_
    // still holds the grade chosen before.
    loading_ = true;
    // The spinner takes the rows' place: those of the answer start closed at
    // the first regulation.
    if (subjects_)
        clearLayout(subjects_);
    // rows_ holds plain pointers to the widgets just cleared from subjects_, so the two must be
    // emptied together.
    rows_.clear();
    _redraw();
    BatchService *service = &lookup<BatchService>(this);
    const QString year = year_, grade = grade_;
    // Latest wins: an answer for a grade chosen before is dropped.
    query_.start([service, year, grade] { return service->scope(year, grade); },
                 [this](Outcome<GradeScope> r) {
                     failed_ = !r.ok();
                     // A failed read leaves no portion behind, so that one of another grade is not
                     // taken for this grade's.
                     scope_ = r.ok() ? std::optional(r.value()) : std::nullopt;
                     loading_ = false;
                     _redraw();
                 });
}

void PortionCard::reload()
{
    // Without a portion to keep on show, or while a read is still running, this is a full load
    // with its spinner.
    if (loading_ || !scope_) {
        _loadScope();
        return;
    }
    BatchService *service = &lookup<BatchService>(this);
    const QString year = year_, grade = grade_;
    // loading_ stays false here, so the rows remain and can be used during the read. It shares
    // query_ with _loadScope(), so choosing another grade meanwhile drops this answer.
    query_.start([service, year, grade] { return service->scope(year, grade); },
                 [this](Outcome<GradeScope> r) {
                     // A failed read again keeps what is shown.
                     if (!r.ok())
                         return;
                     scope_ = r.value();
                     _redraw();
                 });
}

bool PortionCard::isSwitching(const QString &kind, const QString &subject, const QString &regulation,
                              const QString &chapter) const
{
    return switching_.isBusy(switchKey(grade_, kind, subject, regulation, chapter));
}

QString PortionCard::switchKey(const QString &grade, const QString &kind, const QString &subject,
                               const QString &regulation, const QString &chapter)
{
    // Joined with a control character that names are not expected to hold. With a slash, "a/b" and
    // "c" would give the same key as "a" and "b/c", and one chapter would block the other.
    return QStringList{grade, kind, subject, regulation, chapter}.join(QChar(0x1f));
}

void PortionCard::_toggle(const ScopeSubject &subject, const QString &regulation, const ScopeChapter &chapter)
{
    // Copied because the user may choose another grade before the answer. The request, the key and
    // the checks in the answer must all mean the grade that was tapped.
    const QString grade = grade_;
    // One switch of a chapter at a time: a second tap before the answer
    // would send the same change again.
    const QString key = switchKey(grade, subject.kind, subject.name, regulation, chapter.name);
    if (switching_.isBusy(key))
        return;
    switching_.mark(key);
    // Sends the opposite of the state the tapped pill showed. `included` in the handler is the
    // state asked for: dropping an included chapter sends false, and a later read confirms the
    // switch if it shows false.
    within(this).run(lookup<BatchService>(this).setChapterIncluded(year_, grade, subject.kind, subject.name, regulation,
                                                                   chapter.name, !chapter.included),
                     [this, grade, key, kind = subject.kind, subject = subject.name, regulation, chapter = chapter.name,
                      included = !chapter.included](Outcome<GradeScope> r) {
                         // Handled before the plain failure, since here the service may have made
                         // the change and a second tap could send it again.
                         if (r.writeUncertain()) {
                             // The chapter stays busy until the portion read
                             // again tells whether it went through.
                             showMessage(this, r.description());
                             _recheck(grade, key, [=](const GradeScope &read) {
                                 // Finds the chapter by kind and names in the new read. A chapter
                                 // no longer there counts as a switch that does not show.
                                 for (const ScopeSubject &s : read.subjects)
                                     if (s.kind == kind && s.name == subject)
                                         for (const ScopeRegulation &g : s.regulations)
                                             if (g.name == regulation)
                                                 for (const ScopeChapter &c : g.chapters)
                                                     if (c.name == chapter)
                                                         return c.included == included;
                                 return false;
                             });
                             return;
                         }
                         // The outcome is known, so the key is freed before the other checks.
                         // Freed after them, a failure or a change of grade would leave the
                         // chapter busy for good.
                         switching_.unmark(key);
                         if (!r.ok()) {
                             showMessage(this, r.description());
                             return;
                         }
                         if (grade != grade_)
                             return; // another grade is on show now
                         // The answer is the whole portion, so the pills, the subject's totals and
                         // the subtitle change together.
                         scope_ = r.value();
                         _redraw();
                     });
}

// Runs apart from query_, where a newer read would drop the answer and the chapter would stay
// busy.
void PortionCard::_recheck(const QString &grade, const QString &key, std::function<bool(const GradeScope &)> shows)
{
    within(this).run(lookup<BatchService>(this).scope(year_, grade),
                     [this, grade, key, shows = std::move(shows)](Outcome<GradeScope> r) {
                         // Freed even when this read fails too; the user can then tap again, with
                         // the pill still showing the last known state.
                         switching_.unmark(key);
                         if (!r.ok())
                             return;
                         // Told even when another grade is on show, since the message is about the
                         // tap. Only the portion read is left out in that case.
                         showMessage(this, shows(r.value()) ? unsure::recordedText() : unsure::notShownText());
                         if (grade != grade_)
                             return;
                         scope_ = r.value();
                         _redraw();
                     });
}

void PortionCard::opened() { _redraw(); }

// Forgets the widgets, so that the next opening builds new ones. scope_ is kept, and opening again
// shows it without another read.
void PortionCard::closed()
{
    content_ = nullptr;
    chips_ = state_ = subjects_ = nullptr;
    rows_.clear();
}

void PortionCard::_redraw()
{
    // Set before the check for an open card, because the subtitle has to follow the reads while
    // the card is closed as well.
    setSubtitle(failed_ && !loading_ ? QStringLiteral("Not loaded") : subtitleFor(scope_));
    if (!isOpen())
        return;
    KeepPlace keep(nullptr, this);
    // Made once for each opening. Later redraws refill the chips and the state, but keep the rows
    // in subjects_.
    if (!content_) {
        content_ = new QWidget;
        auto *l = new QVBoxLayout(content_);
        l->setContentsMargins({});
        l->setSpacing(Space::m);
        chips_ = slotIn(l);
        state_ = slotIn(l);
        subjects_ = slotIn(l, 8);
        setChild(content_);
    }
    clearLayout(chips_);
    // The handler stores the grade before it loads, because _loadScope() takes the grade to read
    // from grade_.
    chips_->addWidget(chipRow(this, QStringLiteral("portion/grade"), grades_, grade_, [this](const QString &g) {
        grade_ = g;
        _loadScope();
    }));
    clearLayout(state_);
    // Empty during a load even if scope_ is still set, so the old grade's subjects do not appear
    // under the newly chosen chip.
    const QList<ScopeSubject> subjects = loading_ || !scope_ ? QList<ScopeSubject>{} : scope_->subjects;
    if (loading_) {
        state_->addWidget(LoadPane::partWaiting());
    } else if (!scope_) {
        // A failed read is told as one, never as a grade without curriculum.
        state_->addWidget(
            new FailureNote(QStringLiteral("Could not load the portion."), this, [this] { _loadScope(); }));
    } else if (subjects.isEmpty()) {
        state_->addWidget(new EmptyNote(QStringLiteral("No curriculum drafted for ") + grade_ +
                                        QStringLiteral(" \u2014 add it in Syllabus Management.")));
    } else {
        state_->addWidget(new TextLabel(QStringLiteral("Open a subject and tap a chapter to drop it from this year's "
                                                       "portion."),
                                        T::small(ColorRole::muted)));
    }
    // Rows follow their position: across a chapter switch's answer each
    // keeps its open state and index.
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        if (i < rows_.size()) {
            rows_[i]->setSubject(subjects[i]);
            rows_[i]->show();
        } else {
            auto *row = new SubjectPortion(subjects[i], [this](const ScopeSubject &s, const QString &reg,
                                                               const ScopeChapter &c) { _toggle(s, reg, c); });
            rows_ << row;
            subjects_->addWidget(row);
        }
    }
    // Rows beyond the subjects are hidden and kept for later use: with 5 rows and 3 subjects the
    // last two hide, and a portion of 4 shows the fourth again with its new subject.
    for (qsizetype i = subjects.size(); i < rows_.size(); ++i)
        rows_[i]->hide();
    content_->updateGeometry();
    // The chips and rows made now are reached in their place, not last.
    orderTabsByLayout(this);
}

} // namespace ilv

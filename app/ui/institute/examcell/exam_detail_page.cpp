/*
 * Draws one exam as a list of widgets and turns taps on syllabus chapters into changes of the
 * plan. Taps alter nothing on the page: they ask the controller to add or remove a chapter, its
 * changed signal runs _rebuild, and that looks the exam up again and makes the whole list anew.
 * The end of the syllabus load and the opening or closing of a subject go through _rebuild too.
 * What must outlast a redraw is therefore held in members, namely the matched syllabus grade, the
 * loaded flag and the set of open subjects.
 */
#include "ui/institute/examcell/exam_detail_page.h"

#include "ui/widgets/header_button.h"
#include "ui/widgets/accessible.h"

#include "core/async.h"
#include "models/exam_plan.h"
#include "services/syllabus_service.h"
#include "state/app_scope.h"
#include "state/exam_controller.h"
#include "theme/spacing.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/column.h"
#include "ui/widgets/common.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/editor_pane.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/text_functions.h"

#include <QScrollArea>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

namespace {

// Shared by the pane and its empty state, so that both keep to the same column.
constexpr int kColumn = 760;
constexpr int kToggleMaxWidth = 320;

// Gives a control a key that comes out the same in each redraw, by which KeepPlace can find its
// successor. Returns the control so that the call can wrap a new expression.
template <typename W> W *focusKey(W *w, const QString &key)
{
    setPlaceKey(w, key);
    return w;
}

// Hands back two things: the host widget as the result and, through `layout`, the flow inside it.
// The host owns the flow, so callers only need to place the host.
QWidget *wrapped(FlowLayout *&layout, int spacing)
{
    auto *w = new QWidget;
    layout = new FlowLayout(w, spacing);
    layout->setContentsMargins({});
    return w;
}

// Counts per regulation, without merging names: regulations with 3, 0 and 5 chapters give 8, and a
// name found in two regulations counts twice.
qint64 chapterCount(const Subject &s)
{
    qint64 n = 0;
    for (const Regulation &r : s.regulations)
        n += qint64(r.chapters.size());
    return n;
}

// The chip of one syllabus chapter: tagged (accent, a tick), not tagged
// (surface, a plus) or busy (a small spinner in the icon's place; taps do
// nothing).
const ChipStyle kChapterToggle{
    .idle = {ColorRole::surface, ColorRole::line, ColorRole::ink, ColorRole::muted, Icon::plus},
    .selected = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent, ColorRole::onAccent, Icon::tick},
    .radius = 7,
    .padX = 10,
    .height = 32,
    .slack = 2,
    .text = T::small(ColorRole::ink),
    .align = Qt::AlignLeft,
    .icon = 14,
    .iconGap = 6,
    .spinnerAtIcon = true,
    .minWidth = 60,
    .maxWidth = kToggleMaxWidth,
    .shrinks = true,
};

Chip *chapterToggle(bool tagged, bool busy, const QString &label, std::function<void()> onTap)
{
    auto *chip = new Chip(label, kChapterToggle, Chip::Choice::toggle);
    chip->setObjectName(QStringLiteral("ChapterToggle"));
    chip->setSelected(tagged);
    chip->setBusy(busy);
    // The spinner can only be seen, so the state is also put into words for screen readers.
    if (busy)
        chip->setAccessibleDescription(QStringLiteral("busy"));
    QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return chip;
}

} // namespace

// ExamDetailPage

ExamDetailPage::ExamDetailPage(ExamController &controller, const QString &year, const QString &grade,
                               const QString &examId, QWidget *parent)
    : Page(QStringLiteral("Exam"), parent), c_(&controller), year_(year), grade_(grade), examId_(examId)
{
    setObjectName(QStringLiteral("ExamDetailPage"));
    auto *l = column(body(), {}, 0);
    pane_ = new EditorPane({.maxWidth = kColumn},
                           centredState(new EmptyNote(QStringLiteral("This exam no longer exists.")), kColumn));
    pane_->message()->setObjectName(QStringLiteral("ExamError"));
    list_ = pane_->column();
    listLayout_ = pane_->layout();
    scroll_ = pane_->scroll();
    l->addWidget(pane_);
    connect(c_, &ExamController::changed, this, &ExamDetailPage::_rebuild);

    // A failed load and a syllabus without this grade end alike: loaded_ is true and
    // syllabusGrade_ empty, so _rebuild replaces the spinner with the note that no syllabus was
    // found. Of several grades with the same name the first is taken.
    within(this).run(lookup<SyllabusService>(this).load(SyllabusScope::curriculum), [this](Outcome<SyllabusTree> r) {
        if (r.ok())
            for (const Grade &g : r.value())
                if (g.name == grade_) {
                    syllabusGrade_ = g;
                    break;
                }
        loaded_ = true;
        _rebuild();
    });
    // Draws the exam without waiting for the syllabus; the chapter section shows a spinner until
    // then.
    _rebuild();
}

// Subject, regulation and chapter must all match, so a chapter "Motion" tagged under one
// regulation leaves its namesake under another untagged. A subject without the chapter does not
// end the search, since a later entry may bear the same name.
bool ExamDetailPage::_isTagged(const Exam &exam, const QString &subject, const QString &regulation,
                               const QString &chapter) const
{
    for (const ExamSubject &s : exam.subjects) {
        if (s.name != subject)
            continue;
        for (const ExamChapter &c : s.chapters)
            if (c.regulation == regulation && c.name == chapter)
                return true;
    }
    return false;
}

// Open subjects are remembered by position. That holds because the syllabus grade is set once per
// page; code that loads it again must also clear openSubjects_, or other subjects would appear
// open.
QWidget *ExamDetailPage::_tagSubject(const Exam &exam, const Subject &subject, int index)
{
    const bool open = openSubjects_.contains(index);
    auto *card = new Card;
    card->setObjectName(QStringLiteral("TagSubject"));
    auto *cl = column(card, {}, 0);
    auto *header = focusKey(new HeaderButton, QStringLiteral("subject:%1").arg(index));
    header->setText(subject.name);
    a11y::setExpanded(header, open);
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(Space::ml, Space::m, Space::m, Space::m);
    hl->setSpacing(Space::sm);
    auto *name = new TextLabel(subject.name, T::title(ColorRole::ink).withSize(TextSize::cardTitle));
    name->setMaxLines(2);
    // The labels and the chevron let the mouse through, so that a click on them reaches the header
    // beneath.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    hl->addWidget(name, 1);
    auto *count = new TextLabel(plural(chapterCount(subject), QStringLiteral("chapter")),
                                T::mono(ColorRole::muted, TextSize::label));
    count->setObjectName(QStringLiteral("TagSubjectCount"));
    count->setMaxLines(1);
    count->setWrapping(false);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    hl->addWidget(count, 0, Qt::AlignVCenter);
    auto *chev = new IlvChevron(open, 16, ColorRole::muted);
    chev->setAttribute(Qt::WA_TransparentForMouseEvents);
    hl->addWidget(chev, 0, Qt::AlignVCenter);
    connect(header, &QAbstractButton::clicked, this, [this, index] {
        // remove() tells whether the index was there: with {0, 2} open, a tap on 2 leaves {0}, and
        // the next tap finds nothing to remove and puts 2 back.
        if (!openSubjects_.remove(index))
            openSubjects_.insert(index);
        _rebuild();
    });
    cl->addWidget(header);
    // A closed subject stops at its header, so chapter chips are made only for open ones.
    if (!open)
        return card;
    cl->addWidget(new Rule);
    auto *inner = new QWidget;
    auto *il = column(inner, {Space::ml, Space::sm, Space::ml, Space::ml}, Space::s);
    for (const Regulation &r : subject.regulations) {
        il->addWidget(new TextLabel(r.name.toUpper(), T::mono(ColorRole::muted, TextSize::caps)));
        if (r.chapters.empty()) {
            il->addWidget(new TextLabel(QStringLiteral("No chapters in this regulation."), T::small(ColorRole::muted)));
            continue;
        }
        FlowLayout *wl = nullptr;
        QWidget *flow = wrapped(wl, 6);
        for (const Chapter &ch : r.chapters) {
            const bool tagged = _isTagged(exam, subject.name, r.name, ch.name);
            const bool busy = c_->isBusy(ExamController::chapterKey(examId_, r.name, ch.name));
            QPointer<ExamController> c = c_;
            auto tap = [this, c, subject = subject.name, regulation = r.name, chapter = ch.name] {
                if (!c)
                    return;
                // The tap goes by the plan as it stands now, not by `tagged`, which dates from the
                // drawing of the chip. An exam removed meanwhile sends nothing.
                const std::optional<Exam> now = c->findExam(year_, grade_, examId_);
                if (!now)
                    return;
                // Both calls are bound to the controller, not to this page. Their outcome is
                // dropped here because _rebuild reads the error from the controller.
                if (_isTagged(*now, subject, regulation, chapter))
                    within(c).run(c->removeChapter(year_, grade_, examId_, subject, regulation, chapter),
                                  [](Outcome<void>) {});
                else
                    within(c).run(c->addChapter(year_, grade_, examId_, subject, regulation, chapter),
                                  [](Outcome<void>) {});
            };
            // The subject's index keeps equal chapter names in two subjects apart: index 2, "R1"
            // and "Motion" give "ch:2:R1:Motion". Both names go into one arg() call, so a percent
            // sign followed by a digit in the first is not taken for a place marker.
            wl->addWidget(focusKey(chapterToggle(tagged, busy, ch.name, tap),
                                   QStringLiteral("ch:%1:%2:%3").arg(index).arg(r.name, ch.name)));
        }
        il->addWidget(flow);
    }
    cl->addWidget(inner);
    return card;
}

void ExamDetailPage::_rebuild()
{
    const std::optional<Exam> exam = c_ ? c_->findExam(year_, grade_, examId_) : std::nullopt;
    const std::optional<QString> error = c_ ? c_->error() : std::nullopt;
    // Reached when the controller is gone as well as when the plan no longer holds the exam.
    if (!exam) {
        setTitle(QStringLiteral("Exam"));
        pane_->showState();
        return;
    }
    setTitle(exam->name);
    pane_->showContent(error);

    // Must be made while the old widgets still stand, and lasts until the new ones are shown at
    // the end. The old widgets are cleared later because the click that led here may come from one
    // of them.
    KeepPlace keep(scroll_);
    clearLayoutLater(listLayout_);
    QList<QWidget *> added;
    const auto add = [&](QWidget *w) {
        listLayout_->addWidget(w);
        added << w;
    };

    FlowLayout *tags = nullptr;
    QWidget *tagRow = wrapped(tags, 6);
    tags->addWidget(new Tag(gradeTitle(grade_), TagTone::quiet));
    tags->addWidget(new Tag(year_, TagTone::quiet));
    tags->addWidget(exam->scheduled() ? new Tag(prettyDate(exam->date), TagTone::solid)
                                      : new Tag(QStringLiteral("no date"), TagTone::outline));
    add(tagRow);
    listLayout_->addSpacing(18);

    add(new SectionLabel(QStringLiteral("Covers")));
    listLayout_->addSpacing(Space::sm);
    bool covered = false;
    for (const ExamSubject &s : exam->subjects) {
        // A subject can stay in the plan without chapters. It gets no heading, and an exam with
        // only such subjects still shows the note below.
        if (s.chapters.isEmpty())
            continue;
        covered = true;
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("TaggedSubject"));
        auto *bl = column(box, {0, 0, 0, Space::sm}, Space::xs);
        bl->addWidget(new TextLabel(s.name, T::small(ColorRole::ink).withWeight(600)));
        FlowLayout *wl = nullptr;
        QWidget *flow = wrapped(wl, 5);
        for (const ExamChapter &c : s.chapters)
            wl->addWidget(new Tag(c.name, TagTone::quiet));
        bl->addWidget(flow);
        add(box);
    }
    if (!covered)
        add(new EmptyNote(QStringLiteral("No chapters tagged yet. Add coverage below.")));
    listLayout_->addSpacing(18);

    add(new SectionLabel(QStringLiteral("Tag chapters")));
    listLayout_->addSpacing(Space::sm);
    if (!loaded_) {
        auto *s = new Spinner(Spinner::kSmall, ColorRole::muted);
        // Placed by hand for its alignment, which `add` does not take, so it must also be put in
        // `added` to be shown below.
        listLayout_->addWidget(s, 0, Qt::AlignLeft);
        added << s;
    } else if (!syllabusGrade_) {
        add(new EmptyNote(QStringLiteral("No syllabus found for ") + gradeTitle(grade_) +
                          QStringLiteral(". Draft it under Syllabus Management first.")));
    } else {
        const QList<Subject> list(syllabusGrade_->subjects.cbegin(), syllabusGrade_->subjects.cend());
        auto *subjects = new SlicedColumn(8);
        // The function holds its own copies of the exam and the subjects, so it stays valid if
        // called after _rebuild has returned. Copying the QList shares its data rather than
        // duplicating each subject.
        subjects->setItems(int(list.size()),
                           [this, shown = *exam, list](int i) { return _tagSubject(shown, list.at(i), i); });
        add(subjects);
    }
    listLayout_->addStretch(1);
    // Qt would show widgets newly added to a layout only in a later event; they are shown now so
    // that they are in place when `keep` ends.
    for (QWidget *w : added)
        w->show();
}

} // namespace ilv

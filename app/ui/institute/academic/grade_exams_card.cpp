/*
 * Draws a foldable card with one row per exam of a grade; a row's head shows and hides the
 * chapters tagged to the exam, grouped by subject. The constructor draws a loading state and
 * starts a read, and the answer stores the list or marks the failure before the rows are built
 * anew. What is drawn follows from two fields: exams_ without a value means loading, failed_ means
 * the first read went wrong, and otherwise the list stands, even when empty. As a redraw replaces
 * the rows, it notes beforehand which were open and opens them again by exam name.
 */
#include "ui/institute/academic/grade_exams_card.h"

#include "theme/spacing.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/box.h"
#include "ui/widgets/column.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/text_functions.h"

#include "core/async.h"
#include "state/app_scope.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/keep_place.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

namespace ilv {

namespace {

// One exam: the head toggles the chapters below it.
class ExamRow : public Box {
public:
    ExamRow(const GradeExam &exam, bool open) : Box(ColorRole::surface), name_(exam.name)
    {
        setObjectName(QStringLiteral("ExamRow"));
        setAccessibleName(exam.name);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins({});
        l->setSpacing(0);
        head_ = new TapArea(exam.name);
        // The key names the exam, not the widget, so that the new head can be matched with the old
        // one after a redraw.
        setPlaceKey(head_, QStringLiteral("exam:") + exam.name);
        auto *hl = new QHBoxLayout(head_);
        hl->setContentsMargins(Space::margins(Space::m, Space::sm));
        hl->setSpacing(Space::sm);
        auto *icon = new IlvIcon(Icon::clipboard, 16, ColorRole::ink2);
        // The head's children let mouse events through, so a press on the icon, a label, the date
        // or the chevron lands on head_ and toggles the row.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(icon, 0, Qt::AlignVCenter);
        auto *col = new QVBoxLayout;
        col->setSpacing(Space::hair);
        auto *name = new TextLabel(exam.name, T::body(ColorRole::ink).withWeight(600));
        name->setMaxLines(1);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(name);
        auto *count = new TextLabel(plural(exam.chapterCount(), QStringLiteral("chapter")) + QStringLiteral(" tagged"),
                                    T::small(ColorRole::muted));
        count->setMaxLines(1);
        count->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(count);
        hl->addLayout(col, 1);
        auto *date = exam.date.isEmpty() ? new Tag(QStringLiteral("no date"), TagTone::outline)
                                         : new Tag(prettyDay(exam.date), TagTone::quiet);
        date->setObjectName(QStringLiteral("ExamDate"));
        date->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(date, 0, Qt::AlignVCenter);
        chevron_ = new IlvChevron(false, 16);
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(chevron_, 0, Qt::AlignVCenter);
        l->addWidget(head_);

        body_ = new QWidget;
        auto *bl = new QVBoxLayout(body_);
        bl->setContentsMargins({});
        bl->setSpacing(0);
        bl->addWidget(new Rule(ColorRole::line));
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(Space::m, Space::sm, Space::m, Space::m);
        inner->setSpacing(Space::s);
        // Subjects without chapters get no heading; if that leaves nothing, as with two subjects
        // both empty, the note below takes the place of the tags.
        bool any = false;
        for (const ExamSubjectTag &s : exam.subjects) {
            if (s.chapters.isEmpty())
                continue;
            any = true;
            inner->addWidget(new TextLabel(s.name + QStringLiteral(" \u00b7 ") +
                                               plural(s.chapters.size(), QStringLiteral("chapter")),
                                           T::small(ColorRole::ink2).withWeight(600)));
            auto *tags = new QWidget;
            auto *wrap = new FlowLayout(tags, 6);
            for (const ExamChapterTag &c : s.chapters)
                wrap->addWidget(new Tag(c.name, TagTone::quiet));
            inner->addWidget(tags);
        }
        if (!any)
            inner->addWidget(new EmptyNote(QStringLiteral("No chapters tagged for this exam yet.")));
        bl->addLayout(inner);
        body_->setVisible(open);
        chevron_->setOpen(open);
        l->addWidget(body_);
        QObject::connect(head_, &QAbstractButton::clicked, this, [this] {
            const bool open = !isOpen();
            body_->setVisible(open);
            chevron_->setOpen(open);
        });
    }
    const QString &name() const { return name_; }
    // Asks isHidden(), not isVisible(): a row left open counts as open even while a folded card
    // around it keeps it off the screen.
    bool isOpen() const { return !body_->isHidden(); }

private:
    QString name_;
    TapArea *head_;
    IlvChevron *chevron_;
    QWidget *body_;
};

} // namespace

// Sums over the list: three exams, two of them with a date, holding 4, 0 and 5 chapters, give the
// numbers 3, 2 and 9.
QString GradeExamsCard::subtitleFor(const QList<GradeExam> &exams)
{
    qint64 dated = 0;
    qint64 chapters = 0;
    for (const GradeExam &e : exams) {
        if (!e.date.isEmpty())
            ++dated;
        chapters += e.chapterCount();
    }
    return plural(exams.size(), QStringLiteral("exam")) + QStringLiteral(" \u00b7 ") + QString::number(dated) +
           QStringLiteral(" dated \u00b7 ") + plural(chapters, QStringLiteral("chapter")) + QStringLiteral(" tagged");
}

GradeExamsCard::GradeExamsCard(const QString &year, const QString &grade, std::optional<int> cardNumber,
                               QWidget *parent)
    : CollapseCard(QStringLiteral("Exams"), {.subtitle = QStringLiteral("Loading\u2026"), .index = cardNumber}, nullptr,
                   parent)
{
    setObjectName(QStringLiteral("GradeExamsCard"));
    auto *content = new QWidget;
    list_ = column(content, {}, Space::s);
    setChild(content);
    year_ = year;
    grade_ = grade;
    // list_, year_ and grade_ must be set by now: _redraw fills list_ with the placeholder, and
    // _read asks for this year and grade.
    _redraw();
    _read(false);
}

// Before the first answer this counts as a first read, so its failure is told. After a failed
// first read exams_ holds an empty list, so another failure leaves the failure note in place.
void GradeExamsCard::reload() { _read(exams_.has_value()); }

// `again` is settled when the read starts and decides just what a failure does: a first read turns
// to the failure state, a later one changes nothing.
void GradeExamsCard::_read(bool again)
{
    within(this).run(lookup<BatchService>(this).exams(year_, grade_), [this, again](Outcome<QList<GradeExam>> r) {
        if (r.ok()) {
            exams_ = r.value();
            failed_ = false;
        } else if (!again) {
            // A failed first read is told as one, never as no exams.
            exams_ = QList<GradeExam>{};
            failed_ = true;
        } else {
            return;
        }
        _redraw();
    });
}

void GradeExamsCard::_redraw()
{
    KeepPlace keep(nullptr, this);
    QSet<QString> open;
    // Must run before clearLayout, since the open state lives in the rows alone. The list may also
    // hold a placeholder or a note, which the cast turns into null and skips.
    for (int i = 0; i < list_->count(); ++i)
        if (const auto *row = dynamic_cast<const ExamRow *>(list_->itemAt(i)->widget()); row && row->isOpen())
            open.insert(row->name());
    clearLayout(list_);
    if (!exams_) {
        setSubtitle(QStringLiteral("Loading\u2026"));
        setBadge({});
        list_->addWidget(new Skeleton);
    } else if (failed_) {
        setSubtitle(QStringLiteral("Not loaded"));
        setBadge({});
        list_->addWidget(new FailureNote(QStringLiteral("Could not load the exams."), this, [this] {
            // Dropping the value brings back the loading state, and reading as a first read means
            // a second failure is told again.
            exams_.reset();
            failed_ = false;
            _redraw();
            _read(false);
        }));
    } else {
        setSubtitle(subtitleFor(*exams_));
        setBadge(qint64(exams_->size()));
        if (exams_->isEmpty())
            list_->addWidget(
                new EmptyNote(QStringLiteral("No exams for this grade yet \u2014 add them in Exam Cell.")));
        for (const GradeExam &e : *exams_)
            list_->addWidget(new ExamRow(e, open.contains(e.name)));
    }
    updateGeometry();
}

} // namespace ilv

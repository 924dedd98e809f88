/*
 * Draws a generated plan for checking before it is written: summary lines, chips to pick a grade
 * and a section, that section's week, the grade's chapters and exam dates, and the assign button.
 * Preview keeps its own plan and two positions; a chip click goes through _choose, which stores
 * the positions and has _redraw build the body again from them. WeekGrid lays out one section as
 * day boxes with equal numbers of cells, and ChipScroll lets a long chip row scroll sideways.
 * Nothing here writes to the records: the assign button calls back to the owner.
 */
#include "ui/institute/schedule/wizard/plan_preview.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/layout_clear.h"

#include "models/batch_text.h"
#include "theme/spacing.h"
#include "ui/institute/schedule/wizard/wizard_parts.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/common.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keep_place.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv::wizard {

namespace {

// Indexed by weekday number with Sunday at 0. The grid asks for days 1 to 6, so day 1 reads Mon
// and day 6 reads Sat.
const char *const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

constexpr int kCellWidth = 46;

// One period of the week: "P" and its number over the subject's short form.
class Cell : public QWidget {
public:
    Cell(int period, const QString &subject, QWidget *parent = nullptr)
        : QWidget(parent), period_(period), short_(WeekGrid::shortForm(subject)), filled_(!subject.isEmpty())
    {
        setObjectName(QStringLiteral("WeekCell"));
        setAccessibleName(QStringLiteral("P%1").arg(period));
        setAccessibleDescription(short_);
        // The height is the sum of what paintEvent draws: 6 above, the period line, a gap of 2,
        // the subject line, 6 below. Change these numbers in both places, or the text is cut or
        // sits off centre.
        setFixedSize(kCellWidth, 6 + lineHeightOf(T::label(ColorRole::muted, TextSize::pip)) + 2 +
                                     lineHeightOf(T::title(ColorRole::ink).withSize(TextSize::compact)) + 6);
    }
    QString shortForm() const { return short_; }
    bool filled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        const QRectF box(rect());
        if (filled_)
            paintBox(p, box, Radius::control, b.accent, b.accent);
        else
            paintBox(p, box, Radius::control, b.surface, b.line);
        const QRectF inner = box.adjusted(3, 6, -3, -6);
        const TextStyle label = filled_ ? T::label(ColorRole::onAccent, TextSize::pip).withOpacity(0.7)
                                        : T::label(ColorRole::muted, TextSize::pip);
        const TextStyle subject =
            T::title(filled_ ? ColorRole::onAccent : ColorRole::muted).withSize(TextSize::compact);
        const int lh = lineHeightOf(label);
        paintTextLine(p, QRectF(inner.left(), inner.top(), inner.width(), lh), QStringLiteral("P%1").arg(period_),
                      label, b, Qt::AlignHCenter);
        paintTextLine(p, QRectF(inner.left(), inner.top() + lh + 2, inner.width(), lineHeightOf(subject)), short_,
                      subject, b, Qt::AlignHCenter);
    }

private:
    int period_;
    QString short_;
    bool filled_;
};

// A row of chips that scrolls sideways when it is wider than its place; the
// scroll bar then takes a band of its own under the chips, never over them.
class ChipScroll : public QScrollArea {
public:
    ChipScroll(QWidget *row, int chipHeight) : chipHeight_(chipHeight)
    {
        setFrameShape(QFrame::NoFrame);
        // The scroll area takes ownership of the row. Being resizable, the row fills a wide area
        // and shrinks no further than its minimum width; past that the area scrolls.
        setWidget(row);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setAutoFillBackground(false);
        row->setAutoFillBackground(false);
        setFixedHeight(chipHeight_ + kGap);
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QScrollArea::resizeEvent(e);
        // With no frame and no vertical bar, width() is the room the chips have, so a larger
        // minimum width of the row means that the scroll bar shows.
        const bool bar = widget()->minimumSizeHint().width() > width();
        // With chips 28 high the area is 32; a bar of 14 makes it 28 + 4 + 14 + 4 = 50.
        const int h =
            chipHeight_ + kGap + (bar ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + kGap : 0);
        // Setting the height causes another resize. The height depends on the width alone, so at
        // the same width the second pass finds h equal and stops.
        if (h != height())
            setFixedHeight(h);
    }

private:
    static constexpr int kGap = 4;
    int chipHeight_;
};

QScrollArea *chipRow(const QList<QWidget *> &chips)
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins({});
    l->setSpacing(Space::xs);
    int h = 0;
    for (QWidget *c : chips) {
        l->addWidget(c);
        h = qMax(h, c->sizeHint().height());
    }
    l->addStretch();
    return new ChipScroll(row, qMax(h, 1));
}

TextLabel *caption(const QString &text)
{
    auto *t = new TextLabel(text, T::label(ColorRole::muted, TextSize::caps));
    t->setObjectName(QStringLiteral("PreviewCaption"));
    return t;
}

// A small selectable pill.
const ChipStyle kMiniChip{.radius = ChipStyle::kPill,
                          .padX = 11,
                          .padY = 6,
                          .wholeMetrics = true,
                          .text = T::title(ColorRole::ink2).withSize(TextSize::small)};

// One of the grades (or sections) shown: a single choice.
Chip *miniChip(const QString &label, bool selected)
{
    auto *c = new Chip(label, kMiniChip, Chip::Choice::single);
    c->setObjectName(QStringLiteral("MiniChip"));
    // Minimum takes the size hint as the least width, so the row overflows instead of squeezing
    // its chips. ChipScroll relies on this when it compares the row's minimum width with its own.
    c->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    c->setCheckable(true);
    c->setSelected(selected);
    return c;
}

} // namespace

// WeekGrid

QList<qint64> WeekGrid::shownDays(const GenSection &section)
{
    // Days without periods are left out: periods on 1, 3 and 6 give the list 1, 3, 6. With none
    // the list is empty, and the constructor shows a note instead.
    QList<qint64> out;
    for (qint64 d = 1; d <= 6; ++d)
        if (!section.periodsOn(d).isEmpty())
            out << d;
    return out;
}

int WeekGrid::columns(const GenSection &section)
{
    int n = 0;
    for (qint64 d : shownDays(section))
        n = qMax(n, int(section.periodsOn(d).size()));
    return n;
}

QString WeekGrid::shortForm(const QString &subject)
{
    // The dash marks a free period. "Mathematics" becomes "Mat", and a name of three characters or
    // fewer stays whole.
    if (subject.isEmpty())
        return QStringLiteral("\u2014");
    const QString t = subject.trimmed();
    return t.size() > 3 ? t.left(3) : t;
}

WeekGrid::WeekGrid(const GenSection &section, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WeekGrid"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::xs);
    const QList<qint64> days = shownDays(section);
    if (days.isEmpty()) {
        l->addWidget(new EmptyNote(QStringLiteral("No periods generated for this section.")));
        return;
    }
    const int cols = columns(section);
    for (qint64 d : days) {
        auto *box = new Box;
        box->setObjectName(QStringLiteral("WeekDay"));
        box->setAccessibleName(QString::fromLatin1(kDayNames[d]));
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(Space::margins(Space::s));
        bl->setSpacing(Space::xs);
        bl->addWidget(new TextLabel(QString::fromLatin1(kDayNames[d]), T::label(ColorRole::ink, TextSize::caps)));
        auto *cells = new QWidget;
        auto *cl = new FlowLayout(cells, 5);
        const QStringList periods = section.periodsOn(d);
        // Short days are padded to cols with empty subjects, which Cell draws as free, so the
        // columns line up from day to day. With cols at 8 and 6 periods on this day, cells 7 and 8
        // are free. The index test also keeps periods[n] within the list.
        for (int n = 0; n < cols; ++n)
            cl->addWidget(new Cell(n + 1, n < periods.size() ? periods[n] : QString()));
        bl->addWidget(cells);
        l->addWidget(box);
    }
}

// Preview

QString Preview::totals(const GenPlan &plan)
{
    return QStringLiteral("%1 grades \u00b7 %2 sections \u00b7 %3 school days")
        .arg(plan.gradeCount)
        .arg(plan.sectionCount)
        .arg(plan.schoolDays);
}

QString Preview::notes(const GenPlan &plan)
{
    // Counts all the warnings but spells out two: with 5 the line starts "5 note(s): ", gives two
    // as grade and message, and ends in an ellipsis. With one, mid() returns just that one and no
    // ellipsis follows.
    QStringList first;
    for (const GenWarning &w : plan.warnings.mid(0, 2))
        first << w.grade + QStringLiteral(" \u2014 ") + w.message;
    return QString::number(plan.warnings.size()) + QStringLiteral(" note(s): ") + first.join(QStringLiteral("; ")) +
           (plan.warnings.size() > 2 ? QStringLiteral("\u2026") : QString());
}

// Keeps copies of the plan and the error, so picking chips does not depend on the owner's objects.
// body_ has to exist before _redraw, which fills it.
Preview::Preview(const GenPlan &plan, const std::optional<QString> &error, std::function<void()> assign,
                 QWidget *parent)
    : QWidget(parent), plan_(plan), error_(error), assign_(std::move(assign))
{
    setObjectName(QStringLiteral("Preview"));
    body_ = new QVBoxLayout(this);
    body_->setContentsMargins({});
    body_->setSpacing(0);
    _redraw();
}

void Preview::_choose(int grade, int section)
{
    grade_ = grade;
    section_ = section;
    _redraw();
}

void Preview::_redraw()
{
    // A chip picked from the keyboard keeps the focus in its new row.
    KeepPlace keep(nullptr, this);
    // A chip's click can lead here, so that chip is still inside its own signal. Deleting it on
    // the spot would pull it away under the call.
    clearLayoutLater(body_);

    // Both pointers look into plan_'s lists and stay null when a list is empty. The chips below
    // are matched by address, so plan_ must not change during a redraw.
    const GenGrade *grade = nullptr;
    // The clamp keeps a position inside the list: position 4 with 3 grades gives index 2. The
    // empty test comes first because the upper bound would otherwise be -1.
    if (!plan_.grades.isEmpty())
        grade = &plan_.grades[qBound(0, grade_, int(plan_.grades.size()) - 1)];
    const GenSection *section = nullptr;
    if (grade && !grade->sections.isEmpty())
        section = &grade->sections[qBound(0, section_, int(grade->sections.size()) - 1)];

    auto *top = new QHBoxLayout;
    top->setSpacing(Space::s);
    top->addWidget(new TextLabel(QStringLiteral("Preview"), T::title(ColorRole::ink).withSize(TextSize::heading)), 1);
    auto *tot = new TextLabel(totals(plan_), T::small(ColorRole::muted));
    tot->setObjectName(QStringLiteral("PreviewTotals"));
    top->addWidget(tot, 0, Qt::AlignVCenter);
    body_->addLayout(top);

    body_->addSpacing(Space::sm);
    Callout *clash =
        plan_.teacherClashes != 0
            ? new Callout(QString::number(plan_.teacherClashes) + QStringLiteral(" teacher clash(es) remain."),
                          Icon::warning, {.strong = true})
            : new Callout(QStringLiteral("No teacher is scheduled in two sections at the same time."),
                          Icon::tickCircle);
    clash->setObjectName(QStringLiteral("ClashCallout"));
    // Clashes left by the generation are told with the preview; it opens at
    // its top, where they stand.
    if (plan_.teacherClashes != 0)
        markAlert(clash, Reveal::No);
    body_->addWidget(clash);
    if (!plan_.warnings.isEmpty()) {
        body_->addSpacing(Space::s);
        auto *n = new Callout(notes(plan_), Icon::alertCircle);
        n->setObjectName(QStringLiteral("NotesCallout"));
        body_->addWidget(n);
    }

    body_->addSpacing(Space::m);
    QList<QWidget *> gradeChips;
    for (int i = 0; i < plan_.grades.size(); ++i) {
        auto *c = miniChip(plan_.grades[i].grade, grade && grade == &plan_.grades[i]);
        c->setProperty("chipKind", QStringLiteral("grade"));
        // The key is made from the position, so the chip at this place has the same key after a
        // redraw and the focus can find it again.
        setPlaceKey(c, QStringLiteral("preview/grade:") + QString::number(i));
        // Another grade starts at its first section, since a section position from the grade
        // before may not exist in it.
        connect(c, &QAbstractButton::clicked, this, [this, i] { _choose(i, 0); });
        gradeChips << c;
    }
    body_->addWidget(chipRow(gradeChips));

    // With a single section there is nothing to choose, and the caption below names it.
    if (grade && grade->sections.size() > 1) {
        body_->addSpacing(Space::s);
        QList<QWidget *> chips;
        for (int i = 0; i < grade->sections.size(); ++i) {
            auto *c = miniChip(QStringLiteral("Sec ") + grade->sections[i].section, section == &grade->sections[i]);
            c->setProperty("chipKind", QStringLiteral("section"));
            setPlaceKey(c, QStringLiteral("preview/section:") + QString::number(i));
            // The click passes the grade position this row was built for, so grade and section
            // stay a pair.
            const int g = grade_;
            connect(c, &QAbstractButton::clicked, this, [this, g, i] { _choose(g, i); });
            chips << c;
        }
        body_->addWidget(chipRow(chips));
    }
    body_->addSpacing(Space::m);

    // A grade without sections shows none of what follows, its chapters and exam dates included.
    if (grade && section) {
        body_->addWidget(caption(QStringLiteral("Weekly timetable \u00b7 ") + grade->grade +
                                 QStringLiteral(" \u00b7 Section ") + section->section));
        body_->addSpacing(Space::s);
        body_->addWidget(new WeekGrid(*section));
        body_->addSpacing(Space::m);
        if (!grade->chapterPlan.isEmpty()) {
            body_->addWidget(caption(QStringLiteral("Chapter plan (first few)")));
            body_->addSpacing(Space::xs);
            // A plan of 12 chapters shows the first 5, and one of 3 shows all 3.
            const auto rows = grade->chapterPlan.mid(0, WeekGrid::kChapterRows);
            for (int i = 0; i < rows.size(); ++i) {
                const GenChapterPlan &c = rows[i];
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("ChapterRow"));
                row->setAccessibleName(c.subject + QStringLiteral(" ") + c.chapter);
                auto *rl = new QHBoxLayout(row);
                rl->setContentsMargins({});
                rl->setSpacing(Space::s);
                auto *sub = new TextLabel(c.subject, T::title(ColorRole::ink).withSize(TextSize::compact));
                sub->setMaxLines(1);
                sub->setFixedWidth(76);
                rl->addWidget(sub);
                auto *ch = new TextLabel(c.chapter, T::small(ColorRole::ink));
                ch->setMaxLines(1);
                // Ignored drops the label's own width from the layout, so a long chapter name
                // takes the room left between subject and dates and does not push the row wider.
                ch->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                rl->addWidget(ch, 1);
                auto *dates = new TextLabel(shortDay(c.startDate) + QStringLiteral("\u2192") + shortDay(c.endDate),
                                            T::mono(ColorRole::muted, TextSize::caption));
                dates->setMaxLines(1);
                rl->addWidget(dates);
                if (i > 0)
                    body_->addSpacing(Space::xxs);
                body_->addWidget(row);
            }
            body_->addSpacing(Space::sm);
        }
        if (!grade->exams.isEmpty()) {
            body_->addWidget(caption(QStringLiteral("Suggested exam dates")));
            body_->addSpacing(Space::xs);
            auto *tags = new QWidget;
            tags->setObjectName(QStringLiteral("ExamDates"));
            auto *fl = new FlowLayout(tags, 6);
            for (const GenExamDate &e : grade->exams)
                fl->addWidget(new Tag(e.name + QStringLiteral(" \u00b7 ") + prettyDay(e.date), TagTone::quiet));
            body_->addWidget(tags);
        }
    }

    // The error is kept in a member, so it stays above the button while grades and sections are
    // picked. Only a new Preview changes it.
    if (error_) {
        body_->addSpacing(Space::m);
        body_->addWidget(Callout::failure(*error_));
    }
    body_->addSpacing(Space::l);
    auto *assign = new Button(QStringLiteral("ASSIGN TO RECORDS"), Button::Filled);
    assign->setIcon(Icon::tick, 16);
    setPlaceKey(assign, QStringLiteral("preview/assign"));
    assign->setFixedHeight(46);
    assign->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The owner decides what follows; StepRun asks for confirmation first. An empty function is
    // allowed and makes the click do nothing, where calling it would throw.
    connect(assign, &QAbstractButton::clicked, this, [this] {
        if (assign_)
            assign_();
    });
    body_->addWidget(assign);
}

} // namespace ilv::wizard

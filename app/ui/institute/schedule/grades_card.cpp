/*
 * Lists the grades of a year as nested rows that fold open: a grade shows its sections, a section
 * its students. The counts in the closed rows come from the data handed to the constructors; only
 * the sections of a grade are read from the service, on its first opening. An opened row always
 * builds its body anew and a closed one has none, so the row's flags and data decide what is shown
 * and the body holds no state. In a grade row the read sets those flags first and redraws after.
 */
#include "ui/institute/schedule/grades_card.h"

#include "core/async.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/text_functions.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

namespace {

QStringList namesOf(const QList<BatchGrade> &grades)
{
    QStringList out;
    for (const BatchGrade &g : grades)
        out << g.grade;
    return out;
}

// The header of a row: a tappable area whose children let clicks through.
TapArea *rowHeader(const QString &name, QHBoxLayout *&layout)
{
    auto *head = new TapArea(name);
    layout = new QHBoxLayout(head);
    layout->setContentsMargins(Space::margins(Space::m, Space::sm));
    layout->setSpacing(Space::sm);
    return head;
}

// Works only on the children present at the call, so it has to run once the header is filled. A
// label or chevron added later would take the click itself and the row would not open there.
void letClicksThrough(QWidget *area)
{
    for (QWidget *w : area->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Paints fill and border over the whole widget. The rows' layouts keep a margin of 1 on every side
// so that their children do not cover the border.
void paintRowBox(QWidget *w, ColorRole fill)
{
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(w);
    paintBox(p, QRectF(w->rect()), Radius::box, b.color(fill), b.line);
}

} // namespace

// SectionRow

SectionRow::SectionRow(const BatchSection &section, QWidget *parent) : QWidget(parent), section_(section)
{
    setObjectName(QStringLiteral("SectionRow"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(0);
    QHBoxLayout *hl = nullptr;
    const QString title = QStringLiteral("Section ") + section.section;
    auto *head = rowHeader(title, hl);
    hl->addWidget(new TextLabel(title, T::title(ColorRole::ink).withSize(TextSize::body)), 1);
    hl->addWidget(new Tag(QString::number(section.count) + QStringLiteral(" students"), TagTone::quiet));
    chevron_ = new IlvChevron(false, 14);
    hl->addWidget(chevron_);
    letClicksThrough(head);
    connect(head, &QAbstractButton::clicked, this, &SectionRow::_toggle);
    layout_->addWidget(head);
}

// Needs no read: the students came with the section. The body is removed at every toggle and made
// again only when opening, so closing frees the student rows.
void SectionRow::_toggle()
{
    open_ = !open_;
    chevron_->setOpen(open_);
    // Deleting the widget also takes it out of layout_. The pointer is null while closed, which
    // makes the delete harmless on the first opening.
    delete body_;
    body_ = nullptr;
    if (open_) {
        body_ = new QWidget;
        auto *l = new QVBoxLayout(body_);
        l->setContentsMargins(Space::sm, 0, Space::sm, Space::sm);
        l->setSpacing(5);
        if (section_.students.isEmpty())
            l->addWidget(new EmptyNote(QStringLiteral("No students in this section.")));
        else
            l->addWidget(studentRows(section_.students, false, l->spacing()));
        layout_->addWidget(body_);
    }
    updateGeometry();
}

void SectionRow::paintEvent(QPaintEvent *) { paintRowBox(this, ColorRole::sunken); }

// GradeRow

GradeRow::GradeRow(const QString &year, const BatchGrade &grade, QWidget *parent)
    : QWidget(parent), year_(year), grade_(grade)
{
    setObjectName(QStringLiteral("GradeRow"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(1, 1, 1, 1);
    layout_->setSpacing(0);
    QHBoxLayout *hl = nullptr;
    auto *head = rowHeader(grade.grade, hl);
    hl->addWidget(new IlvIcon(Icon::cap, 18, ColorRole::ink2));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::hair);
    texts->addWidget(new TextLabel(grade.grade, T::title(ColorRole::ink).withSize(TextSize::section)));
    // With 2 sections and a total of 60 this reads "2 sections · 60 students". Both numbers come
    // from the grade passed in, so they show before the detail is read and do not change with it.
    texts->addWidget(new TextLabel(plural(grade.sections.size(), QStringLiteral("section")) +
                                       QStringLiteral(" \u00b7 ") + QString::number(grade.total) +
                                       QStringLiteral(" students"),
                                   T::small(ColorRole::muted)));
    hl->addLayout(texts, 1);
    chevron_ = new IlvChevron(false, 16);
    hl->addWidget(chevron_);
    letClicksThrough(head);
    connect(head, &QAbstractButton::clicked, this, &GradeRow::_toggle);
    layout_->addWidget(head);
}

void GradeRow::_toggle()
{
    open_ = !open_;
    chevron_->setOpen(open_);
    // The read starts before the redraw, so that loading_ is already set when the body is built
    // and the first opening shows the waiting state instead of "No sections yet."
    if (open_)
        _ensure();
    _redraw();
}

void GradeRow::_ensure()
{
    // A detail once read is kept for the life of the row, and a running read is not doubled when
    // the row is closed and opened again. After a failed read both are unset, so the next opening
    // tries again.
    if (detail_ || loading_)
        return;
    loading_ = true;
    within(this).run(lookup<BatchService>(this).grade(year_, grade_.grade), [this](Outcome<GradeDetail> r) {
        loading_ = false;
        failed_ = !r.ok();
        if (r.ok())
            detail_ = r.value();
        // The row may have been closed meanwhile; then no body is made and the detail waits for
        // the next opening.
        _redraw();
    });
}

void GradeRow::_redraw()
{
    // The section rows exist only while this row is open.
    delete body_;
    body_ = nullptr;
    if (open_) {
        body_ = new QWidget;
        auto *l = new QVBoxLayout(body_);
        l->setContentsMargins(Space::m, 0, Space::m, Space::m);
        l->setSpacing(Space::xs);
        // Tested before failed_, which still holds the result of the last read while a new try
        // runs.
        if (loading_)
            l->addWidget(LoadPane::partWaiting());
        else if (failed_)
            // A failed read is told as one, never as a grade without sections.
            l->addWidget(new FailureNote(QStringLiteral("Could not load the sections."), this, [this] {
                _ensure();
                _redraw();
            }));
        else if (!detail_ || detail_->sections.isEmpty())
            l->addWidget(new EmptyNote(QStringLiteral("No sections yet.")));
        else
            l->addWidget(slicedRows(
                detail_->sections, [](const BatchSection &s) { return new SectionRow(s); }, 6));
        layout_->addWidget(body_);
    }
    updateGeometry();
}

void GradeRow::paintEvent(QPaintEvent *) { paintRowBox(this, ColorRole::surface); }

// GradesCard

QString GradesCard::subtitleFor(const QList<BatchGrade> &grades)
{
    qint64 students = 0;
    for (const BatchGrade &g : grades)
        students += g.total;
    return plural(grades.size(), QStringLiteral("grade")) + QStringLiteral(" \u00b7 ") + QString::number(students) +
           QStringLiteral(" students");
}

GradesCard::GradesCard(const QString &year, const QList<BatchGrade> &grades, int cardNumber, QWidget *parent)
    : ScheduleCard(QStringLiteral("Grades"), subtitleFor(grades), year, namesOf(grades), cardNumber, parent),
      rows_(grades)
{
    setObjectName(QStringLiteral("GradesCard"));
}

// Makes new rows at each opening, so the grades start closed and read their details again.
void GradesCard::opened()
{
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins({});
    l->setSpacing(Space::s);
    if (rows_.isEmpty())
        l->addWidget(new EmptyNote(QStringLiteral("No grades in this year yet.")));
    else
        l->addWidget(slicedRows(
            rows_, [year = year_](const BatchGrade &g) { return new GradeRow(year, g); }, 8));
    setChild(content);
}

} // namespace ilv

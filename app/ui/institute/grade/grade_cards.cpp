/*
 * Fills two collapsible cards of a grade: its teachers and its subjects. The teacher card joins
 * two sources that arrive separately, the timetables handed in by its owner and the active
 * teaching staff it reads itself. Each arrival or failure is stored in the members and followed by
 * _redraw, which empties the list and builds it again from that state alone. Rows come from
 * assigned() when the timetables name a teacher, and from fallback() otherwise. The subject card
 * loads nothing and is rebuilt whenever setSubjects is called.
 */
#include "ui/institute/grade/grade_cards.h"

#include "core/async.h"
#include "services/staff_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/column.h"
#include "ui/widgets/box.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/text_functions.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

// Sections named A, B, A come out as two entries: A with the week of the third, then B. A list
// with a linear search is used because a hash would lose the section order.
TimetablesBySection timetablesBySection(const GradeTimetables &t)
{
    TimetablesBySection out;
    for (const SectionTimetable &s : t.sections) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto &e) { return e.first == s.section; });
        if (it != out.end())
            it->second = s;
        else
            out.push_back({s.section, s});
    }
    return out;
}

namespace {

// The comparison is exact, so "Maths" and "maths" would both be kept.
void addOnce(QStringList &list, const QString &text)
{
    if (!list.contains(text))
        list << text;
}

QWidget *teacherRow(const Teacher &t)
{
    auto *row = new Box(ColorRole::surface);
    row->setObjectName(QStringLiteral("TeacherRow"));
    row->setAccessibleName(t.name);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(Space::margins(Space::m, Space::sm));
    l->setSpacing(Space::m);
    l->addWidget(new Avatar(t.name, 34), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(3);
    auto *name = new TextLabel(t.name, T::title(ColorRole::ink).withSize(TextSize::body));
    name->setMaxLines(1);
    col->addWidget(name);
    // Empty parts are left out before joining, so a teacher with only a role gets no stray dot,
    // and one with neither gets no line at all.
    QStringList parts;
    if (!t.staffCode.isEmpty())
        parts << t.staffCode;
    if (!t.role.isEmpty())
        parts << t.role;
    if (!parts.isEmpty()) {
        auto *line = new TextLabel(parts.join(QStringLiteral(" \u00b7 ")), T::mono(ColorRole::muted, TextSize::meta));
        line->setObjectName(QStringLiteral("TeacherLine"));
        line->setMaxLines(1);
        col->addWidget(line);
    }
    // Rows from fallback() carry no sections and therefore show subject tags only.
    if (!t.subjects.isEmpty() || !t.sections.isEmpty()) {
        auto *tags = new QWidget;
        auto *wrap = new FlowLayout(tags, 5);
        for (const QString &s : t.subjects)
            wrap->addWidget(new Tag(s, TagTone::outline));
        for (const QString &s : t.sections)
            wrap->addWidget(new Tag(QStringLiteral("Sec ") + s, TagTone::quiet));
        col->addSpacing(3);
        col->addWidget(tags);
    }
    l->addLayout(col, 1);
    return row;
}

QWidget *subjectRow(const GradeSubject &s)
{
    auto *box = new Box(ColorRole::surface);
    box->setObjectName(QStringLiteral("SubjectRow"));
    box->setAccessibleName(s.name);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(Space::margins(Space::m, Space::sm));
    l->setSpacing(Space::s);
    auto *head = new QHBoxLayout;
    head->setSpacing(Space::sm);
    head->addWidget(new IlvIcon(Icon::book, 16, ColorRole::ink2));
    auto *name = new TextLabel(s.name, T::body(ColorRole::ink).withWeight(600));
    name->setMaxLines(1);
    head->addWidget(name, 1);
    // Only the exact kind "extra" is tagged; any other value counts as a plain subject, the same
    // split subtitleFor makes.
    if (s.kind == QLatin1String("extra"))
        head->addWidget(new Tag(QStringLiteral("extra"), TagTone::outline));
    l->addLayout(head);
    if (!s.regulations.isEmpty()) {
        auto *tags = new QWidget;
        auto *wrap = new FlowLayout(tags, 5);
        for (const QString &r : s.regulations)
            wrap->addWidget(new Tag(r, TagTone::quiet));
        l->addWidget(tags);
    }
    return box;
}

} // namespace

// TeacherListCard

QList<Teacher> TeacherListCard::assigned(const TimetablesBySection &timetables, const QList<Staff> &staff)
{
    // The hash gathers the rows while keys remembers the order in which teachers were first met,
    // which a QHash does not keep.
    QList<QString> keys;
    QHash<QString, Teacher> byKey;
    for (const auto &[section, t] : timetables)
        for (const TtTeacher &e : t.teachers) {
            if (e.name.isEmpty())
                continue;
            // The prefix keeps a teacher known only by name apart from one keyed by staff id. If
            // s1 teaches Maths in A and Physics in B, both entries meet under s1 and give one row
            // with both subjects and sections A and B. The name shown is the one from the first
            // entry.
            const QString key = e.staff.isEmpty() ? QStringLiteral("name:") + e.name : e.staff;
            if (!byKey.contains(key)) {
                keys << key;
                byKey.insert(key, Teacher{e.name, {}, {}, {}, {}});
            }
            // The reference points into the hash and is used only until the next insert, which may
            // move the entries.
            Teacher &row = byKey[key];
            if (!e.subject.isEmpty())
                addOnce(row.subjects, e.subject);
            addOnce(row.sections, section);
        }
    // The pointers refer to elements of the caller's list, which is const here and outlives this
    // map.
    QHash<QString, const Staff *> byId;
    for (const Staff &s : staff)
        byId.insert(s.id, &s);
    QList<Teacher> out;
    for (const QString &key : keys) {
        Teacher t = byKey.value(key);
        // A key without a staff record, such as one starting with "name:", finds a null pointer
        // and the row keeps an empty code and role.
        if (const Staff *s = byId.value(key)) {
            t.staffCode = s->staffId;
            t.role = s->role;
        }
        out << t;
    }
    // Stable, so teachers of the same name stay in the order met. The plain < on QString goes by
    // character code, which puts "Zoya" before "anil".
    std::stable_sort(out.begin(), out.end(), [](const Teacher &a, const Teacher &b) { return a.name < b.name; });
    return out;
}

// The grade must equal one of the entries exactly. Sections stay empty because a staff record is
// matched by grade only, and a subject listed twice is added once.
QList<Teacher> TeacherListCard::fallback(const QString &grade, const QList<Staff> &staff)
{
    QList<Teacher> out;
    for (const Staff &s : staff) {
        if (!s.grades.contains(grade))
            continue;
        Teacher t{s.fullName, s.staffId, s.role, {}, {}};
        for (const QString &sub : s.subjects)
            addOnce(t.subjects, sub);
        out << t;
    }
    return out;
}

// list_ has to exist before _load, whose first step is a redraw that clears it.
TeacherListCard::TeacherListCard(const QString &grade, const TimetablesBySection &timetables, int cardNumber,
                                 QWidget *parent)
    : CollapseCard(QStringLiteral("Teacher list"), {.subtitle = QStringLiteral("Loading\u2026"), .index = cardNumber},
                   nullptr, parent),
      grade_(grade), timetables_(timetables)
{
    setObjectName(QStringLiteral("TeacherListCard"));
    auto *content = new QWidget;
    list_ = column(content, {}, Space::s);
    setChild(content);
    _load();
}

// Runs from the constructor and from the staff failure note, in both cases while staff_ is still
// empty. Resetting failed_ before the redraw therefore brings up the loading state until the
// answer comes. A successful but empty answer still sets staff_, which tells "no staff" from "not
// loaded".
void TeacherListCard::_load()
{
    failed_ = false;
    _redraw();
    within(this).run(
        lookup<StaffService>(this).list(QStringLiteral("active"), {.employeeType = QStringLiteral("teaching")}),
        [this](Outcome<QList<Staff>> r) {
            failed_ = !r.ok();
            if (r.ok())
                staff_ = r.value();
            _redraw();
        });
}

// Calling this without retry also ends an earlier timetable failure, since the stored function
// becomes empty and _redraw tests exactly that.
void TeacherListCard::setTimetables(const TimetablesBySection &timetables, std::function<void()> retry)
{
    timetables_ = timetables;
    retryTimetables_ = std::move(retry);
    _redraw();
}

void TeacherListCard::_redraw()
{
    clearLayout(list_);
    // A failed read is told as one, never as a grade without teachers.
    if (!staff_ && failed_) {
        setSubtitle(QStringLiteral("Not loaded"));
        setBadge({});
        list_->addWidget(new FailureNote(QStringLiteral("Could not load the teachers."), this, [this] { _load(); }));
        updateGeometry();
        return;
    }
    // Checked before any rows are built: with the timetables unread, assigned() could come back
    // empty and the card would claim the grade is "not generated yet". While the staff is still
    // loading this failure waits, and the loading state is shown instead.
    if (staff_ && retryTimetables_) {
        setSubtitle(QStringLiteral("Not loaded"));
        setBadge({});
        list_->addWidget(
            new FailureNote(QStringLiteral("Could not load the timetables."), this, [this] { retryTimetables_(); }));
        updateGeometry();
        return;
    }
    if (!staff_) {
        setSubtitle(QStringLiteral("Loading\u2026"));
        setBadge({});
        list_->addWidget(new Skeleton);
        updateGeometry();
        return;
    }
    QList<Teacher> rows = assigned(timetables_, *staff_);
    // True for a grade without timetables and also for timetables in which no entry has a
    // teacher's name.
    const bool fromStaff = rows.isEmpty();
    if (fromStaff)
        rows = fallback(grade_, *staff_);
    const qint64 n = rows.size();
    setSubtitle(plural(n, QStringLiteral("teacher")) +
                (fromStaff ? QStringLiteral(" handling this grade \u00b7 not generated yet")
                           : QStringLiteral(" assigned to this grade")));
    setBadge(n);
    if (n == 0) {
        list_->addWidget(new EmptyNote(QStringLiteral("No teaching staff list ") + grade_ + QStringLiteral(" yet.")));
    } else {
        list_->addWidget(slicedRows(rows, teacherRow, 8));
        if (fromStaff)
            list_->addWidget(new TextLabel(QStringLiteral("Section tags appear once the year is generated."),
                                           T::small(ColorRole::muted)));
    }
    updateGeometry();
}

// GradeSubjectsCard

QString GradeSubjectsCard::subtitleFor(const QList<GradeSubject> &subjects)
{
    if (subjects.isEmpty())
        return QStringLiteral("Nothing in the syllabus for this grade yet.");
    qint64 p = 0, q = 0;
    // The conditional yields the counter itself, so the increment lands on q for extras and on p
    // for everything else. With two plain subjects and one extra, p is 2 and q is 1, and the
    // extra-curricular part is appended.
    for (const GradeSubject &s : subjects)
        (s.kind == QLatin1String("extra") ? q : p)++;
    QString out = plural(p, QStringLiteral("subject"));
    if (q >= 1)
        out += QStringLiteral(" \u00b7 ") + QString::number(q) + QStringLiteral(" extra-curricular");
    return out;
}

GradeSubjectsCard::GradeSubjectsCard(const QList<GradeSubject> &subjects, int cardNumber, QWidget *parent)
    : CollapseCard(QStringLiteral("Subjects & activities"), {.index = cardNumber, .initiallyOpen = true}, nullptr,
                   parent)
{
    setObjectName(QStringLiteral("GradeSubjectsCard"));
    auto *content = new QWidget;
    list_ = column(content, {}, Space::s);
    setChild(content);
    setSubjects(subjects);
}

// Also called by the constructor, once list_ is in place. The badge counts both kinds together, so
// two subjects and one extra show 3 while the subtitle lists them apart.
void GradeSubjectsCard::setSubjects(const QList<GradeSubject> &subjects)
{
    clearLayout(list_);
    setSubtitle(subtitleFor(subjects));
    setBadge(qint64(subjects.size()));
    if (subjects.isEmpty())
        list_->addWidget(new EmptyNote(QStringLiteral("Add subjects or activities in Syllabus Management.")));
    else
        list_->addWidget(slicedRows(subjects, subjectRow, 8));
    updateGeometry();
}

} // namespace ilv

/*
 * Builds the wizard's read-only pages from data handed to their constructors. Each step calls
 * frameOf for its heading and fills the content layout it gets back. Steps with a row per member,
 * holiday or grade give a row-building function to a lazy or sliced column instead of adding the
 * rows themselves. Staff boxes are the delicate case: StaffBoxHeights works out their heights by
 * arithmetic, so it has to follow the layout that staffBox builds, and both draw on staffTags and
 * the same constants.
 */
#include "ui/institute/schedule/wizard/wizard_steps.h"

#include "models/batch_text.h"
#include "theme/spacing.h"
#include "ui/institute/schedule/wizard/wizard_parts.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/text_label.h"

#include <QHash>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

namespace ilv::wizard {

namespace {

// Makes a StepFrame the only widget of `step` and returns the frame's inner layout. That layout
// carries the frame's spacing, which is why callers pass c->spacing() on as the gap between their
// rows.
QVBoxLayout *frameOf(QWidget *step, const QString &title, const QString &description)
{
    auto *l = new QVBoxLayout(step);
    l->setContentsMargins({});
    auto *frame = new StepFrame(title, description);
    l->addWidget(frame);
    return frame->content();
}

// A row of the syllabus table: cells with width shares 3 : 1 : 1 ...
QWidget *tableRow(const QList<TextLabel *> &cells, bool header)
{
    auto *row = header ? new Box(ColorRole::sunken, 0, ColorRole::sunken) : new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(12, header ? 8 : 10, 12, header ? 8 : 10);
    l->setSpacing(Space::s);
    for (int i = 0; i < cells.size(); ++i) {
        TextLabel *c = cells[i];
        c->setMaxLines(1);
        // Every cell after the first is a figure, set to the right so that digits line up under
        // their heading.
        if (i > 0)
            c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each row is a layout of its own, so columns line up only if the text has no say in the
        // widths. Ignored drops the text's own width and leaves the stretch shares to decide: with
        // four cells the first gets 3/6 of the free width, with five 3/7. The header and the rows
        // must therefore have the same number of cells.
        c->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->addWidget(c, i == 0 ? 3 : 1);
    }
    return row;
}

} // namespace

StepNotLoaded::StepNotLoaded(const QString &title, const QString &failure, QObject *context,
                             std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *c = frameOf(this, title, {});
    if (failure.isEmpty())
        c->addWidget(LoadPane::partWaiting());
    else
        c->addWidget(new FailureNote(failure, context, std::move(retry)));
}

StepYear::StepYear(const QString &year, const QStringList &grades, QWidget *parent) : QWidget(parent)
{
    const QString count = QString::number(grades.size()) + QStringLiteral(" grades");
    QVBoxLayout *c =
        frameOf(this, QStringLiteral("Academic year"),
                QStringLiteral("The plan is generated for this session and its ") + count + QStringLiteral("."));
    auto *box = new Box(ColorRole::sunken, Radius::panel);
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(Space::margins(Space::xl));
    bl->setSpacing(Space::xxs);
    bl->addWidget(new TextLabel(year, T::display(ColorRole::ink)));
    bl->addWidget(new TextLabel(count, T::small(ColorRole::muted)));
    c->addWidget(box);
}

namespace {

// The tags of a member's box: the first subjects, then the first grades.
QList<std::pair<QString, TagTone>> staffTags(const Staff &s)
{
    // Both staffBox and StaffBoxHeights take their tags from here, so they agree on number and
    // order. mid() copes with short lists: five subjects and one grade give three outline tags and
    // one quiet tag, and nobody gets more than 3 + 2.
    QList<std::pair<QString, TagTone>> out;
    for (const QString &sub : s.subjects.mid(0, StepStaff::kSubjectTags))
        out.append({sub, TagTone::outline});
    for (const QString &g : s.grades.mid(0, StepStaff::kGradeTags))
        out.append({g, TagTone::quiet});
    return out;
}

// These measures are read by staffBox when it lays a box out and by StaffBoxHeights when it
// predicts the height. A margin or gap written directly into staffBox would make the two differ.
constexpr int kBoxPadX = 12;
constexpr int kBoxPadY = 10;
constexpr int kAvatar = 30;
constexpr int kAvatarGap = 10;
constexpr int kNameGap = 5;
constexpr int kTagGap = 5;

QWidget *staffBox(const Staff &s)
{
    auto *box = new Box;
    box->setObjectName(QStringLiteral("StaffBox"));
    box->setAccessibleName(s.fullName);
    auto *bl = new QHBoxLayout(box);
    bl->setContentsMargins(kBoxPadX, kBoxPadY, kBoxPadX, kBoxPadY);
    bl->setSpacing(kAvatarGap);
    bl->addWidget(new Avatar(s.fullName, kAvatar), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(kNameGap);
    col->addWidget(TextLabel::oneLine(s.fullName, T::title(ColorRole::ink).withSize(TextSize::item)));
    const auto tags = staffTags(s);
    // Without tags the row is left out altogether, so no kNameGap is spent on it. StaffBoxHeights
    // makes the same distinction with its test of end against begin.
    if (!tags.isEmpty()) {
        auto *tagRow = new QWidget;
        tagRow->setObjectName(QStringLiteral("StaffTags"));
        auto *tl = new FlowLayout(tagRow, kTagGap);
        for (const auto &[text, tone] : tags)
            tl->addWidget(new Tag(text, tone));
        col->addWidget(tagRow);
    }
    // The column takes all the width left beside the avatar, which is the width the height
    // calculation calls `line`.
    bl->addLayout(col, 1);
    return box;
}

// The boxes' heights at a width without making them: the name is one line,
// the tags wrap as the flow layout wraps them. Each member's tag widths are
// found once (each text measured once), so a width's heights are sums.
class StaffBoxHeights {
public:
    // Does all the text measuring up front. The name heights come from throwaway labels, which
    // have no parent and are freed by the unique_ptr at the end of each statement. An empty name
    // is measured separately, as its height need not equal that of a line with text.
    explicit StaffBoxHeights(const QList<Staff> &staff)
    {
        const TextStyle name = T::title(ColorRole::ink).withSize(TextSize::item);
        nameHeight_ = std::unique_ptr<TextLabel>(TextLabel::oneLine(QStringLiteral("A"), name))->heightForWidth(400);
        emptyNameHeight_ = std::unique_ptr<TextLabel>(TextLabel::oneLine(QString(), name))->heightForWidth(400);
        tagHeight_ = TagPainter::size(QStringLiteral("A")).height();
        QHash<QString, int> measured;
        // Subjects and grades repeat across the staff, so each distinct text is measured once. The
        // key is the text as given, while the width is that of its upper-case form.
        const auto widthOf = [&measured](const QString &text) {
            auto it = measured.find(text);
            if (it == measured.end())
                it = measured.insert(text, TagPainter::size(text.toUpper()).width());
            return it.value();
        };
        members_.reserve(size_t(staff.size()));
        for (const Staff &s : staff) {
            // All members share one flat list of widths, and each keeps a half-open range in it.
            // Members with 5, 0 and 2 tags get the ranges 0 to 5, 5 to 5 and 5 to 7, so an empty
            // range means no tags.
            const auto first = quint32(widths_.size());
            for (const auto &tag : staffTags(s))
                widths_.push_back(widthOf(tag.first));
            members_.push_back({first, quint32(widths_.size()), s.fullName.isEmpty()});
        }
    }
    // Replays the wrapping of the tag row. At width 300 the line is 300 - 24 - 30 - 10 = 236. Tags
    // of 100, 90 and 60 fill 100, then 195, and the third would reach 260, so it starts a second
    // line. The column is then the name, kNameGap, two tag heights and one kTagGap. `index` must
    // be a valid position in the staff list given to the constructor.
    int operator()(int index, int width) const
    {
        const Member &m = members_[size_t(index)];
        int column = m.noName ? emptyNameHeight_ : nameHeight_;
        if (m.end > m.begin) {
            const int line = width - 2 * kBoxPadX - kAvatar - kAvatarGap;
            int lines = 1;
            int used = 0;
            bool first = true;
            for (quint32 t = m.begin; t < m.end; ++t) {
                // A tag wider than the line counts as exactly one full line, and `first` keeps it
                // from wrapping away from a line that is still empty.
                const int w = qMin(widths_[t], line);
                if (!first && used + kTagGap + w > line) {
                    ++lines;
                    used = 0;
                    first = true;
                }
                used += (first ? 0 : kTagGap) + w;
                first = false;
            }
            column += kNameGap + lines * tagHeight_ + (lines - 1) * kTagGap;
        }
        // The avatar sets the lower limit: a column of less than 30 still gives 30 + 2 * 10 = 50.
        return std::max(kAvatar, column) + 2 * kBoxPadY;
    }

private:
    struct Member {
        // Positions rather than pointers, because widths_ may move in memory while the constructor
        // is still adding to it.
        quint32 begin, end; // its tags' widths in widths_
        bool noName;
    };
    int nameHeight_;
    int emptyNameHeight_;
    int tagHeight_;
    std::vector<Member> members_;
    std::vector<int> widths_;
};

QWidget *holidayBox(const Holiday &h)
{
    auto *box = new Box;
    box->setObjectName(QStringLiteral("HolidayBox"));
    box->setAccessibleName(h.name);
    auto *bl = new QHBoxLayout(box);
    bl->setContentsMargins(Space::margins(Space::m, Space::sm));
    bl->setSpacing(0);
    auto *name = TextLabel::oneLine(h.name, T::title(ColorRole::ink).withSize(TextSize::item));
    // The name gives up its own width and takes what the tag and the day leave over, so a long
    // name cannot widen the box.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bl->addWidget(name, 1);
    bl->addSpacing(Space::s);
    bl->addWidget(new Tag(h.category, TagTone::quiet));
    bl->addSpacing(Space::xs);
    auto *day = TextLabel::oneLine(shortDay(h.from), T::mono(ColorRole::muted, TextSize::label));
    day->setObjectName(QStringLiteral("HolidayDay"));
    bl->addWidget(day);
    return box;
}

// A grade's line of the syllabus table, under its rule.
QWidget *syllabusRow(const QString &g, const GradeScope &s, bool act)
{
    // Extra subjects are left out of this count; the activities column shows the scope's own
    // `activities` figure instead.
    qint64 subjects = 0;
    for (const ScopeSubject &sub : s.subjects)
        if (!sub.isExtra())
            ++subjects;
    const TextStyle num = T::mono(ColorRole::ink, TextSize::compact);
    QList<TextLabel *> cells{new TextLabel(g, T::title(ColorRole::ink).withSize(TextSize::figure)),
                             new TextLabel(QString::number(subjects), num)};
    // `act` must be the value the header was built with, or the columns shift. A grade without
    // activities still gets a cell, with a dash, for the same reason.
    if (act)
        cells << new TextLabel(s.activities > 0 ? QString::number(s.activities) : QStringLiteral("\u2014"),
                               num.withRole(ColorRole::ink2));
    cells << new TextLabel(QString::number(s.totals.chapters), num)
          << new TextLabel(QString::number(s.totals.allHours), num);
    QWidget *row = tableRow(cells, false);
    row->setObjectName(QStringLiteral("SyllabusRow"));
    // The row is named by its cells' texts from left to right, so assistive tools can give the
    // whole line at once.
    QStringList texts;
    for (TextLabel *cell : cells)
        texts << cell->text();
    row->setAccessibleName(texts.join(QLatin1Char(' ')));
    // The rule goes above the row, so the first row is parted from the header and the last one
    // leaves no rule at the table's foot.
    auto *line = new QWidget;
    auto *l = new QVBoxLayout(line);
    l->setContentsMargins({});
    l->setSpacing(0);
    l->addWidget(new Rule(ColorRole::line));
    l->addWidget(row);
    return line;
}

QWidget *examsBox(const QString &g, const QList<GradeExam> &list)
{
    auto *box = new Box;
    box->setObjectName(QStringLiteral("ExamsBox"));
    box->setAccessibleName(g);
    auto *bl = new QVBoxLayout(box);
    bl->setContentsMargins(Space::margins(Space::m, Space::sm));
    bl->setSpacing(Space::xs);
    bl->addWidget(TextLabel::oneLine(g, T::title(ColorRole::ink).withSize(TextSize::item)));
    // An empty list gets a note, so the grade keeps its box. Otherwise there is one tag per exam,
    // such as "Midterm · 4 ch" for an exam covering four chapters.
    if (list.isEmpty()) {
        bl->addWidget(new TextLabel(QStringLiteral("No exams configured."), T::small(ColorRole::muted)));
    } else {
        auto *tags = new QWidget;
        auto *fl = new FlowLayout(tags, 6);
        for (const GradeExam &e : list)
            fl->addWidget(
                new Tag(e.name + QStringLiteral(" \u00b7 ") + QString::number(e.chapterCount()) + QStringLiteral(" ch"),
                        TagTone::quiet));
        bl->addWidget(tags);
    }
    return box;
}

} // namespace

StepStaff::StepStaff(const QList<Staff> &staff, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *c = frameOf(this, QStringLiteral("Teaching staff \u00b7 ") + QString::number(staff.size()),
                             QStringLiteral("The generator assigns these teachers to slots by the subjects and "
                                            "grades on their profile. A subject with no teacher shows as a "
                                            "shortage in the preview."));
    if (staff.isEmpty()) {
        c->addWidget(new EmptyNote(QStringLiteral("No teaching staff yet \u2014 add them under Trainers & staff.")));
        return;
    }
    // Only the boxes near the screen are made: a staff of thousands opens
    // the step at once.
    auto *boxes = new LazyColumn(c->spacing());
    // The column calls the height function after this constructor has returned, so the table is
    // owned by the lambda. Sharing it means that copies of the lambda do not copy the vectors.
    auto heights = std::make_shared<const StaffBoxHeights>(staff);
    // The second function captures the staff list by value, as the `staff` reference may be gone
    // when a box is made on scrolling. Both functions index the same list, so box i and height i
    // belong to the same member.
    boxes->setItems(
        int(staff.size()), [heights](int i, int width) { return (*heights)(i, width); },
        [staff](int i) { return staffBox(staff.at(i)); });
    c->addWidget(boxes);
}

StepHolidays::StepHolidays(const HolidayData &holidays, QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *c = frameOf(this, QStringLiteral("Holidays \u00b7 ") + QString::number(holidays.holidays.size()),
                             QStringLiteral("The generator schedules no class on these days. Add or remove them on "
                                            "the Schedule page."));
    if (holidays.holidays.isEmpty()) {
        c->addWidget(new EmptyNote(QStringLiteral("No holidays on the calendar yet.")));
        return;
    }
    c->addWidget(slicedRows(holidays.holidays, holidayBox, c->spacing()));
}

// One scope above zero is enough, and an empty map gives false.
bool StepSyllabus::showsActivities(const QMap<QString, GradeScope> &scopes)
{
    for (const GradeScope &s : scopes)
        if (s.activities > 0)
            return true;
    return false;
}

StepSyllabus::StepSyllabus(const QStringList &grades, const QMap<QString, GradeScope> &scopes, QWidget *parent)
    : QWidget(parent)
{
    // Decided once for the whole table, then used for the description, the header and each row, so
    // that the wording and the columns agree.
    const bool act = showsActivities(scopes);
    QVBoxLayout *c = frameOf(
        this, QStringLiteral("Syllabus this year"),
        QStringLiteral("What the generator paces across the calendar. Chapters and hours come from your curriculum") +
            (act ? QStringLiteral(" and, marked extra, your extra-curricular syllabus") : QString()) +
            QStringLiteral("."));
    auto *table = new Box(ColorRole::surface, Radius::box);
    table->setObjectName(QStringLiteral("SyllabusTable"));
    auto *tl = new QVBoxLayout(table);
    tl->setContentsMargins(1, 1, 1, 1);
    tl->setSpacing(0);

    const TextStyle head = T::label(ColorRole::muted, TextSize::caption);
    QList<TextLabel *> h{new TextLabel(QStringLiteral("GRADE"), head), new TextLabel(QStringLiteral("SUBJ"), head)};
    if (act)
        h << new TextLabel(QStringLiteral("ACT"), head);
    h << new TextLabel(QStringLiteral("CH"), head) << new TextLabel(QStringLiteral("HRS"), head);
    tl->addWidget(tableRow(h, true));

    // A grade missing from `scopes` still gets its row, built from a default GradeScope. The gap
    // is 0 because each row brings its own rule.
    tl->addWidget(slicedRows(
        grades, [scopes, act](const QString &g) { return syllabusRow(g, scopes.value(g), act); }, 0));
    c->addWidget(table);
}

StepSlots::StepSlots(QWidget *parent) : QWidget(parent)
{
    QVBoxLayout *c = frameOf(this, QStringLiteral("Weekly slots"),
                             QStringLiteral("Six periods a teaching day. Subjects fill the slots in proportion to "
                                            "their hours; the weekend follows the grade band."));
    struct Band {
        const char *band;
        const char *days;
        const char *tag;
    };
    // Fixed text that nothing here checks against the generator: if its week changes, these lines
    // must be edited too. They are read with fromUtf8, so the dashes need the literals compiled as
    // UTF-8.
    static const Band bands[] = {
        {"Grades 1\u20135", "Mon\u2013Fri, 6 periods", "Sat & Sun off"},
        {"Grades 6\u201310", "Mon\u2013Fri, 6 periods", "Sat half-day (3), Sun off"},
        {"Grades 11\u201312", "Mon\u2013Sat, 6 periods", "Sun off"},
    };
    for (const Band &b : bands) {
        auto *box = new Box;
        auto *bl = new QHBoxLayout(box);
        bl->setContentsMargins(Space::margins(Space::m));
        bl->setSpacing(Space::s);
        auto *band = TextLabel::oneLine(QString::fromUtf8(b.band), T::title(ColorRole::ink).withSize(TextSize::figure));
        // Each band is a separate box, so a fixed width is what makes the days start at the same
        // place in all three.
        band->setFixedWidth(92);
        bl->addWidget(band);
        auto *days = TextLabel::oneLine(QString::fromUtf8(b.days), T::small(ColorRole::ink2));
        days->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        bl->addWidget(days, 1);
        bl->addWidget(new Tag(QString::fromUtf8(b.tag), TagTone::quiet));
        c->addWidget(box);
    }
}

StepExams::StepExams(const QStringList &grades, const QMap<QString, QList<GradeExam>> &exams, QWidget *parent)
    : QWidget(parent)
{
    QVBoxLayout *c = frameOf(this, QStringLiteral("Exams"),
                             QStringLiteral("The chapter portion for each exam is already set. The generator fills "
                                            "in the dates from when those chapters finish."));
    // value() gives an empty list for a grade without an entry, which examsBox turns into its
    // note. The map is captured by value so that the function does not depend on the constructor's
    // argument.
    c->addWidget(slicedRows(
        grades, [exams](const QString &g) { return examsBox(g, exams.value(g)); }, c->spacing()));
}

} // namespace ilv::wizard

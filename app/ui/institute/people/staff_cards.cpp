/*
 * Builds the contents of three cards about a staff member: the assignment, the professional
 * history and the salary. Each fill() makes a new tree of widgets from the member and hands it to
 * setChild(), so the widgets hold no state worth keeping; the chosen tab, the chosen year and the
 * running removals live in the card and outlast a fill. The cards leave the member as it is: a tap
 * calls an action or sends a service request, and a change of tab or year calls redraw_, after
 * which the owner must fill the card again. The salary functions work out the order, the next due
 * month and the text lines.
 */
#include "ui/institute/people/staff_cards.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"

#include "core/json.h"
#include "models/sums.h"
#include "services/staff_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/people/history_sheets.h"
#include "ui/institute/people/people_labels.h"
#include "ui/institute/people/profile_frame.h"
#include "ui/institute/people/staff_form.h"
#include "ui/widgets/column.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/text_functions.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

namespace {

QString dot() { return QStringLiteral(" \u00b7 "); }

// An option of the assignment: solid while held, quiet otherwise.
const ChipStyle kHeldTag = tagChipStyle(TagTone::solid);
const ChipStyle kFreeTag = tagChipStyle(TagTone::quiet);

// One tab of the history card: ink with a thick underline when selected,
// else muted over a thin line.
const ChipStyle kHistoryTab{.idle = {std::nullopt, ColorRole::line, ColorRole::muted},
                            .selected = {std::nullopt, ColorRole::ink, ColorRole::ink},
                            .radius = 4,
                            .padX = 0,
                            .height = 34,
                            .padBottom = 3,
                            .text = T::label(ColorRole::muted, TextSize::chipSmall),
                            .underline = 1,
                            .selectedUnderline = 2.5,
                            .smoothUnderline = false,
                            .boxed = false,
                            .stretches = true};

// A history entry's box: `surface`, the border ink at 40 % when current.
class EntryBox : public QWidget {
public:
    explicit EntryBox(bool current) : current_(current) {}
    bool isCurrent() const { return current_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const BrandTokens &b = BrandContext::brand(this);
        QColor border = current_ ? b.ink : b.line;
        if (current_)
            border.setAlphaF(0.4);
        paintBox(p, rect(), Radius::box, b.surface, border);
    }

private:
    bool current_;
};

// One shape for work, activities and achievements, so that a single function draws them. The view
// functions below fill it by position: swapping two of the strings here would still compile and
// put texts in the wrong place.
struct EntryView {
    QString id;
    QString title;
    QString subtitle;
    QStringList chips;
    bool current = false;
};

// Draws one history entry with its remove button; an empty subtitle or chip list adds no widget.
// The caller's key is made of the tab and the entry's id, so it is the same when a later fill()
// builds the entry again, and the button adds its own ending to stay distinct from the box.
QWidget *entryWidget(const EntryView &e, const QString &key, std::function<void()> remove)
{
    auto *box = new EntryBox(e.current);
    setPlaceKey(box, key);
    box->setObjectName(QStringLiteral("HistoryEntry"));
    QVBoxLayout *l = column(box, {Space::m, Space::sm, Space::s, Space::m}, Space::xs);
    QHBoxLayout *top = profile::headRow(e.title, e.current, false);
    auto *bin = new IconButton(Icon::bin, QStringLiteral("Remove ") + e.title, {.size = 16, .color = ColorRole::muted});
    setPlaceKey(bin, key + QStringLiteral("/remove"));
    // The button is the context object, so the connection and its copy of `remove` go when the
    // button does.
    QObject::connect(bin, &QAbstractButton::clicked, bin, [remove] { remove(); });
    top->addWidget(bin, 0, Qt::AlignTop);
    l->addLayout(top);
    if (!e.subtitle.isEmpty())
        l->addWidget(new TextLabel(e.subtitle, T::small(ColorRole::muted)));
    if (!e.chips.isEmpty()) {
        profile::Tags tags;
        for (const QString &c : e.chips)
            tags.push_back({c, TagTone::quiet});
        l->addWidget(profile::tagRow(tags, 4));
    }
    return box;
}

EntryView workView(const WorkExperience &w)
{
    // A current post reads "Present" whatever its toYear holds: from 2018 and still current gives
    // "2018 – Present".
    EntryView v{w.id, w.institutionName, {}, {}, w.isCurrent};
    const QString period = profile::joinShown({w.fromYear, w.isCurrent ? QStringLiteral("Present") : w.toYear},
                                              QStringLiteral(" \u2013 "));
    const qint64 batches = w.batches();
    // Without batches the part is passed empty, in place of "0 batches".
    v.subtitle = profile::joinShown(
        {period, batches > 0 ? QString::number(batches) + QStringLiteral(" batches") : QString()}, dot());
    // The number in brackets is the subject's batches, as in "Physics (3)".
    for (const WorkSubject &s : w.subjects)
        v.chips.push_back(s.subject + QStringLiteral(" (") + QString::number(s.batches) + QLatin1Char(')'));
    return v;
}

EntryView activityView(const ExtraCurricular &a)
{
    // An activity carries no mark for being current, so the last value is fixed at false, and its
    // category is the one chip it can have.
    EntryView v{a.id, a.activity, profile::joinShown({a.role, a.institutionName}, dot()), {}, false};
    if (!a.category.isEmpty())
        v.chips.push_back(a.category);
    return v;
}

EntryView achievementView(const Achievement &a)
{
    EntryView v{a.id, a.title, a.description, {}, false};
    // The order here is the order on screen: category, level, year. Empty ones are skipped so that
    // no blank chip appears.
    for (const QString &c : {a.category, a.level, a.year})
        if (!c.isEmpty())
            v.chips.push_back(c);
    return v;
}

// One salary credit: paid or pending, its month and amount, and how.
QWidget *creditLine(const Staff::SalaryCredit &c)
{
    // Just the exact text "paid" counts as paid; another status, or none, is shown as pending.
    const bool paid = c.status == QLatin1String("paid");
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("SalaryCredit"));
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(Space::margins(0, Space::hair));
    h->setSpacing(Space::sm);
    h->addWidget(new profile::Marker(paid), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(Space::hair);
    text->addWidget(
        new TextLabel(salary::monthLine(c.month, c.year, c.amount), T::mono(ColorRole::ink, TextSize::figure, 600)));
    // The parts go in a fixed order: status, date, mode, remarks. The word "on" is joined to the
    // date here so that a credit without a date does not show it alone.
    const QString detail = profile::joinShown(
        {paid ? QStringLiteral("Credited") : QStringLiteral("Pending"),
         c.creditedOn.isEmpty() ? QString() : QStringLiteral("on ") + c.creditedOn, c.mode, c.remarks},
        dot());
    text->addWidget(new TextLabel(detail, T::small(ColorRole::muted)));
    h->addLayout(text, 1);
    return line;
}

} // namespace

// salary

namespace salary {

// Months count from 1, so 1 gives "Jan" and 12 gives "Dec". The range test keeps the index inside
// the table, and a number such as 0 or 13 gives an empty name.
QString monthName(qint64 month)
{
    static const char *const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(names[month - 1]);
}

// Takes the list by value, so the caller's order is untouched. December 2023, January 2024 and
// November 2023 come back as January 2024, December 2023, November 2023.
QList<Staff::SalaryCredit> newestFirst(QList<Staff::SalaryCredit> credits)
{
    // The stable sort leaves credits of the same month and year in the order they came. The
    // comparison must stay strict: equal credits have to answer false both ways for the sort to be
    // valid.
    std::stable_sort(credits.begin(), credits.end(), [](const Staff::SalaryCredit &a, const Staff::SalaryCredit &b) {
        return a.year != b.year ? a.year > b.year : a.month > b.month;
    });
    return credits;
}

// The month after the newest credit, whether that credit is paid or pending. Without a positive
// salary or without a first credit there is nothing to count from, and the result is empty.
std::optional<Due> nextDue(const Staff &member)
{
    if (member.monthlySalary <= 0 || member.salaryCredits.isEmpty())
        return std::nullopt;
    const Staff::SalaryCredit newest = newestFirst(member.salaryCredits).first();
    // The amount is the member's present monthly salary, not that of the last credit. A newest
    // credit of March 2024 makes April 2024 due.
    Due d{newest.month + 1, newest.year, member.monthlySalary};
    // After December, or after a month number out of range, comes January.
    if (newest.month >= 12) {
        d.month = 1;
        // The year moves on together with the month: December 2024 is followed by January 2025.
        d.year = newest.year + 1;
    } else if (newest.month < 0) {
        // Month 0 needs no case of its own, as 0 + 1 is January already; a number below 0 would
        // otherwise give 0 or less. The year stays.
        d.month = 1;
    }
    return d;
}

QString monthLine(qint64 month, qint64 year, qint64 amount)
{
    // March 2024 reads "Mar 2024", then a dash and the amount as money() writes it.
    return profile::joinShown({monthName(month), QString::number(year)}, QStringLiteral(" ")) +
           QStringLiteral(" \u2014 ") + money(amount);
}

} // namespace salary

// AssignCard

const QStringList &AssignCard::departments()
{
    // Built once, on the first call, which is why a reference can be returned. The order is also
    // that of the chips on the card.
    static const QStringList all = {QStringLiteral("Science"),
                                    QStringLiteral("Mathematics"),
                                    QStringLiteral("English"),
                                    QStringLiteral("Tamil"),
                                    QStringLiteral("Social Science"),
                                    QStringLiteral("Computer Science"),
                                    QStringLiteral("Physical Education"),
                                    QStringLiteral("Arts"),
                                    QStringLiteral("Administration"),
                                    QStringLiteral("Library"),
                                    QStringLiteral("Accounts"),
                                    QStringLiteral("Front Office")};
    return all;
}

namespace {
// Joins two lists in order and drops repeats, also those within one list: A, B with B, C gives A,
// B, C. Each text is searched for in the result so far, which suits short lists like these.
QStringList merged(const QStringList &first, const QStringList &extra)
{
    QStringList out;
    for (const QStringList *list : {&first, &extra})
        for (const QString &s : *list)
            if (!out.contains(s))
                out.push_back(s);
    return out;
}
} // namespace

// A department the member holds that is not in the fixed list is offered after it, so that it can
// be seen and untagged.
QStringList AssignCard::departmentOptions(const Staff &member) { return merged(departments(), member.depts()); }

QStringList AssignCard::gradeChoices(const QStringList &options, const Staff &member)
{
    // Grades the member holds stay on offer even when the options lack them. With both lists empty
    // the result is empty, and fill() leaves the grades part out.
    return merged(options, member.grades);
}

// Gives the complete list after a tap, not just the change. With Arts and Library held, a tap on
// Arts leaves Library, and a tap on English gives Arts, Library, English.
QStringList AssignCard::withToggled(const QStringList &held, const QString &tapped)
{
    if (!held.contains(tapped))
        return held + QStringList{tapped};
    QStringList out;
    // Goes through the whole list, so a text held twice is removed in both places.
    for (const QString &s : held)
        if (s != tapped)
            out.push_back(s);
    return out;
}

// The card starts with no content; fill() supplies it.
AssignCard::AssignCard(Actions actions, QWidget *parent)
    : CollapseCard(QStringLiteral("Assign role"), {.subtitle = QStringLiteral("Role, type, departments and grades")},
                   nullptr, parent),
      actions_(std::move(actions))
{
    setObjectName(QStringLiteral("AssignCard"));
}

// Makes one chip for each option and sends the complete new list on a tap. That list is worked out
// from `held` as it was at this fill, so the card has to be filled again after a change for the
// next tap to build on it.
QWidget *AssignCard::_chips(const QString &key, const QStringList &options, const QStringList &held,
                            std::function<void(QStringList)> send)
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 6);
    flow->setContentsMargins({});
    for (const QString &o : options) {
        auto *chip = new Chip(o, held.contains(o) ? kHeldTag : kFreeTag);
        chip->setObjectName(QStringLiteral("TagChip"));
        chip->setInert(busy_);
        setPlaceKey(chip, key + o);
        connect(chip, &QAbstractButton::clicked, this, [this, held, o, send] {
            // The tap is tested here too, so holding back a second change does not rest on how the
            // chip treats being inert.
            if (!busy_)
                send(withToggled(held, o));
        });
        flow->addWidget(chip);
    }
    return box;
}

void AssignCard::fill(const Staff &member, bool busy, const QStringList &gradeOptions)
{
    // Set before the chips are built, because _chips() reads it; the handlers read it again when
    // they run.
    busy_ = busy;
    auto *box = new QWidget;
    QVBoxLayout *l = column(box, {}, 0);

    auto *role = new PickField({.value = member.role, .options = StaffForm::roles(), .sheet = PickSheet::plain});
    setPlaceKey(role, QStringLiteral("assign/role"));
    // A pick made while a change is running is not sent on; the type field below follows the same
    // rule.
    connect(role, &PickField::changed, this, [this](const QString &v) {
        if (!busy_)
            actions_.role(v);
    });
    l->addWidget(new Field(QStringLiteral("Role / designation"), role));
    auto *type = new PickField({.value = member.employeeType,
                                .options = people::staffTypes(),
                                .labels = people::staffTypeLabels(),
                                .sheet = PickSheet::plain});
    setPlaceKey(type, QStringLiteral("assign/type"));
    connect(type, &PickField::changed, this, [this](const QString &v) {
        if (!busy_)
            actions_.type(v);
    });
    l->addWidget(new Field(QStringLiteral("Staff type"), type));

    // One copy serves the count in the label, the held state of the chips and the list a tap
    // starts from, so the three agree.
    const QStringList depts = member.depts();
    auto *deptLine = new TextLabel(QStringLiteral("DEPARTMENTS \u2014 TAP TO TAG \u00b7 ") +
                                       QString::number(depts.size()) + QStringLiteral(" SELECTED"),
                                   T::label(ColorRole::muted, TextSize::caps));
    deptLine->setObjectName(QStringLiteral("DepartmentsLine"));
    l->addWidget(deptLine);
    l->addSpacing(Space::s);
    QWidget *deptChips =
        _chips(QStringLiteral("assign/department:"), departmentOptions(member), depts, actions_.departments);
    deptChips->setObjectName(QStringLiteral("DepartmentChips"));
    l->addWidget(deptChips);

    const QStringList grades = gradeChoices(gradeOptions, member);
    // With no grade on offer and none held, the label and its spacing go too, not just the chips.
    if (!grades.isEmpty()) {
        l->addSpacing(Space::l);
        auto *gradeLine = new TextLabel(QStringLiteral("GRADES \u2014 TAP TO TAG \u00b7 ") +
                                            QString::number(member.grades.size()) + QStringLiteral(" SELECTED"),
                                        T::label(ColorRole::muted, TextSize::caps));
        gradeLine->setObjectName(QStringLiteral("GradesLine"));
        l->addWidget(gradeLine);
        l->addSpacing(Space::s);
        QWidget *gradeChips = _chips(QStringLiteral("assign/grade:"), grades, member.grades, actions_.grades);
        gradeChips->setObjectName(QStringLiteral("GradeChips"));
        l->addWidget(gradeChips);
    }
    // The box is handed over when complete, so the card is not given a half-built one.
    setChild(box);
}

// HistoryCard

HistoryCard::HistoryCard(Send send, std::function<void()> redraw, QWidget *parent)
    : CollapseCard(QStringLiteral("Professional history"), {}, nullptr, parent), send_(std::move(send)),
      redraw_(std::move(redraw))
{
    setObjectName(QStringLiteral("HistoryCard"));
}

void HistoryCard::_add(const QString &memberId)
{
    // The tab is copied because tab_ can change before the form is answered, and the entry must go
    // to the service call that matches the form opened.
    const int tab = tab_;
    auto sheet = tab == 0 ? showExperienceForm(this) : tab == 1 ? showActivityForm(this) : showAchievementForm(this);
    within(this).run(std::move(sheet), [this, memberId, tab](Outcome<std::optional<form::Values>> r) {
        // A failed answer or one without values sends nothing. ok() is tested first, so that
        // value() is read from a successful answer.
        if (!r.ok() || !r.value())
            return;
        StaffService &service = lookup<StaffService>(this);
        const json::object entry = form::toJson(*r.value());
        // The empty last argument means that nothing here waits for the end of an addition, unlike
        // a removal, which has a mark to clear.
        send_(tab == 0   ? service.addExperience(memberId, entry)
              : tab == 1 ? service.addActivity(memberId, entry)
                         : service.addAchievement(memberId, entry),
              {});
    });
}

bool HistoryCard::isRemoving(int tab, const QString &entryId) const
{
    // The tab is part of the mark, so entries of different kinds that happen to have the same id
    // are not confused. _remove() builds its mark the same way, and the two must agree.
    return removing_.isBusy(entryId, QString::number(tab));
}

void HistoryCard::_remove(const QString &memberId, int tab, const QString &entryId)
{
    // One removal per entry: a second tap (a double-click) while it runs
    // would ask for an entry that is gone.
    const QString kind = QString::number(tab);
    if (removing_.isBusy(entryId, kind))
        return;
    // Marked before the request goes out, so that the callback cannot run ahead of the mark and
    // leave the entry busy.
    removing_.mark(entryId, kind);
    StaffService &service = lookup<StaffService>(this);
    send_(tab == 0   ? service.removeExperience(memberId, entryId)
          : tab == 1 ? service.removeActivity(memberId, entryId)
                     : service.removeAchievement(memberId, entryId),
          [self = QPointer<HistoryCard>(this), entryId, kind] {
              // The card may be gone by the time this runs, and the marks with it, so the pointer
              // is tested first. After the unmark the same entry can be asked for again.
              if (self)
                  self->removing_.unmark(entryId, kind);
          });
}

// Rebuilds the card for the tab in tab_. The subtitle sums up work and activities whichever tab is
// open; achievements are counted on their own tab label alone.
void HistoryCard::fill(const Staff &member)
{
    setSubtitle(QString::number(member.workExperience.size()) + QStringLiteral(" institutions \u00b7 ") +
                QString::number(member.totalBatches()) + QStringLiteral(" batches \u00b7 ") +
                QString::number(member.extraCurricular.size()) + QStringLiteral(" activities"));
    auto *box = new QWidget;
    QVBoxLayout *l = column(box, {}, Space::sm);

    // Position 0 is work, 1 activities and 2 achievements. The names, the add labels, the empty
    // notes and the choices in _add() and _remove() follow the same order, so a new or moved tab
    // has to be changed in each of them.
    const qsizetype counts[] = {member.workExperience.size(), member.extraCurricular.size(),
                                member.achievements.size()};
    const char *const names[] = {"Curriculum", "Extra", "Awards"};
    auto *strip = new RoleBox(QAccessible::PageTabList);
    auto *tabs = new QHBoxLayout(strip);
    tabs->setContentsMargins({});
    tabs->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        // Two work entries give "CURRICULUM (2)". The count is put in before the text is made
        // upper case.
        auto *tab = new Chip(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(names[i])).arg(counts[i]).toUpper(),
                             kHistoryTab, Chip::Choice::tab);
        tab->setSelected(i == tab_);
        setPlaceKey(tab, QStringLiteral("history/tab:") + QString::number(i));
        connect(tab, &QAbstractButton::clicked, this, [this, i] {
            // Stored before redraw_() is called, since the fill that should follow picks its
            // entries by tab_.
            tab_ = i;
            redraw_();
        });
        tabs->addWidget(tab, 1);
    }
    l->addWidget(strip);

    const char *const adds[] = {"+ Add work experience", "+ Add activity", "+ Add achievement"};
    auto *add = new Button(QString::fromUtf8(adds[tab_]).toUpper(), Button::Outlined);
    setPlaceKey(add, QStringLiteral("history/add"));
    // The handlers keep a copy of the id, because `member` is a reference that need not outlive
    // this call.
    const QString memberId = member.id;
    connect(add, &QAbstractButton::clicked, this, [this, memberId] { _add(memberId); });
    l->addWidget(add);

    // Just the open tab's records are turned into views; the other two kinds are represented by
    // their counts.
    QList<EntryView> views;
    if (tab_ == 0)
        for (const WorkExperience &w : member.workExperience)
            views.push_back(workView(w));
    else if (tab_ == 1)
        for (const ExtraCurricular &a : member.extraCurricular)
            views.push_back(activityView(a));
    else
        for (const Achievement &a : member.achievements)
            views.push_back(achievementView(a));
    if (views.isEmpty()) {
        const char *const empties[] = {"No work experience recorded yet.",
                                       "No extra-curricular activities recorded yet.", "No achievements recorded yet."};
        l->addWidget(new EmptyNote(QString::fromUtf8(empties[tab_])));
    }
    // Copied so that a remove button keeps to the kind of entry it was drawn for.
    const int tab = tab_;
    if (!views.isEmpty())
        l->addWidget(slicedRows(
            views,
            [this, memberId, tab](const EntryView &v) {
                // An activity with the id a7 gets the key "history/1/a7". The tab in it keeps
                // entries of different kinds apart.
                const QString key = QStringLiteral("history/") + QString::number(tab) + QLatin1Char('/') + v.id;
                return entryWidget(v, key, [this, memberId, tab, entryId = v.id] { _remove(memberId, tab, entryId); });
            },
            10));
    setChild(box);
}

// SalaryCard

SalaryCard::SalaryCard(std::function<void()> redraw, QWidget *parent)
    : CollapseCard(QStringLiteral("Salary details"), {}, nullptr, parent), redraw_(std::move(redraw))
{
    setObjectName(QStringLiteral("SalaryCard"));
}

// Shows the credits of one year with their total, and above them the next salary due. The subtitle
// counts credits of every year, so it can be higher than the number beside the year picker.
void SalaryCard::fill(const Staff &member)
{
    setSubtitle(QStringLiteral("Monthly ") + money(member.monthlySalary) + dot() +
                QString::number(member.salaryCredits.size()) + QStringLiteral(" credits"));
    const QList<Staff::SalaryCredit> credits = salary::newestFirst(member.salaryCredits);
    // The credits are sorted already, so the years are collected newest first and years.first() is
    // the latest with a credit.
    QList<qint64> years;
    for (const Staff::SalaryCredit &c : credits)
        if (!years.contains(c.year))
            years.push_back(c.year);
    // A year picked earlier wins, even if this member has no credit in it. Otherwise the newest
    // year with a credit is shown, or the current year when there are none: credits in 2022 and
    // 2024 open on 2024.
    const qint64 shown = year_ ? *year_ : !years.isEmpty() ? years.first() : QDate::currentDate().year();
    QList<Staff::SalaryCredit> inYear;
    qint64 sum = 0;
    for (const Staff::SalaryCredit &c : credits)
        if (c.year == shown) {
            inYear.push_back(c);
            // Pending credits are added as well as paid ones. The addition stops at the limit of
            // the type, as overflow of a signed number is undefined in C++.
            sum = saturatingAdd(sum, c.amount);
        }

    auto *box = new QWidget;
    QVBoxLayout *l = column(box, {}, Space::sm);
    // The banner is worked out from the complete list of credits, so it stays the same whichever
    // year is picked. nextDue() gives nothing for a member without a salary or credits, and the
    // banner is then left out.
    if (const auto due = salary::nextDue(member)) {
        auto *banner = new Card;
        banner->setObjectName(QStringLiteral("NextDue"));
        banner->setFill(ColorRole::accent);
        banner->setBorder(ColorRole::accent);
        banner->setRadius(8);
        auto *bl = new QVBoxLayout(banner);
        bl->setContentsMargins(Space::margins(Space::ml, Space::m));
        bl->setSpacing(Space::xxs);
        bl->addWidget(new TextLabel(QStringLiteral("NEXT SALARY DUE"), T::label(ColorRole::onAccent, TextSize::caps)));
        bl->addWidget(new TextLabel(salary::monthLine(due->month, due->year, due->amount),
                                    T::mono(ColorRole::onAccent, TextSize::body, 700)));
        l->addWidget(banner);
    }

    QStringList yearTexts;
    for (qint64 y : years)
        yearTexts.push_back(QString::number(y));
    // A member without credits still gets one option, the year shown, so that the picker's value
    // is among its options.
    if (yearTexts.isEmpty())
        yearTexts.push_back(QString::number(shown));
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::sm);
    auto *picker = new PickField({.value = QString::number(shown), .options = yearTexts, .sheet = PickSheet::plain});
    picker->setAccessibleName(QStringLiteral("Year"));
    setPlaceKey(picker, QStringLiteral("salary/year"));
    connect(picker, &PickField::changed, this, [this](const QString &v) {
        bool ok = false;
        // The picker deals in texts, so the year is read back as a number. A text that is not one
        // leaves year_ and the card as they were.
        const qint64 y = v.toLongLong(&ok);
        if (!ok)
            return;
        // Stored before the redraw, because the next fill() reads the year from here.
        year_ = y;
        redraw_();
    });
    row->addWidget(picker, 1);
    // The number and the sum cover the year shown: three credits read "3 · " and then their total.
    auto *count = new Tag(QString::number(inYear.size()) + dot() + money(sum), TagTone::quiet);
    count->setObjectName(QStringLiteral("YearTotal"));
    row->addWidget(count, 0, Qt::AlignVCenter);
    l->addLayout(row);

    // Reached for a member without credits, and for a picked year that the member has no credit
    // in.
    if (inYear.isEmpty())
        l->addWidget(new EmptyNote(QStringLiteral("No salary credited for this year.")));
    else
        l->addWidget(slicedRows(inYear, creditLine, 10));
    setChild(box);
}

} // namespace ilv

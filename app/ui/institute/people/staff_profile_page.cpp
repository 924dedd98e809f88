/*
 * Shows one staff member at a time in a pager, with figures, detail groups and three cards for
 * assigning, history and salary. The body is built in two steps: one creates the empty slots,
 * groups and cards, and the other fills them from the member shown, so it can run again at any
 * redraw while the cards keep their own view state. Changes from the Assign card run one at a time
 * under a shared busy mark. History changes skip that mark and are tracked by their own card. Both
 * end in the same apply step, which takes the service's answer.
 */
#include "ui/institute/people/staff_profile_page.h"

#include "services/staff_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/people/people_labels.h"
#include "ui/institute/people/staff_cards.h"
#include "ui/institute/people/staff_form.h"
#include "ui/widgets/common.h"
#include "ui/widgets/figure_grid.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/overlays.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The busy mark of the running change.
const QString kChange = QStringLiteral("change");

// The figures: five columns when wider than 560 px, else three; each tile
// 1.35 times as wide as high.
QWidget *profileTiles(const QList<QWidget *> &tiles)
{
    auto *grid = new FigureGrid(tiles, {.wide = 5,
                                        .narrow = 3,
                                        .breakAt = 560,
                                        .aspect = 1.35,
                                        .whole = true,
                                        .cutHeight = true,
                                        .hintWidth = 600,
                                        .minWidth = 160});
    grid->setObjectName(QStringLiteral("ProfileTiles"));
    return grid;
}

constexpr int kLabelWidth = 104;
const QString kSaveFailed = QStringLiteral("Could not save that.");

QList<profile::Row> accountRows(const Staff &m)
{
    return {{QStringLiteral("Staff ID"), m.staffId},
            {QStringLiteral("Gender"), profile::capitalised(m.gender)},
            {QStringLiteral("Date of birth"), m.dateOfBirth},
            {QStringLiteral("Email"), m.email},
            {QStringLiteral("Phone"), m.phone}};
}

QList<profile::Row> employmentRows(const Staff &m)
{
    return {{QStringLiteral("Role"), m.role},
            {QStringLiteral("Type"), people::staffTypeLabel(m.teaching())},
            {QStringLiteral("Department"), m.depts().join(QStringLiteral(", "))},
            {QStringLiteral("Qualification"), m.qualification},
            {QStringLiteral("Joined"), m.joiningDate},
            {QStringLiteral("Relieved"), m.exitDate},
            {QStringLiteral("Status"), people::statusLabel(m.active())}};
}

// Experience below 1 and missing years here both give an empty value, where the tiles above show
// "0y" and a dash instead.
QList<profile::Row> academicRows(const Staff &m)
{
    const auto here = m.yearsHere();
    return {
        {QStringLiteral("Experience"),
         m.experienceYears < 1 ? QString() : QString::number(m.experienceYears) + QStringLiteral(" years")},
        {QStringLiteral("Years here"),
         here ? QString::number(*here) + (*here == 1 ? QStringLiteral(" year") : QStringLiteral(" years")) : QString()},
        {QStringLiteral("Subjects"), m.subjects.join(QStringLiteral(", "))},
        {QStringLiteral("Grades"), m.grades.join(QStringLiteral(", "))}};
}

QList<profile::Row> contactRows(const Staff &m)
{
    return {{QStringLiteral("Emergency"), m.emergencyContact},
            {QStringLiteral("Address"), m.address},
            {QStringLiteral("City"), m.city},
            {QStringLiteral("State"), m.state},
            {QStringLiteral("Pincode"), m.pincode}};
}

} // namespace

// The first draw waits until the name lists are stored, since filling the Assign card reads the
// grades. It also belongs in this constructor's body, because virtual calls made from the base
// constructor would not reach the overrides below.
StaffProfilePage::StaffProfilePage(QList<Staff> rows, int index, std::function<void(Staff)> onChanged,
                                   std::function<void(QString)> onDeleted, QStringList subjects, QStringList grades,
                                   QWidget *parent)
    : RecordPager(std::move(rows), index, std::move(onChanged), std::move(onDeleted), parent),
      subjects_(std::move(subjects)), grades_(std::move(grades))
{
    setObjectName(QStringLiteral("StaffProfilePage"));
    redrawNow();
}

// Runs one Assign change. The busy mark is set and an earlier error cleared before the first draw,
// so the card is shown as busy while the request is under way. The closing callback takes the mark
// off and draws again; without it, every later Assign change would be turned away by the check at
// the top.
void StaffProfilePage::runChange(QCoro::Task<Staff> action)
{
    if (busy_.isBusy(kChange))
        return;
    busy_.replace(kChange);
    error_.reset();
    draw();
    apply(std::move(action), kSaveFailed, [this] {
        busy_.clear();
        draw();
    });
}

// No preview and a given member put the form into edit mode, starting from the record now shown.
void StaffProfilePage::edit() { editWith(new StaffForm(std::nullopt, shown(), subjects_)); }

void StaffProfilePage::remove()
{
    removeWith(
        QStringLiteral("This removes the staff member permanently. It can\u2019t be undone."),
        [this](const QString &id) { return lookup<StaffService>(this).remove(id); }, kSaveFailed);
}

ProfilePager::Heading StaffProfilePage::heading() const
{
    const Staff &m = shown();
    profile::Tags tags{{m.role, TagTone::quiet},
                       {people::staffType(m.teaching()), TagTone::quiet},
                       {people::status(m.active()), m.active() ? TagTone::solid : TagTone::strike}};
    if (m.account)
        tags.push_back({QStringLiteral("has login"), TagTone::outline});
    return {m.id, m.fullName, m.staffId, tags};
}

// Entries of the three history lists are compared by id alone, so adding or removing one counts as
// a change, but a new text under the same id does not. Order counts too: ids a, b against b, a are
// different. Fields outside this list, such as the name or phone, are not looked at here.
bool StaffProfilePage::changed(const Staff &before, const Staff &now) const
{
    // What the Assign and history cards change.
    auto ids = [](const auto &list) {
        QStringList out;
        for (const auto &e : list)
            out << e.id;
        return out;
    };
    return before.role != now.role || before.employeeType != now.employeeType ||
           before.departments != now.departments || before.grades != now.grades ||
           ids(before.achievements) != ids(now.achievements) ||
           ids(before.extraCurricular) != ids(now.extraCurricular) ||
           ids(before.workExperience) != ids(now.workExperience);
}

// Creates the parts that updateBody() fills later, so it has to run first. Nothing here depends on
// the member except the id kept by the Assign actions.
void StaffProfilePage::buildBody(QVBoxLayout *l)
{
    l->addWidget(new SectionLabel(QStringLiteral("At a glance")));
    tiles_ = profile::slotIn(l);
    strip_ = profile::slotIn(l);
    l->addWidget(new SectionLabel(QStringLiteral("Details")));
    // The loop below only appends, so pointers from an earlier build have to go first; otherwise
    // the fixed indexes in updateBody() would reach the old groups.
    groups_.clear();
    // updateBody() addresses these groups by position, 0 for the account rows up to 4 for the
    // notes, so a change of order here needs the same change there.
    for (const char *title : {"Account & personal", "Employment", "Academic", "Contact & address", "Notes"}) {
        CollapseCard *g = profile::makeGroup(QString::fromUtf8(title));
        groups_.push_back(g);
        l->addWidget(g);
        l->addSpacing(Space::s);
    }
    l->addSpacing(Space::sm);
    l->addWidget(new SectionLabel(QStringLiteral("Assign")));
    const QString id = shown().id;
    // Wraps a service call into an action that takes just the chosen value. Tapping the role
    // "Teacher" checks the busy mark, calls assignRole with the id and "Teacher", and hands the
    // resulting task to runChange(). The check in runChange() alone would come too late, as the
    // request would already be running. The id is the one shown when the body was built.
    auto send = [this, id](auto call) {
        // The call starts its request when made: not while a change runs.
        return [this, id, call](auto value) {
            if (!busy_.isBusy(kChange))
                runChange(call(lookup<StaffService>(this), id, std::move(value)));
        };
    };
    assign_ = new AssignCard({
        .role = send([](StaffService &s, const QString &i, QString v) { return s.assignRole(i, v); }),
        .type = send([](StaffService &s, const QString &i, QString v) { return s.setEmployeeType(i, v); }),
        .departments = send([](StaffService &s, const QString &i, QStringList v) { return s.setDepartments(i, v); }),
        .grades = send([](StaffService &s, const QString &i, QStringList v) { return s.setGrades(i, v); }),
    });
    l->addWidget(assign_);
    l->addSpacing(Space::m);
    // These changes go straight to apply() and not through runChange(), so they neither set the
    // busy mark nor wait for it. The card is told of the end through its own callback.
    history_ = new HistoryCard(
        [this](QCoro::Task<Staff> t, std::function<void()> done) { apply(std::move(t), kSaveFailed, std::move(done)); },
        [this] { draw(); });
    l->addWidget(history_);
    l->addSpacing(Space::m);
    // Salary sends nothing to the service; its callback just redraws the page after a change of
    // the card's view.
    salary_ = new SalaryCard([this] { draw(); });
    l->addWidget(salary_);
    // Focus lost with a control its card no longer has (a removed entry's
    // trash) stays in the card.
    setPlaceKey(assign_, QStringLiteral("assign"));
    setPlaceKey(history_, QStringLiteral("history"));
    setPlaceKey(salary_, QStringLiteral("salary"));
}

// Fills everything from the member shown at this moment. The tiles and the department strip are
// made anew each time, while the groups and cards stay and receive new contents.
void StaffProfilePage::updateBody()
{
    const Staff &m = shown();
    const auto here = m.yearsHere();
    // Seven years of experience read "7y". Years here can be unknown, which shows as a dash, so
    // that it differs from a real "0y".
    profile::refill(
        tiles_,
        profileTiles({new StatTile(QString::number(m.experienceYears) + QLatin1Char('y'), QStringLiteral("total yrs")),
                      new StatTile(here ? QString::number(*here) + QLatin1Char('y') : QStringLiteral("\u2014"),
                                   QStringLiteral("here"), {.highlighted = true}),
                      new StatTile(QString::number(m.subjects.size()), QStringLiteral("subjects")),
                      new StatTile(QString::number(m.currentBatches()), QStringLiteral("current batches")),
                      new StatTile(QString::number(m.totalBatches()), QStringLiteral("total batches"), {.dim = true})}),
        14);

    const QStringList depts = m.depts();
    QWidget *strip = nullptr;
    // With no departments the strip stays null, and the slot is refilled with that instead of an
    // empty scroll area.
    if (!depts.isEmpty()) {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("DepartmentsStrip"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->viewport()->setAutoFillBackground(false);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins({});
        h->setSpacing(Space::xs);
        for (const QString &d : depts)
            h->addWidget(new Tag(d, TagTone::quiet));
        // The row is stretched to the width of the scroll area, and this takes up the spare room
        // so that the tags stay at the left at their own size.
        h->addStretch(1);
        scroll->setWidget(row);
        // Has to come after setWidget(), which turns the background filling of its widget on.
        row->setAutoFillBackground(false);
        scroll->setWidgetResizable(true);
        // Measured after the tags are in the row, since its size hint comes from them. A row 22 px
        // high gives a strip of 24 px.
        scroll->setFixedHeight(row->sizeHint().height() + 2);
        strip = scroll;
    }
    profile::refill(strip_, strip, 14);

    profile::fillGroup(groups_[0], accountRows(m), kLabelWidth);
    profile::fillGroup(groups_[1], employmentRows(m), kLabelWidth);
    profile::fillGroup(groups_[2], academicRows(m), kLabelWidth);
    profile::fillGroup(groups_[3], contactRows(m), kLabelWidth);
    // Of the five groups, this one alone is hidden when it has nothing to show.
    groups_[4]->setVisible(!m.notes.isEmpty());
    profile::fillGroup(groups_[4], {{QStringLiteral("Notes"), m.notes}}, kLabelWidth);

    // Assign is the one card that is told of the busy mark, because its actions are the ones
    // refused while a change runs.
    assign_->fill(m, busy_.isBusy(kChange), grades_);
    history_->fill(m);
    salary_->fill(m);
}

} // namespace ilv

/*
 * Shows the roll of staff with four count tiles, a search field, four filters and one row per
 * member. The filter pills write into string members, which the request reads together with the
 * search text whenever the roll is loaded. Each redraw then counts over the rows held at that
 * moment. Subject and grade names arrive separately from the roll and are passed on to the add
 * flow and the profile pager.
 */
#include "ui/institute/people/staff_list_page.h"

#include "services/staff_service.h"
#include "state/app_scope.h"
#include "ui/institute/people/add_people.h"
#include "ui/institute/people/people_labels.h"
#include "ui/institute/people/person_row.h"
#include "ui/institute/people/staff_form.h"
#include "ui/institute/people/staff_profile_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/text_functions.h"

namespace ilv {

namespace {

// The second line joins the staff ID and the subjects: "S12" with Maths and Physics gives "S12 ·
// Maths, Physics". The dot is added only when there is an ID before it, so a member without one
// starts straight with the subjects. An empty role gets no tag, while the type tag is present on
// every row.
PersonRow rowOf(const Staff &m)
{
    PersonRow r = PersonRow::of(m.fullName, m.active());
    r.line = m.staffId;
    if (!m.subjects.isEmpty())
        r.line += (r.line.isEmpty() ? QString() : QStringLiteral(" \u00b7 ")) + m.subjects.join(QStringLiteral(", "));
    if (!m.role.isEmpty())
        r.tags.append({m.role, TagTone::quiet});
    r.tags.append({people::staffType(m.teaching()), m.teaching() ? TagTone::outline : TagTone::quiet});
    return r;
}

} // namespace

const QStringList &StaffListPage::roles() { return StaffForm::roles(); }

StaffListPage::StaffListPage(QWidget *parent)
    : RecordRollPage<Staff>({.title = QStringLiteral("Trainers & staff"),
                             .searchHint = QStringLiteral("Name, ID, subject\u2026"),
                             .loadFailed = QStringLiteral("Could not load staff."),
                             .row = rowOf,
                             .tags = true},
                            parent)
{
    setObjectName(QStringLiteral("StaffListPage"));
    // The order matters: redraw() sets the values by index as total, teaching, non-teaching and
    // active.
    tiles_ = {new StatTile(QStringLiteral("0"), QStringLiteral("total"), {.highlighted = true}),
              new StatTile(QStringLiteral("0"), QStringLiteral("teaching")),
              new StatTile(QStringLiteral("0"), QStringLiteral("non-teaching")),
              new StatTile(QStringLiteral("0"), QStringLiteral("active"))};
    setTiles(countGrid(tiles_, 4, 560));

    // The roll's own pills: the label at 9, muted until a value is chosen.
    const auto pill = [](const QString &title, FilterPill::Options o = {}) {
        o.textSize = TextSize::caption;
        o.unsetText = ColorRole::muted;
        return new FilterPill(title, o);
    };
    // The filters are given the addresses of the members that request() reads, so a chosen value
    // needs no further copying.
    addFilter(pill(QStringLiteral("Role"), {.options = roles()}), &role_);
    addFilter(pill(QStringLiteral("Type"), {.options = people::staffTypes(), .labels = people::staffTypeLabels()}),
              &type_);
    addFilter(pill(QStringLiteral("Status"), {.options = people::statuses(), .labels = people::statusFilterLabels()}),
              &status_);
    // Starts hidden because it has no options yet; it appears once the subject names have arrived
    // and there is at least one.
    subjectPill_ = pill(QStringLiteral("Subject"));
    subjectPill_->hide();
    addFilter(subjectPill_, &subject_);
    orderTabs({}, {});
    setRefreshAction([this] { return refreshRoll(); });

    // The subject names are read when the button is used, not when the action is set, so names
    // that arrived in the meantime are included.
    setAddAction([this] {
        addStaff(
            this, subjects_, [this](Staff s) { putFirst(s); }, [this] { reload(); });
    });
    // The pager gets the rows as they were at the tap and reports changes through callbacks(). Its
    // reread copies the status filter at that moment and asks by status alone, without the search
    // text or the other filters, so a later change of the pill does not affect an open pager.
    setOpenAction([this](const QList<Staff> &rows, int index) {
        const Callbacks cb = callbacks();
        auto *page = new StaffProfilePage(rows, index, cb.replace, cb.drop, subjects_, grades_);
        page->setOnUnsure(cb.recheck);
        page->setReread([page, status = status_] { return lookup<StaffService>(page).list(status); });
        nav::show(this, page);
    });

    // Must follow the creation of the tiles, which redraw() indexes. It is called here because a
    // virtual call made in the base constructor would not reach this class's version.
    redraw();
    load();
    StaffService &service = lookup<StaffService>(this);
    // A failure is passed over quietly: the list stays empty and the pill hidden, while the roll
    // loads on its own. The grades below are handled the same way.
    within(this).run(service.subjects(), [this](Outcome<QStringList> r) {
        if (!r.ok())
            return;
        subjects_ = r.value();
        subjectPill_->setOptions(subjects_);
        subjectPill_->setVisible(!subjects_.isEmpty());
    });
    within(this).run(service.grades(), [this](Outcome<QStringList> r) {
        if (r.ok())
            grades_ = r.value();
    });
}

QCoro::Task<QList<Staff>> StaffListPage::request()
{
    return lookup<StaffService>(this).list(
        status_, {.q = searchField()->text(), .role = role_, .employeeType = type_, .subject = subject_});
}

// Non-teaching is the remainder, so the two type tiles add up to the total: 12 rows with 9
// teaching show 3. Active is counted across both types. The empty-roll text depends on whether a
// filter is in force, so that an empty result is not mistaken for an institute without staff.
void StaffListPage::redraw()
{
    const QList<Staff> &all = rows();
    const auto teaching = std::count_if(all.begin(), all.end(), [](const Staff &m) { return m.teaching(); });
    const auto active = std::count_if(all.begin(), all.end(), [](const Staff &m) { return m.active(); });
    tiles_[0]->setValue(QString::number(all.size()));
    tiles_[1]->setValue(QString::number(teaching));
    tiles_[2]->setValue(QString::number(all.size() - teaching));
    tiles_[3]->setValue(QString::number(active));
    countLabel()->setText(isLoaded() ? plural(all.size(), QStringLiteral("member")) : QStringLiteral("Loading"));
    showState(isLoaded(), error(),
              filtered() ? QStringLiteral("Nobody matches that. Clear the filters to see the whole roll.")
                         : QStringLiteral("No staff yet. Use + ADD to add your first teacher or staff member."));
}

} // namespace ilv

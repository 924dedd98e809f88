#include "ui/institute/people/staff_list_page.h"

#include "core/memory.h"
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
#include "ui/widgets/roll_view.h"
#include "ui/widgets/text_functions.h"

namespace ilv {

namespace {

constexpr int kSearchDelayMs = 300;

PersonRow rowOf(const Staff &m)
{
    PersonRow r;
    r.name = m.fullName;
    if (!m.active())
        r.nameTag = QStringLiteral("inactive");
    r.line = m.staffId;
    if (!m.subjects.isEmpty())
        r.line += (r.line.isEmpty() ? QString() : QStringLiteral(" \u00b7 ")) + m.subjects.join(QStringLiteral(", "));
    if (!m.role.isEmpty())
        r.tags.append({m.role, TagTone::quiet});
    if (m.teaching())
        r.tags.append({QStringLiteral("teaching"), TagTone::outline});
    else
        r.tags.append({QStringLiteral("non-teaching"), TagTone::quiet});
    return r;
}

} // namespace

const QStringList &StaffListPage::roles() { return StaffForm::roles(); }

StaffListPage::StaffListPage(QWidget *parent)
    : RollPage(QStringLiteral("Trainers & staff"), QStringLiteral("Name, ID, subject\u2026"), parent),
      roll_(new Roll<Staff>({.key = [](const Staff &m) { return m.id; },
                             .text = [](const Staff &m) { return rowOf(m).accessibleText(); }})),
      load_(this, kSearchDelayMs)
{
    setObjectName(QStringLiteral("StaffListPage"));
    auto *rows =
        new RollPainter<Staff>(*roll_, PersonRow::height(true),
                               [](QPainter &p, const RollCell &cell, const Staff &m) { rowOf(m).paint(p, cell); });
    rows->setKeepsRows(true);
    view()->setRoll(roll_, rows);

    tiles_ = {new StatTile(QStringLiteral("0"), QStringLiteral("total"), {.highlighted = true}),
              new StatTile(QStringLiteral("0"), QStringLiteral("teaching")),
              new StatTile(QStringLiteral("0"), QStringLiteral("non-teaching")),
              new StatTile(QStringLiteral("0"), QStringLiteral("active"))};
    setTiles(new CountGrid(tiles_, 4, 560));

    // The roll's own pills: the label at 9, muted until a value is chosen.
    const auto pill = [](const QString &title, FilterPill::Options o = {}) {
        o.textSize = 9;
        o.unsetText = ColorRole::muted;
        return new FilterPill(title, o);
    };
    auto *role = pill(QStringLiteral("Role"), {.options = roles()});
    auto *type = pill(QStringLiteral("Type"), {.options = people::staffTypes(), .labels = people::staffTypeLabels()});
    auto *status =
        pill(QStringLiteral("Status"), {.options = people::statuses(), .labels = people::statusFilterLabels()});
    subjectPill_ = pill(QStringLiteral("Subject"));
    subjectPill_->hide();
    connect(role, &FilterPill::changed, this, [this, role](const QString &v) { _pick(role_, role, v); });
    connect(type, &FilterPill::changed, this, [this, type](const QString &v) { _pick(type_, type, v); });
    connect(status, &FilterPill::changed, this, [this, status](const QString &v) { _pick(status_, status, v); });
    connect(subjectPill_, &FilterPill::changed, this, [this](const QString &v) { _pick(subject_, subjectPill_, v); });
    for (FilterPill *pill : {role, type, status, subjectPill_})
        addPill(pill);
    orderTabs({}, {});

    connect(searchField(), &QLineEdit::textChanged, this, [this] {
        _redraw();
        load_.schedule([this] { return _list(); }, [this](Outcome<QList<Staff>> r) { _loaded(std::move(r)); });
    });
    connect(addButton(), &QAbstractButton::clicked, this, [this] {
        if (addAction_)
            addAction_();
    });
    connect(view(), &RollView::recordActivated, this, [this](int record) {
        if (loaded_ && openAction_ && record >= 0 && record < roll_->recordCount())
            openAction_(roll_->records(), record);
    });
    setRefreshAction([this] {
        return deliverLatest<QList<Staff>>(this, load_.next([this] { return _list(); }),
                                           [this](Outcome<QList<Staff>> r) { _loaded(std::move(r)); });
    });

    addAction_ = [this] {
        addStaff(
            this, subjects_, [this](Staff s) { putFirst(s); }, [this] { reload(); });
    };
    openAction_ = [this](const QList<Staff> &rows, int index) {
        const Callbacks cb = callbacks();
        nav::show(this, new StaffProfilePage(rows, index, cb.replace, cb.drop, subjects_, grades_));
    };

    _redraw();
    _load();
    StaffService &service = lookup<StaffService>(this);
    run(this, service.subjects(), [this](Outcome<QStringList> r) {
        if (!r.ok())
            return;
        subjects_ = r.value();
        subjectPill_->setOptions(subjects_);
        subjectPill_->setVisible(!subjects_.isEmpty());
    });
    run(this, service.grades(), [this](Outcome<QStringList> r) {
        if (r.ok())
            grades_ = r.value();
    });
}

StaffListPage::~StaffListPage() { closing(); }

const QList<Staff> &StaffListPage::rows() const { return roll_->records(); }

QCoro::Task<QList<Staff>> StaffListPage::_list()
{
    return lookup<StaffService>(this).list(
        status_, {.q = searchField()->text(), .role = role_, .employeeType = type_, .subject = subject_});
}

void StaffListPage::_load()
{
    load_.start([this] { return _list(); }, [this](Outcome<QList<Staff>> r) { _loaded(std::move(r)); });
}

void StaffListPage::reload() { _load(); }

void StaffListPage::_loaded(Outcome<QList<Staff>> r)
{
    if (r.ok()) {
        // The roll it replaces is freed on a worker.
        QList<Staff> old = roll_->records();
        roll_->setRecords(std::move(r.value()));
        memory::releaseOffThread(std::move(old));
        loaded_ = true;
        error_.clear();
    } else {
        error_ = r.message(QStringLiteral("Could not load staff."));
    }
    _redraw();
}

void StaffListPage::_pick(QString &filter, FilterPill *pill, const QString &value)
{
    filter = value;
    pill->setValue(value);
    _redraw();
    _load();
}

bool StaffListPage::_filtered() const
{
    return !role_.isEmpty() || !type_.isEmpty() || !status_.isEmpty() || !subject_.isEmpty() ||
           !searchField()->text().isEmpty();
}

void StaffListPage::_redraw()
{
    const QList<Staff> &all = roll_->records();
    const auto teaching = std::count_if(all.begin(), all.end(), [](const Staff &m) { return m.teaching(); });
    const auto active = std::count_if(all.begin(), all.end(), [](const Staff &m) { return m.active(); });
    tiles_[0]->setValue(QString::number(all.size()));
    tiles_[1]->setValue(QString::number(teaching));
    tiles_[2]->setValue(QString::number(all.size() - teaching));
    tiles_[3]->setValue(QString::number(active));
    countLabel()->setText(loaded_ ? plural(all.size(), QStringLiteral("member")) : QStringLiteral("Loading"));
    showState(loaded_, error_,
              _filtered() ? QStringLiteral("Nobody matches that. Clear the filters to see the whole roll.")
                          : QStringLiteral("No staff yet. Use + ADD to add your first teacher or staff member."));
}

void StaffListPage::putFirst(const Staff &member)
{
    QList<Staff> next = roll_->records();
    next.prepend(member);
    roll_->setRecords(std::move(next));
    loaded_ = true;
    _redraw();
}

void StaffListPage::replace(const Staff &member)
{
    roll_->replace(member);
    _redraw();
}

void StaffListPage::drop(const QString &id)
{
    roll_->remove(id);
    _redraw();
}

StaffListPage::Callbacks StaffListPage::callbacks()
{
    return {guard(this, [this](Staff m) { putFirst(m); }), guard(this, [this](Staff m) { replace(m); }),
            guard(this, [this](QString id) { drop(id); }), guard(this, [this] { reload(); })};
}

} // namespace ilv

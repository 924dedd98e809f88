/*
 * Shows one student at a time with detail groups, a fee card and an academic history card. The
 * details come straight from the record, while the two extras are requested per student and kept
 * in hashes keyed by student id. Each answer or failure is stored first and then followed by a
 * draw, and updateBody works out from the stored state what each card shows. Moving to another
 * student runs the same loading step, which skips extras already held.
 */
#include "ui/institute/people/student_profile_page.h"

#include "services/student_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/people/people_labels.h"
#include "ui/institute/people/student_cards.h"
#include "ui/institute/people/student_form.h"
#include "ui/widgets/common.h"
#include "ui/widgets/overlays.h"

#include <QPointer>
#include <QVBoxLayout>

namespace ilv {

namespace {

constexpr int kLabelWidth = 108;
const QString kReachFailed = QStringLiteral("Could not reach ilvaran.");

// The identity number goes in through aadhaarMasked(), so the raw value does not reach the rows.
QList<profile::Row> personalRows(const Student &s)
{
    return {{QStringLiteral("Institute ID"), s.instituteId},
            {QStringLiteral("ilvaran ID"), s.ilvaranId},
            {QStringLiteral("Gender"), profile::capitalised(s.gender)},
            {QStringLiteral("Date of birth"), s.dateOfBirth},
            {QStringLiteral("Blood group"), s.bloodGroup},
            {QStringLiteral("Category"), s.category},
            {QStringLiteral("Aadhaar"), s.aadhaarMasked()}};
}

// Class and section form one value joined by a hyphen, as in 10-A.
QList<profile::Row> enrolmentRows(const Student &s)
{
    return {{QStringLiteral("Class"), profile::joinShown({s.className, s.section}, QStringLiteral("-"))},
            {QStringLiteral("Academic year"), s.academicYear},
            {QStringLiteral("Roll number"), s.rollNo},
            {QStringLiteral("Status"), people::statusLabel(s.active())},
            {QStringLiteral("Admission"), s.admissionDate},
            {QStringLiteral("Exit"), s.exitDate},
            {QStringLiteral("Tenure"), s.tenure()},
            {QStringLiteral("Previous school"), s.previousSchool}};
}

QList<profile::Row> familyRows(const Student &s)
{
    return {{QStringLiteral("Father"), s.fatherName},
            {QStringLiteral("Mother"), s.motherName},
            {QStringLiteral("Guardian"), s.guardianName},
            {QStringLiteral("Guardian phone"), s.guardianPhone},
            {QStringLiteral("Emergency"), s.emergencyContact}};
}

QList<profile::Row> contactRows(const Student &s)
{
    return {{QStringLiteral("Email"), s.email},     {QStringLiteral("Phone"), s.phone},
            {QStringLiteral("Address"), s.address}, {QStringLiteral("City"), s.city},
            {QStringLiteral("State"), s.state},     {QStringLiteral("Pincode"), s.pincode}};
}

} // namespace

StudentProfilePage::StudentProfilePage(QList<Student> rows, int index, std::function<void(Student)> onChanged,
                                       std::function<void(QString)> onDeleted, QWidget *parent)
    : RecordPager(std::move(rows), index, std::move(onChanged), std::move(onDeleted), parent)
{
    setObjectName(QStringLiteral("StudentProfilePage"));
    // The first draw is started here because a virtual call made in the base constructor would not
    // reach this class's overrides.
    redrawNow();
    _loadExtras();
}

// Requests whichever extras have no entry for the shown student. An entry means the question is
// settled, so a retry from either card also asks for the other extra if that one is missing.
void StudentProfilePage::_loadExtras()
{
    if (records().isEmpty())
        return;
    const Student s = shown();
    // The callbacks capture this id by value. The pager may have moved on when an answer arrives,
    // and the answer must still be filed under the student it was requested for.
    const QString id = s.id;
    StudentService &service = lookup<StudentService>(this);
    if (!academics_.contains(id)) {
        // Clearing the failure mark before asking makes the card show the spinner during a retry
        // instead of the old failure.
        academicsFailed_.remove(id);
        within(this).run(service.academics(id), [this, id](Outcome<AcademicHistory> r) {
            if (r.ok()) {
                academics_.insert(id, r.value());
                academicsFailed_.remove(id);
            } else {
                academicsFailed_.insert(id);
            }
            draw();
        });
    }
    if (!fees_.contains(id)) {
        feesFailed_.remove(id);
        // Without a class or year there is nothing to ask for. Storing an empty entry marks the
        // fees as settled, so the card shows its empty note and not an endless spinner.
        if (s.className.isEmpty() || s.academicYear.isEmpty()) {
            fees_.insert(id, std::nullopt);
        } else {
            within(this).run(service.fees(s.academicYear, s.className, {}, s.section), [this, id](Outcome<FeesView> r) {
                if (r.ok()) {
                    std::optional<FeeRow> found;
                    // The answer covers a whole class, so this student's row is picked out by id.
                    // If none matches, found stays empty and is stored as settled without an
                    // account.
                    for (const FeeRow &row : r.value().rows)
                        if (row.id == id) {
                            found = row;
                            break;
                        }
                    fees_.insert(id, found);
                    feesFailed_.remove(id);
                } else {
                    // Only the failure is recorded, not an entry in fees_, so the next call asks
                    // again.
                    feesFailed_.insert(id);
                }
                draw();
            });
        }
    }
    // Draws at once, without waiting for the answers, so that spinners or extras already held show
    // up straight away.
    draw();
}

// Passing a student and no preview opens the form in edit mode.
void StudentProfilePage::edit() { editWith(new StudentForm(std::nullopt, shown())); }

void StudentProfilePage::remove()
{
    removeWith(
        QStringLiteral("This removes the student and their record permanently. It can\u2019t be undone."),
        [this](const QString &id) { return lookup<StudentService>(this).remove(id); }, kReachFailed);
}

// Empty class, year and roll values add no tag, but the status tag is added regardless, so the
// list has at least one.
ProfilePager::Heading StudentProfilePage::heading() const
{
    const Student &s = shown();
    profile::Tags tags;
    if (const QString c = s.classLabel(); !c.isEmpty())
        tags.push_back({c, TagTone::quiet});
    if (!s.academicYear.isEmpty())
        tags.push_back({s.academicYear, TagTone::quiet});
    if (!s.rollNo.isEmpty())
        tags.push_back({QStringLiteral("Roll ") + s.rollNo, TagTone::quiet});
    tags.push_back({people::status(s.active()), s.active() ? TagTone::solid : TagTone::strike});
    return {s.id, s.fullName, profile::joinShown({s.instituteId, s.ilvaranId}, QStringLiteral(" \u00b7 ")), tags};
}

// Creates the empty groups and cards; updateBody fills them. The order of the titles is a
// contract, because updateBody reaches the groups by index 0 to 4.
void StudentProfilePage::buildBody(QVBoxLayout *l)
{
    l->addWidget(new SectionLabel(QStringLiteral("Details")));
    // Without this, a second build would append after the old pointers and the indexes would still
    // lead to the earlier groups.
    groups_.clear();
    for (const char *title : {"Personal", "Enrolment", "Family", "Contact & address", "Notes"}) {
        CollapseCard *g = profile::makeGroup(QString::fromUtf8(title));
        groups_.push_back(g);
        l->addWidget(g);
        l->addSpacing(Space::s);
    }
    l->addSpacing(Space::sm);
    l->addWidget(new SectionLabel(QStringLiteral("Fees")));
    fees_card_ = new FeesCard;
    l->addWidget(fees_card_);
    l->addSpacing(18);
    l->addWidget(new SectionLabel(QStringLiteral("Academic history")));
    academics_card_ = new AcademicsCard;
    l->addWidget(academics_card_);
}

// Needs buildBody to have run, since it indexes groups_ and dereferences both card pointers.
void StudentProfilePage::updateBody()
{
    const Student &s = shown();
    profile::fillGroup(groups_[0], personalRows(s), kLabelWidth);
    profile::fillGroup(groups_[1], enrolmentRows(s), kLabelWidth);
    profile::fillGroup(groups_[2], familyRows(s), kLabelWidth);
    profile::fillGroup(groups_[3], contactRows(s), kLabelWidth);
    // The notes group is hidden when there is no text and comes back for a student who has some.
    groups_[4]->setVisible(!s.notes.isEmpty());
    profile::fillGroup(groups_[4], {{QStringLiteral("Notes"), s.notes}}, kLabelWidth);

    // TRY AGAIN asks for the extras still missing.
    const auto retry = [this] { _loadExtras(); };
    // A missing entry means failed or still waiting, depending on feesFailed_; an entry holding
    // nothing means settled without an account. That is why the presence of the entry is passed
    // separately from its value.
    const auto fee = fees_.constFind(s.id);
    if (fee == fees_.constEnd() && feesFailed_.contains(s.id))
        fees_card_->fillFailed(retry);
    else
        fees_card_->fill(fee != fees_.constEnd() ? *fee : std::nullopt, fee != fees_.constEnd());
    const auto acad = academics_.constFind(s.id);
    // A held history wins over a failure mark. With neither, the empty optional makes the card
    // show its spinner.
    if (acad != academics_.constEnd())
        academics_card_->fill(*acad);
    else if (academicsFailed_.contains(s.id))
        academics_card_->fillFailed(retry);
    else
        academics_card_->fill(std::nullopt);
}

} // namespace ilv

/*
 * Builds the form that creates a staff member or edits one, and turns what was entered into the
 * request for the staff service. The constructor picks a starting draft, copies the role and staff
 * type out of it, and then lays out the fields from identity to contact. Typed fields live in the
 * base class under their keys, while the two picked values live in members, so the request body is
 * put together from both. Subject suggestions write into the same text field the user types in.
 */
#include "ui/institute/people/staff_form.h"

#include "core/json.h"
#include "services/staff_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/people/people_labels.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/common.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

namespace {

// A quiet tag that can be tapped.
const ChipStyle kSuggestionTag = tagChipStyle(TagTone::quiet);

// Blank pieces are dropped, so "Maths, , Physics " gives just "Maths" and "Physics", and an empty
// text gives an empty list.
QStringList pieces(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(',')))
        if (const QString t = piece.trimmed(); !t.isEmpty())
            out.push_back(t);
    return out;
}

// The holder the suggestions add to.
const QString kSubjects = QStringLiteral("subjects");

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid for callers that hold on to it. The staff list offers the same list in its Role filter.
const QStringList &StaffForm::roles()
{
    static const QStringList all{
        QStringLiteral("Principal"),
        QStringLiteral("Vice Principal"),
        QStringLiteral("Head of Department"),
        QStringLiteral("Senior Teacher"),
        QStringLiteral("Teacher"),
        QStringLiteral("Assistant Teacher"),
        QStringLiteral("Lab Assistant"),
        QStringLiteral("Librarian"),
        QStringLiteral("Counselor"),
        QStringLiteral("Physical Education"),
        QStringLiteral("Accountant"),
        QStringLiteral("Office Administrator"),
        QStringLiteral("Clerk"),
        QStringLiteral("Receptionist"),
        QStringLiteral("Support Staff"),
        QStringLiteral("Other"),
    };
    return all;
}

StaffForm::StaffForm(std::optional<StaffPreview> preview, std::optional<Staff> staff, QStringList subjectSuggestions,
                     QWidget *parent)
    : PersonForm<Staff, StaffDraft>(std::move(staff), QStringLiteral("New staff"), QStringLiteral("Edit staff"), false,
                                    parent),
      preview_(std::move(preview))
{
    setObjectName(QStringLiteral("StaffForm"));
    // Editing wins when both are given; the identifier goes only with a
    // creation from a preview.
    const StaffDraft start = editing()  ? StaffDraft::fromStaff(*editing())
                             : preview_ ? StaffDraft::fromPreview(*preview_)
                                        : StaffDraft();
    // Set before the two pickers below are handed the addresses of these members, so that they
    // start from the draft's values.
    role_ = start.role;
    type_ = start.employeeType;
    startFrom(start);

    QVBoxLayout *l = list();
    // A preview can be present during an edit too, so both conditions are tested before the
    // "Adding name · identifier" line is used.
    identity(preview_ && !isEdit()
                 ? QStringLiteral("Adding ") + preview_->name + QStringLiteral(" \u00b7 ") + preview_->ilvaranId
                 : QString(),
             Icon::user, QStringLiteral("Meera Raghavan"), dates());

    section(QStringLiteral("Employment"));
    pick(QStringLiteral("Role / designation"), &role_, roles(), {});
    pick(QStringLiteral("Staff type"), &type_, people::staffTypes(), people::staffTypeLabels());
    statusPick();
    date(QStringLiteral("joiningDate"), &StaffDraft::joiningDate, QStringLiteral("Joining date"), dates());
    input(kSubjects, &StaffDraft::subjects, QStringLiteral("Subjects"), QStringLiteral("Maths, Physics"));
    if (!subjectSuggestions.isEmpty()) {
        l->addWidget(new TextLabel(QStringLiteral("FROM YOUR SYLLABUS \u2014 TAP TO ADD"),
                                   T::label(ColorRole::muted, TextSize::caps)));
        l->addSpacing(Space::xs);
        auto *tags = new QWidget;
        tags->setObjectName(QStringLiteral("SubjectSuggestions"));
        auto *wrap = new FlowLayout(tags, 4);
        for (const QString &s : subjectSuggestions) {
            auto *tag = new Chip(s, kSuggestionTag);
            // The name is captured by copy because the tap comes long after the loop variable and
            // the constructor's list are gone.
            connect(tag, &QAbstractButton::clicked, this, [this, s] { addSubject(s); });
            wrap->addWidget(tag);
        }
        l->addWidget(tags);
        l->addSpacing(Space::ml);
    }
    input(QStringLiteral("qualification"), &StaffDraft::qualification, QStringLiteral("Qualification"),
          QStringLiteral("M.Sc, B.Ed"));
    input(QStringLiteral("experienceYears"), &StaffDraft::experienceYears, QStringLiteral("Total experience (years)"),
          QStringLiteral("5"), 1, Keyboard::Number);
    input(QStringLiteral("monthlySalary"), &StaffDraft::monthlySalary, QStringLiteral("Monthly salary"),
          QStringLiteral("25000"), 1, Keyboard::Number);
    note(QStringLiteral("Only the institution sees this."), TextSize::compact);

    contact(true, isEdit() ? QStringLiteral("SAVE CHANGES") : QStringLiteral("ADD STAFF MEMBER"));
}

// Reads the field afresh at each tap, so subjects typed by hand count as well. "Maths,Physics"
// plus a tap on "Chemistry" becomes "Maths, Physics, Chemistry". The match is exact: a typed
// "maths" does not stop "Maths" from being added. When the subject is already there, the text is
// left as typed.
void StaffForm::addSubject(const QString &subject)
{
    QStringList now = pieces(c_.text(kSubjects));
    if (now.contains(subject, Qt::CaseSensitive))
        return;
    now.push_back(subject);
    c_.set(kSubjects, now.join(QStringLiteral(", ")));
}

// The draft does not get the picked role and type from text inputs, so they are copied in last,
// just before the body is made. The preview's identifier is added under the same condition as the
// heading line, which keeps it out of an edit.
json::object StaffForm::requestBody() const
{
    StaffDraft d = draft();
    d.role = role_;
    d.employeeType = type_;
    if (preview_ && !isEdit())
        d.ilvaranId = preview_->ilvaranId;
    return d.body();
}

QCoro::Task<Staff> StaffForm::send(json::object body) const { return sendTo<StaffService>(std::move(body)); }

} // namespace ilv

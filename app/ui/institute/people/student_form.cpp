/*
 * Lays out the student form and turns what was entered into a request body. The constructor picks
 * one starting draft, hands it to the base form, then adds the fields in the order they appear.
 * Text and date fields are bound to members of the draft, whereas category and blood group live in
 * this class and are merged back in when the body is built. The base class supplies the draft and
 * the edit state that both steps depend on.
 */
#include "ui/institute/people/student_form.h"

#include "core/json.h"
#include "services/student_service.h"
#include "state/app_scope.h"
#include "ui/institute/people/people_labels.h"
#include "ui/widgets/common.h"
#include "ui/widgets/pickers.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ilv {

// Both arguments are moved from in the initialiser list, so the body must read them through
// editing() and preview_, not through the parameters.
StudentForm::StudentForm(std::optional<StudentPreview> preview, std::optional<Student> student, QWidget *parent)
    : PersonForm<Student, StudentDraft>(std::move(student), QStringLiteral("Enrol student"),
                                        QStringLiteral("Edit student"), true, parent),
      preview_(std::move(preview))
{
    setObjectName(QStringLiteral("StudentForm"));
    // Editing wins when both are given; the identifier goes only with an
    // enrolment from a preview.
    StudentDraft start;
    // With neither a student nor a preview, the draft starts blank apart from the default academic
    // year.
    if (editing())
        start = StudentDraft::fromStudent(*editing());
    else if (preview_)
        start = StudentDraft::fromPreview(*preview_);
    else
        start.academicYear = StudentDraft::defaultYear();
    startFrom(start);
    // The two pickers below are given pointers to these members, so the starting values have to be
    // in place before the pickers are made.
    category_ = start.category;
    bloodGroup_ = start.bloodGroup;

    // preview_ is kept even when a student is being edited, so its presence alone does not mean an
    // enrolment; isEdit() has to be checked as well.
    identity(preview_ && !isEdit()
                 ? QStringLiteral("Enrolling ") + preview_->name + QStringLiteral(" \u00b7 ") + preview_->ilvaranId
                 : QString(),
             Icon::cap, QStringLiteral("Aarav Menon"), dates());
    QHBoxLayout *kinds = row();
    pick(QStringLiteral("Category"), &category_,
         {QStringLiteral("General"), QStringLiteral("OBC"), QStringLiteral("SC"), QStringLiteral("ST"),
          QStringLiteral("EWS"), QStringLiteral("Other")},
         {}, kinds);
    pick(QStringLiteral("Blood group"), &bloodGroup_,
         {QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"), QStringLiteral("O+"),
          QStringLiteral("O-"), QStringLiteral("AB+"), QStringLiteral("AB-")},
         {}, kinds);
    // The stored identity number never comes into the form.
    input(QStringLiteral("aadhaar"), &StudentDraft::aadhaar,
          isEdit() ? QStringLiteral("Aadhaar (leave blank to keep)") : QStringLiteral("Aadhaar"),
          QStringLiteral("\u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022"), 1,
          Keyboard::Number);
    note(QStringLiteral("Stored securely \u2014 shown only as the last four digits."), TextSize::meta);

    section(QStringLiteral("Enrolment"));
    // Class, section and roll share this row because they are passed klass; the academic year is
    // not and stands outside it.
    QHBoxLayout *klass = row();
    input(QStringLiteral("className"), &StudentDraft::className, QStringLiteral("Class"), QStringLiteral("10"), 1, {},
          klass);
    input(QStringLiteral("section"), &StudentDraft::section, QStringLiteral("Section"), QStringLiteral("A"), 1, {},
          klass);
    input(QStringLiteral("rollNo"), &StudentDraft::rollNo, QStringLiteral("Roll"), QStringLiteral("15"), 1,
          Keyboard::Number, klass);
    input(QStringLiteral("academicYear"), &StudentDraft::academicYear, QStringLiteral("Academic year"),
          QStringLiteral("2026-2027"));
    statusPick();
    date(QStringLiteral("admissionDate"), &StudentDraft::admissionDate, QStringLiteral("Admission date"), dates());
    input(QStringLiteral("previousSchool"), &StudentDraft::previousSchool, QStringLiteral("Previous school"));

    section(QStringLiteral("Family"));
    input(QStringLiteral("fatherName"), &StudentDraft::fatherName, QStringLiteral("Father\u2019s name"));
    input(QStringLiteral("motherName"), &StudentDraft::motherName, QStringLiteral("Mother\u2019s name"));
    input(QStringLiteral("guardianName"), &StudentDraft::guardianName, QStringLiteral("Guardian\u2019s name"));
    input(QStringLiteral("guardianPhone"), &StudentDraft::guardianPhone, QStringLiteral("Guardian\u2019s phone"), {}, 1,
          Keyboard::Phone);
    input(QStringLiteral("emergencyContact"), &StudentDraft::emergencyContact, QStringLiteral("Emergency contact"), {},
          1, Keyboard::Phone);

    contact(false, isEdit() ? QStringLiteral("SAVE CHANGES") : QStringLiteral("ENROL STUDENT"));
}

// Starts from the bound fields and overwrites category and blood group with the picked values.
// Without those two lines a new choice in either picker would not reach the body.
json::object StudentForm::requestBody() const
{
    StudentDraft d = draft();
    d.category = category_;
    d.bloodGroup = bloodGroup_;
    // An edit sends no identifier from the preview, even if one was passed in.
    if (preview_ && !isEdit())
        d.ilvaranId = preview_->ilvaranId;
    return d.body();
}

// Not a coroutine itself: it moves the body on and hands back the task that sendTo makes.
QCoro::Task<Student> StudentForm::send(json::object body) const { return sendTo<StudentService>(std::move(body)); }

} // namespace ilv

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

StudentForm::StudentForm(std::optional<StudentPreview> preview, std::optional<Student> student, QWidget *parent)
    : PersonForm<Student>(student ? QStringLiteral("Edit student") : QStringLiteral("Enrol student"), parent),
      preview_(std::move(preview)), student_(std::move(student))
{
    setObjectName(QStringLiteral("StudentForm"));
    // Editing wins when both are given; the identifier goes only with an
    // enrolment from a preview.
    StudentDraft start;
    if (student_)
        start = StudentDraft::fromStudent(*student_);
    else if (preview_)
        start = StudentDraft::fromPreview(*preview_);
    else
        start.academicYear = StudentDraft::defaultYear();
    gender_ = start.gender;
    category_ = start.category;
    bloodGroup_ = start.bloodGroup;
    status_ = start.status;

    QVBoxLayout *l = list();
    if (preview_ && !student_) {
        l->addWidget(new Callout(QStringLiteral("Enrolling ") + preview_->name + QStringLiteral(" \u00b7 ") +
                                     preview_->ilvaranId,
                                 Icon::cap));
        l->addSpacing(12);
    }
    placeError();
    section(QStringLiteral("Identity"));
    input(QStringLiteral("fullName"), QStringLiteral("Full name"), QStringLiteral("Aarav Menon"));
    _pick(QStringLiteral("Gender"), &gender_,
          {QStringLiteral("male"), QStringLiteral("female"), QStringLiteral("other")},
          {{QStringLiteral("male"), QStringLiteral("Male")},
           {QStringLiteral("female"), QStringLiteral("Female")},
           {QStringLiteral("other"), QStringLiteral("Other")}});
    field(QStringLiteral("Date of birth"), c_.add(QStringLiteral("dateOfBirth"), new form::DateField(dates())));
    QHBoxLayout *kinds = row();
    _pick(QStringLiteral("Category"), &category_,
          {QStringLiteral("General"), QStringLiteral("OBC"), QStringLiteral("SC"), QStringLiteral("ST"),
           QStringLiteral("EWS"), QStringLiteral("Other")},
          {}, kinds);
    _pick(QStringLiteral("Blood group"), &bloodGroup_,
          {QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"), QStringLiteral("O+"),
           QStringLiteral("O-"), QStringLiteral("AB+"), QStringLiteral("AB-")},
          {}, kinds);
    input(QStringLiteral("aadhaar"),
          isEdit() ? QStringLiteral("Aadhaar (leave blank to keep)") : QStringLiteral("Aadhaar"),
          QStringLiteral("\u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022 \u2022\u2022\u2022\u2022"), 1,
          Keyboard::Number);
    note(QStringLiteral("Stored securely \u2014 shown only as the last four digits."), 10);

    section(QStringLiteral("Enrolment"));
    QHBoxLayout *klass = row();
    input(QStringLiteral("className"), QStringLiteral("Class"), QStringLiteral("10"), 1, {}, klass);
    input(QStringLiteral("section"), QStringLiteral("Section"), QStringLiteral("A"), 1, {}, klass);
    input(QStringLiteral("rollNo"), QStringLiteral("Roll"), QStringLiteral("15"), 1, Keyboard::Number, klass);
    input(QStringLiteral("academicYear"), QStringLiteral("Academic year"), QStringLiteral("2026-2027"));
    _pick(QStringLiteral("Status"), &status_, people::statuses(), people::statusLabels());
    field(QStringLiteral("Admission date"), c_.add(QStringLiteral("admissionDate"), new form::DateField(dates())));
    input(QStringLiteral("previousSchool"), QStringLiteral("Previous school"));

    section(QStringLiteral("Family"));
    input(QStringLiteral("fatherName"), QStringLiteral("Father\u2019s name"));
    input(QStringLiteral("motherName"), QStringLiteral("Mother\u2019s name"));
    input(QStringLiteral("guardianName"), QStringLiteral("Guardian\u2019s name"));
    input(QStringLiteral("guardianPhone"), QStringLiteral("Guardian\u2019s phone"), {}, 1, Keyboard::Phone);
    input(QStringLiteral("emergencyContact"), QStringLiteral("Emergency contact"), {}, 1, Keyboard::Phone);

    section(QStringLiteral("Contact"));
    input(QStringLiteral("email"), QStringLiteral("Email"), {}, 1, Keyboard::Email);
    input(QStringLiteral("phone"), QStringLiteral("Phone"), {}, 1, Keyboard::Phone);
    input(QStringLiteral("address"), QStringLiteral("Address"), {}, 2);
    QHBoxLayout *place = row();
    input(QStringLiteral("city"), QStringLiteral("City"), {}, 1, {}, place);
    input(QStringLiteral("state"), QStringLiteral("State"), {}, 1, {}, place);
    input(QStringLiteral("pincode"), QStringLiteral("Pincode"), {}, 1, Keyboard::Number);
    input(QStringLiteral("notes"), QStringLiteral("Notes"), {}, 3);
    finishList(isEdit() ? QStringLiteral("SAVE CHANGES") : QStringLiteral("ENROL STUDENT"));

    const QList<QPair<QString, QString>> texts{
        {QStringLiteral("fullName"), start.fullName},
        {QStringLiteral("rollNo"), start.rollNo},
        {QStringLiteral("className"), start.className},
        {QStringLiteral("section"), start.section},
        {QStringLiteral("academicYear"), start.academicYear},
        {QStringLiteral("email"), start.email},
        {QStringLiteral("phone"), start.phone},
        {QStringLiteral("dateOfBirth"), start.dateOfBirth},
        {QStringLiteral("admissionDate"), start.admissionDate},
        {QStringLiteral("previousSchool"), start.previousSchool},
        {QStringLiteral("fatherName"), start.fatherName},
        {QStringLiteral("motherName"), start.motherName},
        {QStringLiteral("guardianName"), start.guardianName},
        {QStringLiteral("guardianPhone"), start.guardianPhone},
        {QStringLiteral("emergencyContact"), start.emergencyContact},
        {QStringLiteral("address"), start.address},
        {QStringLiteral("city"), start.city},
        {QStringLiteral("state"), start.state},
        {QStringLiteral("pincode"), start.pincode},
        {QStringLiteral("notes"), start.notes},
    };
    // The stored identity number never comes into the form.
    for (const auto &[key, text] : texts)
        c_.set(key, text);
}

void StudentForm::_pick(const QString &label, QString *value, const QStringList &options, const Labels &labels,
                        QBoxLayout *into)
{
    auto *pick = field(label, new PickField({.value = *value, .options = options, .labels = labels}), into);
    connect(pick, &PickField::changed, this, [pick, value](const QString &v) {
        *value = v;
        pick->setValue(v);
    });
}

json::object StudentForm::requestBody() const
{
    StudentDraft d;
    d.fullName = v(QStringLiteral("fullName"));
    d.rollNo = v(QStringLiteral("rollNo"));
    d.className = v(QStringLiteral("className"));
    d.section = v(QStringLiteral("section"));
    d.academicYear = v(QStringLiteral("academicYear"));
    d.gender = gender_;
    d.category = category_;
    d.bloodGroup = bloodGroup_;
    d.status = status_;
    d.email = v(QStringLiteral("email"));
    d.phone = v(QStringLiteral("phone"));
    d.dateOfBirth = v(QStringLiteral("dateOfBirth"));
    d.admissionDate = v(QStringLiteral("admissionDate"));
    d.previousSchool = v(QStringLiteral("previousSchool"));
    d.fatherName = v(QStringLiteral("fatherName"));
    d.motherName = v(QStringLiteral("motherName"));
    d.guardianName = v(QStringLiteral("guardianName"));
    d.guardianPhone = v(QStringLiteral("guardianPhone"));
    d.emergencyContact = v(QStringLiteral("emergencyContact"));
    d.address = v(QStringLiteral("address"));
    d.city = v(QStringLiteral("city"));
    d.state = v(QStringLiteral("state"));
    d.pincode = v(QStringLiteral("pincode"));
    d.notes = v(QStringLiteral("notes"));
    d.aadhaar = c_.text(QStringLiteral("aadhaar"));
    if (preview_ && !student_)
        d.ilvaranId = preview_->ilvaranId;
    return d.body();
}

QCoro::Task<Student> StudentForm::send(json::object body) const
{
    StudentService &service = lookup<StudentService>(this);
    if (student_)
        return service.update(student_->id, std::move(body));
    return service.create(std::move(body));
}

} // namespace ilv

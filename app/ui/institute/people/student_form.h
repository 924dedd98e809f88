#pragma once
// Enrolling a student (from the look-up's preview) or editing one. A
// successful save answers the student the service returned; closing the
// form any other way answers none.
//
//     nav::push(this, new StudentForm(preview, std::nullopt), [this](std::optional<Student> s) { ... });

#include "ui/institute/people/person_form.h"

#include <optional>

namespace ilv {

class StudentForm : public PersonForm<Student, StudentDraft> {
public:
    // The student form's dates: born or admitted from 1990 to two years ahead.
    static form::DateRange dates() { return {10, 1990, 2}; }

    StudentForm(std::optional<StudentPreview> preview, std::optional<Student> student, QWidget *parent = nullptr);

    QString category() const { return category_; }
    QString bloodGroup() const { return bloodGroup_; }

protected:
    json::object requestBody() const override;
    QCoro::Task<Student> send(json::object body) const override;

private:
    std::optional<StudentPreview> preview_;
    QString category_;
    QString bloodGroup_;
};

} // namespace ilv

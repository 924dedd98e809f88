/*
 * Chains two pages for each roll: a look-up that answers a preview, then a form started from it,
 * whose saved record goes back to the roll. A page closed without an answer hands the roll no
 * record.
 */
#include "ui/institute/people/add_people.h"

#include "core/async.h"
#include "ui/institute/people/add_person_flow.h"
#include "ui/institute/people/staff_form.h"
#include "ui/institute/people/student_form.h"

#include <QPointer>

namespace ilv {

void addStaff(QWidget *roll, QStringList subjectSuggestions, std::function<void(Staff)> putFirst,
              std::function<void()> reload)
{
    // Wrapped before the first push and captured by value, since the callbacks run after this
    // function has returned.
    auto put = guard(roll, std::move(putFirst));
    auto again = guard(roll, std::move(reload));
    QPointer<QWidget> from(roll);
    nav::push(roll, new AddStaffFlow, [from, subjectSuggestions, put, again](std::optional<StaffPreview> found) {
        // The form is pushed from the roll, which may have gone while the flow was open, so both
        // are checked.
        if (!found || !from)
            return;
        auto *form = new StaffForm(*found, std::nullopt, subjectSuggestions);
        form->setOnUncertain([again] { again(); });
        nav::push(from, form, [put](std::optional<Staff> saved) {
            if (saved)
                put(*saved);
        });
    });
}

void enrolStudent(QWidget *roll, std::function<void(Student)> putFirst, std::function<void()> reload)
{
    auto put = guard(roll, std::move(putFirst));
    auto again = guard(roll, std::move(reload));
    QPointer<QWidget> from(roll);
    nav::push(roll, new AddStudentFlow, [from, put, again](std::optional<StudentPreview> found) {
        if (!found || !from)
            return;
        auto *form = new StudentForm(*found, std::nullopt);
        form->setOnUncertain([again] { again(); });
        nav::push(from, form, [put](std::optional<Student> saved) {
            if (saved)
                put(*saved);
        });
    });
}

} // namespace ilv

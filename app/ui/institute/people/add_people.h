#pragma once
// "+ ADD" of the two rolls: the look-up flow, then the form with the person
// found. A saved record goes to `putFirst`; a create whose reply could not
// be read goes to `reload` instead (the record may exist). Both run only
// while `roll` lives, on a later turn of the event loop.
//
//     setAddAction([this] { addStaff(this, subjects_, [this](Staff s) { putFirst(s); }, [this] { reload(); }); });

#include "models/staff.h"
#include "models/student.h"

#include <QStringList>

#include <functional>

class QWidget;

namespace ilv {

void addStaff(QWidget *roll, QStringList subjectSuggestions, std::function<void(Staff)> putFirst,
              std::function<void()> reload);
void enrolStudent(QWidget *roll, std::function<void(Student)> putFirst, std::function<void()> reload);

} // namespace ilv

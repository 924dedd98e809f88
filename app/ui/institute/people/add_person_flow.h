#pragma once
// The first step of adding a person: find their platform account by its
// identifier and confirm it. "Add staff" answers a StaffPreview, "Enrol
// student" a StudentPreview; closing it any other way answers none. The flow
// creates nothing on the service.
//
//     nav::push(this, new AddStaffFlow, [this](std::optional<StaffPreview> p) { if (p) openForm(*p); });

#include "models/staff.h"
#include "models/student.h"
#include "state/busy_keys.h"
#include "ui/widgets/navigation.h"

#include <optional>

class QVBoxLayout;

namespace ilv {

class Button;
class Input;

template <typename Preview> class AddPersonFlow : public ResultPage<Preview> {
public:
    explicit AddPersonFlow(QWidget *parent = nullptr);

    Input *idField() const { return field_; }
    bool isBusy() const { return !busy_.isEmpty(); }
    QString error() const { return error_; }
    const std::optional<Preview> &preview() const { return preview_; }

    // FIND and Return: looks the trimmed identifier up; blank does nothing,
    // nor does a press while a look-up runs.
    void find();

private:
    void _show(const Preview &preview);
    void _redraw();

    Input *field_;
    Button *find_;
    QVBoxLayout *results_;
    BusyKeys busy_;
    QString error_;
    std::optional<Preview> preview_;
};

extern template class AddPersonFlow<StaffPreview>;
extern template class AddPersonFlow<StudentPreview>;

using AddStaffFlow = AddPersonFlow<StaffPreview>;
using AddStudentFlow = AddPersonFlow<StudentPreview>;

} // namespace ilv

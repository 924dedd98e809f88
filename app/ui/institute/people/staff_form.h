#pragma once
// Creating a staff member (from the look-up's preview) or editing one. A
// successful save answers the member the service returned; closing the
// form any other way answers none.
//
//     nav::push(this, new StaffForm(preview, std::nullopt, subjects), [this](std::optional<Staff> s) { ... });

#include "ui/institute/people/person_form.h"

#include <optional>

namespace ilv {

class StaffForm : public PersonForm<Staff, StaffDraft> {
public:
    // The sixteen roles offered, in order.
    static const QStringList &roles();
    // The staff form's dates: born or joined from 1940 to five years ahead.
    static form::DateRange dates() { return {25, 1940, 5}; }

    StaffForm(std::optional<StaffPreview> preview, std::optional<Staff> staff, QStringList subjectSuggestions,
              QWidget *parent = nullptr);

    QString role() const { return role_; }
    QString type() const { return type_; }
    // A tap on a subject suggestion: added unless the field holds it.
    void addSubject(const QString &subject);

protected:
    json::object requestBody() const override;
    QCoro::Task<Staff> send(json::object body) const override;

private:
    std::optional<StaffPreview> preview_;
    QString role_;
    QString type_;
};

} // namespace ilv

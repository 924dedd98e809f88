#pragma once
// What the staff form and the student form share: the scrolling list under
// the title bar, the error at its top, the Identity and Contact sections and
// the texts and picks every person has, the name check, one save at a time
// with the button busy, and the pop with the saved record. A failed save
// keeps everything typed.

#include "core/json.h"
#include "models/staff.h"
#include "models/student.h"
#include "state/app_scope.h"
#include "state/busy_keys.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/navigation.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>

class QBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace ilv {

class Button;
class ErrorSlot;

// `Draft` is what the form starts from and what its save sends: each text
// field is bound once to its holder's key and the draft's member, which
// fills it and is read back from it.
template <typename Record, typename Draft> class PersonForm : public ResultPage<Record> {
public:
    // Editing a stored record, not creating one.
    bool isEdit() const { return editing_.has_value(); }
    bool isSaving() const { return !saving_.isEmpty(); }
    QString error() const { return error_; }
    QString gender() const { return gender_; }
    QString status() const { return status_; }
    Button *saveButton() const { return save_; }
    // The trimmed text of a field.
    QString v(const QString &key) const { return c_.v(key); }

    // A create the service accepted without a readable record: the form
    // closes without a result and calls this (the list reloads).
    void setOnUncertain(std::function<void()> fn) { onUncertain_ = std::move(fn); }

    // The save action: the name check, then one request while none runs.
    void save();

protected:
    // A titled form's pick sheets show the field's placeholder above the
    // options; otherwise they list the options alone.
    // `editing` is the stored record an edit starts from, none for a
    // creation; the title is `editTitle` or `newTitle` after it.
    PersonForm(std::optional<Record> editing, const QString &newTitle, const QString &editTitle, bool titledPicks,
               QWidget *parent = nullptr);

    const std::optional<Record> &editing() const { return editing_; }
    // Sends `body` through `Service`: an update of the edited record, else a
    // create.
    template <typename Service> QCoro::Task<Record> sendTo(json::object &&body) const
    {
        Service &service = lookup<Service>(this);
        if (editing_)
            return service.update(editing_->id, std::move(body));
        return service.create(std::move(body));
    }

    // The body of the save, and the call that sends it.
    virtual json::object requestBody() const = 0;
    [[nodiscard]] virtual QCoro::Task<Record> send(json::object body) const = 0;

    // Building the list, top to bottom.
    QVBoxLayout *list() const { return list_; }
    // The draft the fields and picks start from; before the list is built.
    void startFrom(Draft d)
    {
        start_ = std::move(d);
        gender_ = start_.gender;
        status_ = start_.status;
    }
    // The top of the list: `adding` in a callout when it is set (a creation
    // from a preview), the error, then the "Identity" section with the full
    // name, the gender and the date of birth.
    void identity(const QString &adding, Icon icon, const QString &nameHint, form::DateRange dates);
    void statusPick();
    // The end of the list: the "Contact" section (email, phone, the
    // emergency contact when `emergencyContact`, address, city and state,
    // pincode, notes) and the filled button that saves.
    void contact(bool emergencyContact, const QString &button);
    // A Field labelled `label` with `child`, added to `into` (the list when
    // null); returns the child.
    template <typename W> W *field(const QString &label, W *child, QBoxLayout *into = nullptr)
    {
        _addField(label, child, into);
        return child;
    }
    // A text input on the holder `key`, bound to the draft's `member`.
    QWidget *input(const QString &key, QString Draft::*member, const QString &label, const QString &hint = {},
                   int lines = 1, std::optional<Keyboard> keyboard = {}, QBoxLayout *into = nullptr);
    // A date field on the holder `key`, bound the same way.
    void date(const QString &key, QString Draft::*member, const QString &label, form::DateRange dates);
    // A pick field on `*value`: a pick sets it and shows it.
    PickField *pick(const QString &label, QString *value, const QStringList &options, const Labels &labels,
                    QBoxLayout *into = nullptr);
    // A row of fields of equal width.
    QHBoxLayout *row();
    void section(const QString &label);
    void note(const QString &text, double size);
    // The bound texts (trimmed), the gender and the status in a new draft.
    Draft draft() const
    {
        Draft d;
        for (const auto &[key, member] : texts_)
            d.*member = v(key);
        d.gender = gender_;
        d.status = status_;
        return d;
    }

    form::Holders c_;
    QList<QWidget *> order_;

private:
    void _addField(const QString &label, QWidget *child, QBoxLayout *into);
    // The filled button at the end; Return on the last one-line input saves.
    void _finishList(const QString &button);
    void _redraw();

    QVBoxLayout *list_;
    QScrollArea *scroll_;
    ErrorSlot *errorSlot_ = nullptr;
    Button *save_ = nullptr;
    std::optional<Record> editing_;
    Draft start_;
    // The text fields in their order: holder key and the draft's member.
    QList<std::pair<QString, QString Draft::*>> texts_;
    bool titledPicks_;
    BusyKeys saving_;
    QString error_;
    QString gender_;
    QString status_;
    std::function<void()> onUncertain_;
};

extern template class PersonForm<Staff, StaffDraft>;
extern template class PersonForm<Student, StudentDraft>;

} // namespace ilv

#pragma once
// What the staff form and the student form share: the scrolling list under
// the title bar, the error at its top, the name check, one save at a time
// with the button busy, and the pop with the saved record. A failed save
// keeps everything typed.

#include "core/json_fwd.h"
#include "models/staff.h"
#include "models/student.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/navigation.h"

#include <QCoro/QCoroTask>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace ilv {

class Button;
class ErrorSlot;

template <typename Record> class PersonForm : public ResultPage<Record> {
public:
    bool isSaving() const { return saving_; }
    QString error() const { return error_; }
    Button *saveButton() const { return save_; }
    // The trimmed text of a field.
    QString v(const QString &key) const { return c_.v(key); }

    // A create the service accepted without a readable record: the form
    // closes without a result and calls this (the list reloads).
    void setOnUncertain(std::function<void()> fn) { onUncertain_ = std::move(fn); }

    // The save action: the name check, then one request while none runs.
    void save();

protected:
    explicit PersonForm(const QString &title, QWidget *parent = nullptr);

    // The body of the save, and the call that sends it.
    virtual json::object requestBody() const = 0;
    [[nodiscard]] virtual QCoro::Task<Record> send(json::object body) const = 0;

    // Building the list, top to bottom.
    QVBoxLayout *list() const { return list_; }
    // The place of the error callout (after any callout above it).
    void placeError();
    // A Field labelled `label` with `child`, added to `into` (the list when
    // null); returns the child.
    template <typename W> W *field(const QString &label, W *child, QBoxLayout *into = nullptr)
    {
        _addField(label, child, into);
        return child;
    }
    // A text input on the holder `key`.
    QWidget *input(const QString &key, const QString &label, const QString &hint = {}, int lines = 1,
                   std::optional<Keyboard> keyboard = {}, QBoxLayout *into = nullptr);
    // A row of fields of equal width.
    QHBoxLayout *row();
    void section(const QString &label);
    void note(const QString &text, double size);
    // The filled button at the end; Return on the last one-line input saves.
    void finishList(const QString &button);

    form::Holders c_;
    QList<QWidget *> order_;

private:
    void _addField(const QString &label, QWidget *child, QBoxLayout *into);
    void _redraw();

    QVBoxLayout *list_;
    QScrollArea *scroll_;
    ErrorSlot *errorSlot_ = nullptr;
    Button *save_ = nullptr;
    bool saving_ = false;
    QString error_;
    std::function<void()> onUncertain_;
};

extern template class PersonForm<Staff>;
extern template class PersonForm<Student>;

} // namespace ilv

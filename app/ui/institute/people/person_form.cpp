/*
 * Builds and saves the form for a staff member or a student from one template. The list is built
 * from identity() down to contact(), and each bound text is recorded on the way so that draft()
 * can read it back. contact() ends the list with the save button and the Return chain, so it has
 * to come last. save() then finishes with the stored record, closes after an uncertain create, or
 * stays open with the error.
 */
#include "ui/institute/people/person_form.h"

#include "core/async.h"
#include "core/json.h"
#include "theme/spacing.h"
#include "ui/institute/people/people_labels.h"
#include "ui/widgets/common.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The busy mark of the running save.
const QString kSave = QStringLiteral("save");
// The holder of the name the save checks.
const QString kFullName = QStringLiteral("fullName");

constexpr int kMaxWidth = 560;
constexpr int kGap = 12;
constexpr int kRowGap = 10;
} // namespace

template <typename Record, typename Draft>
PersonForm<Record, Draft>::PersonForm(std::optional<Record> editing, const QString &newTitle, const QString &editTitle,
                                      bool titledPicks, QWidget *parent)
    : ResultPage<Record>(editing ? editTitle : newTitle, parent), editing_(std::move(editing)),
      titledPicks_(titledPicks)
{
    this->presentAsDialog();
    const QMargins margins(16, 16, 16, 40);
    const ScrollColumn col = makeScrollColumn(this->body(), kMaxWidth, margins);
    keepBarRoom(col.scroll, col.scroll->widget()->layout(), margins);
    list_ = col.layout;
    scroll_ = col.scroll;
}

template <typename Record, typename Draft>
void PersonForm<Record, Draft>::identity(const QString &adding, Icon icon, const QString &nameHint,
                                         form::DateRange dates)
{
    if (!adding.isEmpty()) {
        list_->addWidget(new Callout(adding, icon));
        list_->addSpacing(Space::m);
    }
    // Sits above the fields because _redraw() scrolls to the top to show a new error. Until it
    // exists, _redraw() shows no message.
    errorSlot_ = new ErrorSlot(kGap);
    list_->addWidget(errorSlot_);
    section(QStringLiteral("Identity"));
    input(kFullName, &Draft::fullName, QStringLiteral("Full name"), nameHint);
    pick(QStringLiteral("Gender"), &gender_,
         {QStringLiteral("male"), QStringLiteral("female"), QStringLiteral("other")},
         {{QStringLiteral("male"), QStringLiteral("Male")},
          {QStringLiteral("female"), QStringLiteral("Female")},
          {QStringLiteral("other"), QStringLiteral("Other")}});
    date(QStringLiteral("dateOfBirth"), &Draft::dateOfBirth, QStringLiteral("Date of birth"), dates);
}

template <typename Record, typename Draft> void PersonForm<Record, Draft>::statusPick()
{
    // Not part of identity() or contact(), so a form decides for itself where the status goes.
    pick(QStringLiteral("Status"), &status_, people::statuses(), people::statusLabels());
}

template <typename Record, typename Draft>
void PersonForm<Record, Draft>::contact(bool emergencyContact, const QString &button)
{
    section(QStringLiteral("Contact"));
    input(QStringLiteral("email"), &Draft::email, QStringLiteral("Email"), {}, 1, Keyboard::Email);
    input(QStringLiteral("phone"), &Draft::phone, QStringLiteral("Phone"), {}, 1, Keyboard::Phone);
    // This is a run-time test, so both draft types must have an emergencyContact member, even for
    // a form that passes false.
    if (emergencyContact)
        input(QStringLiteral("emergencyContact"), &Draft::emergencyContact, QStringLiteral("Emergency contact"), {}, 1,
              Keyboard::Phone);
    input(QStringLiteral("address"), &Draft::address, QStringLiteral("Address"), {}, 2);
    // City and state go into one row; the other fields of this section go straight into the list.
    QHBoxLayout *place = row();
    input(QStringLiteral("city"), &Draft::city, QStringLiteral("City"), {}, 1, {}, place);
    input(QStringLiteral("state"), &Draft::state, QStringLiteral("State"), {}, 1, {}, place);
    input(QStringLiteral("pincode"), &Draft::pincode, QStringLiteral("Pincode"), {}, 1, Keyboard::Number);
    input(QStringLiteral("notes"), &Draft::notes, QStringLiteral("Notes"), {}, 3);
    _finishList(button);
}

template <typename Record, typename Draft>
PickField *PersonForm<Record, Draft>::pick(const QString &label, QString *value, const QStringList &options,
                                           const Labels &labels, QBoxLayout *into)
{
    // The field starts from what *value holds at this moment, so startFrom() must have run before
    // a pick is added.
    auto *p = field(label,
                    new PickField({.value = *value,
                                   .options = options,
                                   .labels = labels,
                                   .sheet = titledPicks_ ? PickSheet::titled : PickSheet::plain}),
                    into);
    // The callback keeps the raw pointer, so `value` must live as long as the field does; gender_
    // and status_ do, being members of the form. The pick is stored there because draft() reads
    // those members and not the field.
    QObject::connect(p, &PickField::changed, this, [p, value](const QString &v) {
        *value = v;
        p->setValue(v);
    });
    return p;
}

template <typename Record, typename Draft>
void PersonForm<Record, Draft>::_addField(const QString &label, QWidget *child, QBoxLayout *into)
{
    auto *f = new Field(label, child);
    // Each field in a row gets the same stretch, which shares the width equally between them.
    if (into)
        into->addWidget(f, 1, Qt::AlignTop);
    else
        list_->addWidget(f);
    // The child itself is recorded, not the Field around it, because the Return chain and the
    // first focus work on this list. Its order is the order in which fields are added.
    order_.push_back(child);
}

template <typename Record, typename Draft>
QWidget *PersonForm<Record, Draft>::input(const QString &key, QString Draft::*member, const QString &label,
                                          const QString &hint, int lines, std::optional<Keyboard> keyboard,
                                          QBoxLayout *into)
{
    // The pair is what draft() uses to copy the text back: for "city" it runs d.city = v("city").
    // A child added through field() alone isn't recorded, so its form must read it itself.
    texts_.append({key, member});
    return field(label, c_.add(key, form::makeInput(hint, lines, keyboard), start_.*member), into);
}

template <typename Record, typename Draft>
void PersonForm<Record, Draft>::date(const QString &key, QString Draft::*member, const QString &label,
                                     form::DateRange dates)
{
    // Bound like a text input, so draft() reads the date back as the holder's text.
    texts_.append({key, member});
    field(label, c_.add(key, new form::DateField(dates), start_.*member));
}

template <typename Record, typename Draft> QHBoxLayout *PersonForm<Record, Draft>::row()
{
    auto *r = new QHBoxLayout;
    r->setContentsMargins({});
    r->setSpacing(kRowGap);
    list_->addLayout(r);
    return r;
}

template <typename Record, typename Draft> void PersonForm<Record, Draft>::section(const QString &label)
{
    // Spacers count as items too. With only the error slot above, the count is 1 and no gap is
    // added; with the callout, its spacing and the slot it is 3, and the gap is 8.
    list_->addSpacing(list_->count() > 1 ? 8 : 0);
    list_->addWidget(new SectionLabel(label));
    list_->addSpacing(kGap);
}

template <typename Record, typename Draft> void PersonForm<Record, Draft>::note(const QString &text, double size)
{
    auto *n = new TextLabel(text, T::small(ColorRole::muted).withSize(size));
    list_->addWidget(n);
    list_->addSpacing(Space::ml);
}

template <typename Record, typename Draft> void PersonForm<Record, Draft>::_finishList(const QString &button)
{
    list_->addSpacing(Space::xs);
    save_ = new Button(button, Button::Filled);
    save_->setFixedHeight(48);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list_->addWidget(save_);
    list_->addStretch();
    QObject::connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    // The chain is made from the fields added so far, which is why this runs after the last of
    // them.
    form::chainReturn(order_, [this] { save(); });
    if (!order_.isEmpty())
        this->setFocusTarget(order_.first());
}

template <typename Record, typename Draft> void PersonForm<Record, Draft>::save()
{
    // One save at a time, whichever way it was asked for.
    if (saving_.isBusy(kSave))
        return;
    // The text is trimmed, so a name of spaces counts as empty. Nothing has been marked busy yet,
    // so the form can be saved again at once.
    if (c_.v(kFullName).isEmpty()) {
        error_ = QStringLiteral("A name is required.");
        _redraw();
        return;
    }
    // Marked before the request starts, so a second press or Return is stopped by the check above.
    // The redraw shows the button busy and takes the old error away.
    saving_.replace(kSave);
    error_.clear();
    _redraw();
    // The body is built once, here, so anything typed while the request runs isn't part of it.
    within(this).run(send(requestBody()), [this](Outcome<Record> r) {
        saving_.clear();
        if (r.ok()) {
            this->finish(r.value());
            return;
        }
        if (r.writeUncertain() && !isEdit()) {
            // The record may exist now: never invite a second create, and
            // say so as the form goes. (An edit stays with what was typed:
            // sending it again changes nothing more.)
            showMessage(this, r.message(QString()));
            if (onUncertain_)
                onUncertain_();
            this->back();
            return;
        }
        // Reached by a create that plainly failed and by every failed edit. The fields aren't
        // touched, so what was typed stays for the next try.
        error_ = r.message(QStringLiteral("Could not save."));
        _redraw();
    });
}

template <typename Record, typename Draft> void PersonForm<Record, Draft>::_redraw()
{
    // The button and the error slot are null until the list is built, so each is tested before
    // use.
    if (save_)
        save_->setBusy(saving_.isBusy(kSave));
    if (!errorSlot_)
        return;
    // Read before setError(), which can change the answer. Only an error appearing where none was
    // shown moves the scroll; since save() clears the old one before it sends, a repeated failure
    // of the request counts as new.
    const bool placed = errorSlot_->callout() != nullptr;
    errorSlot_->setError(error_);
    if (placed || error_.isEmpty())
        return;
    // The message is at the top: bring it into view.
    scroll_->verticalScrollBar()->setValue(0);
}

// The method bodies are in this file and not in the header, so each pair of record and draft needs
// its line here as well as the extern one there.
template class PersonForm<Staff, StaffDraft>;
template class PersonForm<Student, StudentDraft>;

} // namespace ilv

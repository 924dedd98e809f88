/*
 * Shows the holidays of a year or grade in a foldable card, with a form to add one and a bin on
 * each row to remove one. Reads, additions and removals answer with the holiday list, which _apply
 * stores, draws and passes to the listener. While a write runs, a busy mark keeps it from being
 * sent twice. When a write's answer is lost, the list is read again to find out whether it was
 * stored. The form can be closed while its save runs, so callbacks hold it by QPointer and check
 * that it is still the open one.
 */
#include "state/busy_keys.h"
#include "ui/institute/academic/leave_card.h"

#include "theme/spacing.h"
#include "ui/widgets/box.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/text_functions.h"

#include "core/async.h"
#include "core/clock.h"
#include "state/app_scope.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/tab_order.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

const QStringList &holidayCategories()
{
    static const QStringList all = {QStringLiteral("Government holiday"), QStringLiteral("Exam holiday"),
                                    QStringLiteral("Vacation"), QStringLiteral("Local holiday"),
                                    QStringLiteral("Other")};
    return all;
}

namespace {

// The busy mark of the running save; the keys of an addition and of a
// removal (before the holiday's id) among the writes whose answer was lost.
const QString kSave = QStringLiteral("save");
// Additions share one key, since a new holiday has no id yet; removals of different holidays can
// run side by side, so each has a key with its id.
const QString kAdd = QStringLiteral("add");
const QString kRemove = QStringLiteral("remove:");
const ChipStyle kAddChip = outlineChipStyle();

// Pads with zeros, so 7 March 2025 becomes 2025-03-07. The form sends this text, and _recheck
// compares it letter by letter with a listed holiday's first day.
QString dayText(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The form's fields: the category with a chevron, and the days with a
// calendar icon before them.
const PickFieldStyle kCategoryField{.fill = ColorRole::surface,
                                    .padLeft = 14,
                                    .padRight = 14,
                                    .height = 44,
                                    .width = 200,
                                    .text = T::body(ColorRole::ink),
                                    .hint = T::body(ColorRole::muted),
                                    .chevron = 16,
                                    .chevronGap = 4,
                                    .focusBorder = 1};
const PickFieldStyle kHolidayDayField{.fill = ColorRole::surface,
                                      .padLeft = 12,
                                      .padRight = 8,
                                      .height = 44,
                                      .width = 160,
                                      .hint = T::body(ColorRole::muted),
                                      .lead = Icon::calendar,
                                      .chevron = 0,
                                      .focusBorder = 1};

// A date field "From" or "To": the day picked in a calendar sheet.
PickField *dayField(const QString &label)
{
    auto *field = new PickField({.hint = label, .sheet = PickSheet::none, .name = label}, kHolidayDayField);
    field->setObjectName(QStringLiteral("DateField"));
    return field;
}

void setDay(PickField *field, const QString &day)
{
    field->setLabels({{day, prettyDay(day)}});
    field->setValue(day);
    // Named with the day it holds.
    field->setAccessibleName(field->text() + QLatin1Char(' ') + prettyDay(day));
}

} // namespace

// Only the year of today counts: on 20 August 2025 the range runs from 1 January 2024 to 1 January
// 2028.
QDate holidayFirstDay(const QDate &today) { return QDate(today.year() - 1, 1, 1); }
QDate holidayLastDay(const QDate &today) { return QDate(today.year() + 3, 1, 1); }

// The inline add form. It starts from its defaults each time it is made.
class LeaveCard::Form : public Box {
public:
    // Builds the fields before wiring them and calls _enable last, so the button starts disabled:
    // there is no name and no first day yet.
    explicit Form(LeaveCard *card) : card_(card)
    {
        setObjectName(QStringLiteral("AddHoliday"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(Space::margins(Space::m));
        l->setSpacing(Space::sm);
        errorSlot_ = new ErrorSlot;
        l->addWidget(errorSlot_);
        auto *name = new Input(QStringLiteral("Holiday name (e.g. Republic Day)"));
        name->setAccessibleName(QStringLiteral("Holiday name"));
        name->setFill(ColorRole::surface);
        name_ = name;
        l->addWidget(name_);
        category_ = new PickField({.value = holidayCategories().first(),
                                   .options = holidayCategories(),
                                   .hint = QStringLiteral("Category"),
                                   .namedByText = true},
                                  kCategoryField);
        category_->setObjectName(QStringLiteral("CategoryPicker"));
        // An empty value is passed over, so the category picked before stays and the form has one
        // to send.
        connect(category_, &PickField::changed, this, [this](const QString &v) {
            if (!v.isEmpty())
                category_->setValue(v);
        });
        l->addWidget(category_);
        auto *dates = new QHBoxLayout;
        dates->setSpacing(Space::s);
        from_ = dayField(QStringLiteral("From"));
        to_ = dayField(QStringLiteral("To"));
        connect(from_, &QAbstractButton::clicked, this, [this] { _pickDay(from_); });
        connect(to_, &QAbstractButton::clicked, this, [this] { _pickDay(to_); });
        dates->addWidget(from_);
        dates->addWidget(to_);
        l->addLayout(dates);
        add_ = new Button(QStringLiteral("ADD HOLIDAY"), Button::Filled);
        add_->setFixedHeight(42);
        l->addWidget(add_);
        // The name and the first day are what ready() looks at; typing updates the button here, a
        // picked day does so in _pickDay.
        connect(name_, &QLineEdit::textChanged, this, [this] { _enable(); });
        connect(add_, &QAbstractButton::clicked, this, [this] { card_->_submit(); });
        _enable();
    }

    // Trimmed, so a name of spaces alone counts as missing, and the text sent is the one _recheck
    // looks for.
    QString name() const { return name_->text().trimmed(); }
    QString category() const { return category_->value(); }
    QString from() const { return from_->value(); }
    QString to() const { return to_->value(); }
    bool saving() const { return !saving_.isEmpty(); }
    // The last day isn't needed, as _submit fills it from the first. A running save makes this
    // false, which also turns away a second _submit.
    bool ready() const { return !saving_.isBusy(kSave) && !name().isEmpty() && !from().isEmpty(); }
    QLineEdit *nameField() const { return name_; }

    // The mark must change before _enable, which reads it through ready(). Turning it off doesn't
    // by itself enable the button: name and first day must still be there.
    void setSaving(bool on)
    {
        if (on)
            saving_.replace(kSave);
        else
            saving_.clear();
        add_->setText(on ? QStringLiteral("SAVING\u2026") : QStringLiteral("ADD HOLIDAY"));
        _enable();
    }
    void setError(const std::optional<QString> &text) { errorSlot_->setError(text.value_or(QString())); }

private:
    void _enable() { add_->setEnabled(ready()); }

    void _pickDay(PickField *field)
    {
        // Read at each opening, so that the days offered follow the clock while the form stays
        // open.
        const QDate today = Clock::now().date();
        showSheet(field,
                  datePickerSheet(QStringLiteral("Pick a day"), today, holidayFirstDay(today), holidayLastDay(today)),
                  [this, field](std::optional<QVariant> r) {
                      // Closing the sheet without a day, or a value that is no valid date, leaves
                      // the field as it was.
                      if (!r || !r->canConvert<QDate>())
                          return;
                      const QDate d = r->toDate();
                      if (!d.isValid())
                          return;
                      setDay(field, dayText(d));
                      _enable();
                  });
    }

    LeaveCard *card_;
    ErrorSlot *errorSlot_;
    QLineEdit *name_;
    PickField *category_;
    PickField *from_;
    PickField *to_;
    Button *add_;
    BusyKeys saving_;
};

LeaveCard::LeaveCard(const QString &year, const QString &grade, int cardNumber, Listener listener, QWidget *parent)
    : CollapseCard(QStringLiteral("Leave management"),
                   {.subtitle = QStringLiteral("Loading\u2026"), .index = cardNumber}, nullptr, parent),
      year_(year), grade_(grade), listener_(std::move(listener))
{
    setObjectName(QStringLiteral("LeaveCard"));
    content_ = new QWidget;
    auto *l = new QVBoxLayout(content_);
    l->setContentsMargins({});
    l->setSpacing(Space::sm);
    // The label's rule runs on up to the button.
    auto *head = new QHBoxLayout;
    head->setSpacing(Space::sm);
    head->addWidget(new SectionLabel(QStringLiteral("Academic holidays")), 1, Qt::AlignVCenter);
    toggle_ = new Chip(QStringLiteral("ADD"), kAddChip);
    toggle_->setIcon(Icon::plus);
    toggle_->setObjectName(QStringLiteral("HolidayToggle"));
    connect(toggle_, &QAbstractButton::clicked, this, [this] { _setAdding(!form_); });
    // Esc on CLOSE closes the form, as in the form itself.
    nav::onEscape(toggle_, [this] { return _closeFormLater(); });
    head->addWidget(toggle_);
    l->addLayout(head);
    // The form has a layout of its own, so that clearing list_ in _redraw leaves a half-filled
    // form untouched.
    formSlot_ = new QVBoxLayout;
    formSlot_->setContentsMargins({});
    l->addLayout(formSlot_);
    list_ = new QVBoxLayout;
    list_->setContentsMargins({});
    list_->setSpacing(Space::xs);
    l->addLayout(list_);
    setChild(content_);
    // _load draws at once, so toggle_ and list_ must exist by now.
    _load();
}

// Serves the first read and the retry from the failure note. Clearing failed_ before the redraw is
// what brings the loading state back.
void LeaveCard::_load()
{
    failed_ = false;
    _redraw();
    within(this).run(lookup<BatchService>(this).holidays(year_, grade_), [this](Outcome<HolidayData> r) {
        if (r.ok()) {
            _apply(r.value());
        } else {
            // An addition may have stored data_ in the meantime; then _redraw passes over failed_
            // and the rows stay.
            failed_ = true;
            _redraw();
        }
    });
}

// The one place that sets data_. failed_ needs no reset here, as _redraw looks at it just while
// data_ is empty. The listener is called last, when data() and the rows already show the new list.
void LeaveCard::_apply(const HolidayData &data)
{
    data_ = data;
    _redraw();
    if (listener_)
        listener_(data);
}

// Works in two passes over the same states, first the subtitle and badge, then the rows. data_
// outranks failed_, so holidays once stored stay on show when a read fails.
void LeaveCard::_redraw()
{
    if (!data_ && failed_) {
        setSubtitle(QStringLiteral("Not loaded"));
        setBadge({});
    } else if (!data_) {
        setSubtitle(QStringLiteral("Loading\u2026"));
        setBadge({});
    } else if (data_->holidays.isEmpty()) {
        setSubtitle(QStringLiteral("No holidays for this grade yet"));
        setBadge(0);
    } else {
        setSubtitle(plural(data_->holidays.size(), QStringLiteral("holiday")) + QStringLiteral(" \u00b7 ") +
                    plural(data_->totalDays, QStringLiteral("day")) + QStringLiteral(" closed"));
        setBadge(qint64(data_->holidays.size()));
    }

    // The rows are made anew: a focused bin is found again by its holiday;
    // when that went, the focus stays in the card on ADD.
    KeepPlace keep(nullptr, this);
    if (data_)
        keep.fallback(toggle_);
    clearLayout(list_);
    if (!data_ && failed_) {
        // A failed read is told as one, never as a year without holidays.
        list_->addWidget(new FailureNote(QStringLiteral("Could not load the holidays."), this, [this] { _load(); }));
    } else if (!data_) {
        list_->addWidget(new Skeleton);
    } else if (data_->holidays.isEmpty()) {
        list_->addWidget(new EmptyNote(
            QStringLiteral("No holidays yet \u2014 add government holidays, exam holidays or vacations.")));
    } else {
        int number = 0;
        for (const Holiday &h : data_->holidays) {
            ++number;
            auto *row = new Box;
            row->setObjectName(QStringLiteral("HolidayRow"));
            row->setAccessibleName(h.name);
            setPlaceKey(row, QStringLiteral("holiday:") + h.id);
            auto *rl = new QHBoxLayout(row);
            rl->setContentsMargins(12, 9, 8, 9);
            rl->setSpacing(Space::sm);
            auto *col = new QVBoxLayout;
            col->setSpacing(Space::hair);
            auto *name = new TextLabel(h.name, T::body(ColorRole::ink).withWeight(600));
            name->setMaxLines(1);
            col->addWidget(name);
            QString meta = h.category;
            if (h.allGrades)
                meta += QStringLiteral(" \u00b7 all grades");
            else if (!h.className.isEmpty())
                meta += QStringLiteral(" \u00b7 ") + h.className;
            auto *m = new TextLabel(meta, T::small(ColorRole::muted));
            m->setMaxLines(1);
            col->addWidget(m);
            rl->addLayout(col, 1);
            // A range is written just when the last day is set and differs; a holiday from 7 to 7
            // March shows one date.
            QString when = shortDay(h.from);
            if (!h.to.isEmpty() && h.to != h.from)
                when += QStringLiteral(" \u2013 ") + shortDay(h.to);
            auto *date = new TextLabel(when, T::mono(ColorRole::ink2, TextSize::compact));
            date->setWrapping(false);
            date->setObjectName(QStringLiteral("HolidayDates"));
            rl->addWidget(date, 0, Qt::AlignVCenter);
            rl->addWidget(new Tag(QString::number(h.days) + QStringLiteral("d"), TagTone::quiet), 0, Qt::AlignVCenter);
            auto *bin = new IconButton(Icon::bin,
                                       // A holiday without a name is told by its place.
                                       h.name.trimmed().isEmpty() ? QStringLiteral("Remove holiday %1").arg(number)
                                                                  : QStringLiteral("Remove ") + h.name,
                                       {.size = 16, .color = ColorRole::muted});
            setPlaceKey(bin, QStringLiteral("holiday:") + h.id + QStringLiteral("/remove"));
            // Without an id there is nothing the service could remove.
            bin->setEnabled(!h.id.isEmpty());
            // Holds a copy of the holiday, since _apply replaces data_ and the list this loop runs
            // over.
            connect(bin, &QAbstractButton::clicked, this, [this, h] { _remove(h); });
            rl->addWidget(bin, 0, Qt::AlignVCenter);
            list_->addWidget(row);
        }
        auto *note = new TextLabel(QStringLiteral("Holidays show on the section timetable calendar."),
                                   T::small(ColorRole::muted));
        list_->addWidget(note);
    }
    // Rows made anew are reached in their place: after the form, before the
    // cards below.
    orderTabsByLayout(this);
    updateGeometry();
}

// An open form is deleted first in either case, so opening starts from a fresh one. The delete is
// immediate, so code running inside the form's own events must go through _closeFormLater.
void LeaveCard::_setAdding(bool on)
{
    if (form_) {
        // Focus in the closing form goes back to the chip that opened it.
        const QWidget *focus = QApplication::focusWidget();
        // Must be asked before the delete, while the focus still lies in the form.
        const bool focused = focus && form_->isAncestorOf(focus);
        delete form_;
        form_ = nullptr;
        if (focused && !on)
            giveFocusBack(toggle_);
    }
    if (on) {
        form_ = new Form(this);
        // Esc closes the form before it leaves the screen; on a later turn,
        // the form holding the focus.
        nav::onEscape(form_, [this] { return _closeFormLater(); });
        formSlot_->addWidget(form_);
        form_->show();
        form_->nameField()->setFocus(Qt::OtherFocusReason);
        orderTabsByLayout(this); // the form made last is reached after CLOSE, not after the rows
    }
    toggle_->setLabel(on ? QStringLiteral("CLOSE") : QStringLiteral("ADD"));
    toggle_->setIcon(on ? Icon::cross : Icon::plus);
    updateGeometry();
}

bool LeaveCard::_closeFormLater()
{
    if (!form_)
        return false;
    // The zero timer runs after the current key event, so the form isn't deleted inside its own
    // handler. By then it may be gone already, for example after a second Esc, hence the second
    // check.
    QTimer::singleShot(0, this, [this] {
        if (form_)
            _setAdding(false);
    });
    return true;
}

void LeaveCard::_submit()
{
    if (!form_ || !form_->ready())
        return;
    // The form can be closed, and a new one opened, before the answer comes. The pointer turns
    // null with the form, and name and from are copied because _recheck needs them even then.
    QPointer<Form> form = form_;
    const QString name = form->name();
    const QString from = form->from();
    // Without a last day the holiday lasts one day: From 2025-03-07 alone is sent as 2025-03-07 to
    // 2025-03-07.
    const QString to = form->to().isEmpty() ? from : form->to();
    form->setSaving(true);
    form->setError(std::nullopt);
    within(this).run(lookup<BatchService>(this).addHoliday(year_, name, form->category(), from, to, grade_),
                     [this, form, name, from](Outcome<HolidayData> r) {
                         // Asked for each answer, ahead of the branches. True on a refusal means
                         // that an earlier addition with a lost answer counts as stored; the
                         // refusal carries no list, so _recheck reads one.
                         const bool done = unsure_.done(kAdd, UnsureWrites::Kind::Create, r);
                         if (r.ok()) {
                             // The list is stored even if the form is gone; a form opened since
                             // the save began isn't this one and stays open.
                             _apply(r.value());
                             if (form && form == form_)
                                 _setAdding(false);
                             return;
                         }
                         if (done || r.writeUncertain()) {
                             // Whether it went through shows in the list read
                             // again; until then ADD HOLIDAY stays saving.
                             if (form && !done)
                                 form->setError(r.message(r.description()));
                             _recheck(form, name, from);
                             return;
                         }
                         if (!form)
                             return;
                         form->setError(r.message(r.description()));
                         form->setSaving(false);
                     });
}

// Looks for the new holiday by name and first day, since no id came back. The form stays saving
// until this read ends, so the same addition isn't sent again from it meanwhile.
void LeaveCard::_recheck(QPointer<Form> form, const QString &name, const QString &from)
{
    within(this).run(
        lookup<BatchService>(this).holidays(year_, grade_), [this, form, name, from](Outcome<HolidayData> r) {
            if (!r.ok()) {
                // Not known either way: the addition may be sent again, and a
                // refusal as there already then counts as done.
                if (form)
                    form->setSaving(false);
                return;
            }
            _apply(r.value());
            const bool shown = std::any_of(r.value().holidays.cbegin(), r.value().holidays.cend(),
                                           [&](const Holiday &h) { return h.name == name && h.from == from; });
            if (shown) {
                // Settled: without this a later, unrelated addition could be judged by the old
                // lost answer.
                unsure_.forget(kAdd);
                if (form && form == form_)
                    _setAdding(false);
                showMessage(this, unsure::recordedText());
                return;
            }
            if (!form)
                return;
            // The key stays in unsure_ here, so a later refusal can still count as done.
            form->setError(unsure::notShownText());
            form->setSaving(false);
        });
}

void LeaveCard::_remove(const Holiday &h)
{
    // A holiday whose removal runs is not asked about again: a second
    // removal would name one that is gone.
    if (removing_.isBusy(h.id))
        return;
    confirmDialog(this, QStringLiteral("Remove holiday"), QStringLiteral("Remove \"") + h.name + QStringLiteral("\"?"),
                  QStringLiteral("Remove"), [this, id = h.id](bool yes) {
                      // Asked again on yes, because a removal of the same holiday may have begun
                      // while the dialog was open.
                      if (!yes || removing_.isBusy(id))
                          return;
                      // Marked before the call goes out, and kept until a clear answer or the end
                      // of the read in _recheckRemoval.
                      removing_.mark(id);
                      within(this).run(lookup<BatchService>(this).removeHoliday(year_, id, grade_),
                                       [this, id](Outcome<HolidayData> r) {
                                           // Refused as not found after a lost answer: removed.
                                           const bool done = unsure_.done(kRemove + id, UnsureWrites::Kind::Remove, r);
                                           if (!r.ok() && (done || r.writeUncertain())) {
                                               // When done, the refusal just confirms an earlier
                                               // removal, so its text isn't shown; the list is
                                               // still read, as the refusal brought none.
                                               if (!done)
                                                   showMessage(this, r.description());
                                               _recheckRemoval(id);
                                               return;
                                           }
                                           // Unmarked before _apply, so that isRemoving() is
                                           // already false when the listener is called.
                                           removing_.unmark(id);
                                           if (r.ok())
                                               _apply(r.value());
                                       });
                  });
}

void LeaveCard::_recheckRemoval(const QString &id)
{
    // The holiday's bin stays busy until the list read again shows it.
    within(this).run(lookup<BatchService>(this).holidays(year_, grade_), [this, id](Outcome<HolidayData> r) {
        // Ends the mark even when the read fails; otherwise the guard in _remove would turn this
        // holiday away for good.
        removing_.unmark(id);
        if (!r.ok())
            return;
        _apply(r.value());
        const bool gone = std::none_of(r.value().holidays.cbegin(), r.value().holidays.cend(),
                                       [&](const Holiday &h) { return h.id == id; });
        // If the holiday is still listed the key stays, and a later refusal as not found still
        // counts as done.
        if (gone)
            unsure_.forget(kRemove + id);
        showMessage(this, gone ? unsure::recordedText() : unsure::notShownText());
    });
}

} // namespace ilv

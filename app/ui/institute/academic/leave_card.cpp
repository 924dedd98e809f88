#include "state/busy_keys.h"
#include "ui/institute/academic/leave_card.h"

#include "theme/spacing.h"
#include "ui/widgets/box.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/error_slot.h"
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
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv {

const QStringList &holidayCategories()
{
    static const QStringList all = {QStringLiteral("Government holiday"), QStringLiteral("Exam holiday"),
                                    QStringLiteral("Vacation"), QStringLiteral("Local holiday"),
                                    QStringLiteral("Other")};
    return all;
}

namespace {

// The busy mark of the running save.
const QString kSave = QStringLiteral("save");
const ChipStyle kAddChip = outlineChipStyle();

QString dayText(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The category field: the category and a chevron; a tap opens the sheet of
// the five categories.
class CategoryPicker : public Tappable {
public:
    explicit CategoryPicker(QWidget *parent = nullptr) : Tappable(parent)
    {
        setObjectName(QStringLiteral("CategoryPicker"));
        setValue(holidayCategories().first());
        connect(this, &QAbstractButton::clicked, this, [this] {
            within(this).run(pickSheet(this, {}, holidayCategories(), QStringLiteral("Category"), value_),
                             [this](Outcome<std::optional<QString>> r) {
                                 if (r.ok() && r.value() && !r.value()->isEmpty())
                                     setValue(*r.value());
                             });
        });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QString value() const { return value_; }
    void setValue(const QString &v)
    {
        value_ = v;
        setText(v);
        update();
    }
    QSize sizeHint() const override { return {200, 44}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        paintBox(p, QRectF(rect()), Radius::box, b.surface, hasFocus() ? b.ink : b.line);
        const TextStyle style = T::body(ColorRole::ink);
        p.setFont(style.font());
        p.setPen(b.ink);
        p.drawText(QRectF(14, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft, value_);
        paintIcon(p, Icon::chevronDown, QRectF(width() - 30, (height() - 16) / 2.0, 16, 16), b.muted);
    }

private:
    QString value_;
};

} // namespace

// DateField

DateField::DateField(const QString &label, QWidget *parent) : Tappable(parent), label_(label)
{
    setObjectName(QStringLiteral("DateField"));
    setText(label);
    connect(this, &QAbstractButton::clicked, this, &DateField::_pick);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QDate DateField::firstDay(const QDate &today) { return QDate(today.year() - 1, 1, 1); }
QDate DateField::lastDay(const QDate &today) { return QDate(today.year() + 3, 1, 1); }

void DateField::setValue(const QString &value)
{
    value_ = value;
    setAccessibleName(value.isEmpty() ? label_ : label_ + QLatin1Char(' ') + prettyDay(value));
    update();
}

QSize DateField::sizeHint() const { return {160, 44}; }

void DateField::_pick()
{
    const QDate today = Clock::now().date();
    showSheet(this, datePickerSheet(QStringLiteral("Pick a day"), today, firstDay(today), lastDay(today)),
              [this](std::optional<QVariant> r) {
                  if (!r || !r->canConvert<QDate>())
                      return;
                  const QDate d = r->toDate();
                  if (!d.isValid())
                      return;
                  setValue(dayText(d));
                  Q_EMIT picked(value_);
              });
}

void DateField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, QRectF(rect()), Radius::box, b.surface, hasFocus() ? b.ink : b.line);
    paintIcon(p, Icon::calendar, QRectF(12, (height() - 16) / 2.0, 16, 16), b.muted);
    const bool empty = value_.isEmpty();
    const TextStyle style = empty ? T::body(ColorRole::muted) : T::mono(ColorRole::ink, TextSize::body);
    p.setFont(style.font());
    p.setPen(style.resolve(b));
    p.drawText(QRectF(36, 0, width() - 44, height()), Qt::AlignVCenter | Qt::AlignLeft,
               empty ? label_ : prettyDay(value_));
}

// The inline add form. It starts from its defaults each time it is made.
class LeaveCard::Form : public Box {
public:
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
        category_ = new CategoryPicker;
        l->addWidget(category_);
        auto *dates = new QHBoxLayout;
        dates->setSpacing(Space::s);
        from_ = new DateField(QStringLiteral("From"));
        to_ = new DateField(QStringLiteral("To"));
        dates->addWidget(from_);
        dates->addWidget(to_);
        l->addLayout(dates);
        add_ = new Button(QStringLiteral("ADD HOLIDAY"), Button::Filled);
        add_->setFixedHeight(42);
        l->addWidget(add_);
        connect(name_, &QLineEdit::textChanged, this, [this] { _enable(); });
        connect(from_, &DateField::picked, this, [this] { _enable(); });
        connect(add_, &QAbstractButton::clicked, this, [this] { card_->_submit(); });
        _enable();
    }

    QString name() const { return name_->text().trimmed(); }
    QString category() const { return category_->value(); }
    QString from() const { return from_->value(); }
    QString to() const { return to_->value(); }
    bool saving() const { return !saving_.isEmpty(); }
    bool ready() const { return !saving_.isBusy(kSave) && !name().isEmpty() && !from().isEmpty(); }
    QLineEdit *nameField() const { return name_; }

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

    LeaveCard *card_;
    ErrorSlot *errorSlot_;
    QLineEdit *name_;
    CategoryPicker *category_;
    DateField *from_;
    DateField *to_;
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
    formSlot_ = new QVBoxLayout;
    formSlot_->setContentsMargins({});
    l->addLayout(formSlot_);
    list_ = new QVBoxLayout;
    list_->setContentsMargins({});
    list_->setSpacing(Space::xs);
    l->addLayout(list_);
    setChild(content_);
    _redraw();

    within(this).run(lookup<BatchService>(this).holidays(year_, grade_), [this](Outcome<HolidayData> r) {
        if (r.ok()) {
            _apply(r.value());
        } else {
            data_ = HolidayData{};
            _redraw();
        }
    });
}

void LeaveCard::_apply(const HolidayData &data)
{
    data_ = data;
    _redraw();
    if (listener_)
        listener_(data);
}

void LeaveCard::_redraw()
{
    if (!data_) {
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
    keep.fallback(toggle_);
    clearLayout(list_);
    if (!data_) {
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
            connect(bin, &QAbstractButton::clicked, this, [this, h] { _remove(h); });
            rl->addWidget(bin, 0, Qt::AlignVCenter);
            list_->addWidget(row);
        }
        auto *note = new TextLabel(QStringLiteral("Holidays show on the section timetable calendar."),
                                   T::small(ColorRole::muted));
        list_->addWidget(note);
    }
    if (form_)
        orderTabsByLayout(this); // rows made after the form come after it
    updateGeometry();
}

void LeaveCard::_setAdding(bool on)
{
    if (form_) {
        // Focus in the closing form goes back to the chip that opened it.
        const QWidget *focus = QApplication::focusWidget();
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
    QPointer<Form> form = form_;
    const QString from = form->from();
    const QString to = form->to().isEmpty() ? from : form->to();
    form->setSaving(true);
    form->setError(std::nullopt);
    within(this).run(lookup<BatchService>(this).addHoliday(year_, form->name(), form->category(), from, to, grade_),
                     [this, form](Outcome<HolidayData> r) {
                         if (r.ok()) {
                             _apply(r.value());
                             if (form && form == form_)
                                 _setAdding(false);
                             return;
                         }
                         if (!form)
                             return;
                         form->setError(r.message(r.description()));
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
                      if (!yes || removing_.isBusy(id))
                          return;
                      removing_.mark(id);
                      within(this).run(lookup<BatchService>(this).removeHoliday(year_, id, grade_),
                                       [this, id](Outcome<HolidayData> r) {
                                           removing_.unmark(id);
                                           if (r.ok())
                                               _apply(r.value());
                                       });
                  });
}

} // namespace ilv

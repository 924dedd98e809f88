#pragma once
// The parts forms are built from, beside Field and Input (fields.h): text
// holders by key, Return moving through a form and a date typed or picked
// from a calendar (the bottom-sheet form of text fields is in sheet_form.h;
// a form's pick field is the kit's PickField, its sheet often untitled).
//
//     form::Holders c;
//     auto *name = c.add("fullName", form::makeInput(QStringLiteral("Asha Verma")));
//     auto *dob = c.add("dateOfBirth", new form::DateField({.startYearsBack = 25, .firstYear = 1940,
//                                                           .lastYearsAhead = 5}));
//     form::chainReturn({name, dob}, [this] { save(); });
//     QString n = c.v("fullName");                      // trimmed
//
//     auto *role = new PickField({.value = role_, .options = roles, .sheet = PickSheet::plain});
//     connect(role, &PickField::changed, this, [this, role](const QString &v) { role->setValue(role_ = v); });
//
// The elements keep no state beyond what they show: the screen owns values
// and sets them back.

#include "core/json_fwd.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/pickers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {
class ErrorSlot;
}

namespace ilv::form {

// Key and text pairs in the order of their fields.
using Values = QList<QPair<QString, QString>>;
// A JSON object of the pairs, in their order, every value a text.
json::object toJson(const Values &values);

// A text input of `lines` lines: an Input for one line, an InputArea for
// more. Without a keyboard: text for one line, multi-line for more.
QWidget *makeInput(const QString &hint = {}, int lines = 1, std::optional<Keyboard> keyboard = {});
// The text of an Input or InputArea (or any line edit); empty otherwise.
QString textOf(const QWidget *input);
void setTextOf(QWidget *input, const QString &text);

// The text holders of a form by key, in the order they were added. The
// holders are widgets of the form and go with it.
class Holders {
public:
    // Adds `input` under `key` with `text`, and returns it.
    template <typename W> W *add(const QString &key, W *input, const QString &text = {})
    {
        _add(key, input, text);
        return input;
    }
    QWidget *input(const QString &key) const;
    QString text(const QString &key) const;
    // The text trimmed of white space at both ends.
    QString v(const QString &key) const;
    void set(const QString &key, const QString &text);
    QStringList keys() const { return keys_; }

private:
    void _add(const QString &key, QWidget *input, const QString &text);
    QStringList keys_;
    QList<QWidget *> inputs_;
};

// Return in each one-line input of `order` moves the focus to the next
// widget of `order` (skipping hidden or disabled ones); on the last, or with
// nothing after it, it calls `submit`. Multi-line inputs keep Return for new
// lines.
void chainReturn(const QList<QWidget *> &order, std::function<void()> submit);

// The dates a DateField offers, counted from the present year Y: the picker
// starts at 1 January of Y - startYearsBack when the text is no date, and
// offers 1 January of firstYear to 1 January of Y + lastYearsAhead.
struct DateRange {
    int startYearsBack = 0;
    int firstYear = 1900;
    int lastYearsAhead = 0;

    QDate defaultStart(const QDate &today) const { return QDate(today.year() - startYearsBack, 1, 1); }
    QDate first() const { return QDate(firstYear, 1, 1); }
    QDate last(const QDate &today) const { return QDate(today.year() + lastYearsAhead, 1, 1); }
};

// A text read as a date: year-month-day as it stands (four, two and two
// digits), optionally followed by a time after "T" or a blank; none else.
std::optional<QDate> readDate(const QString &text);
// Year-month-day, zero-padded: 1995-01-09.
QString ymd(const QDate &date);

// The date picker: a calendar from `first` to `last` starting at `start`
// (held inside the range). Answers the picked day, none when cancelled.
[[nodiscard]] QCoro::Task<std::optional<QDate>> pickDate(QWidget *from, QDate start, QDate first, QDate last);

// A date typed as text (hint "YYYY-MM-DD"; nothing checks its form) or
// picked with the calendar button at its end, which writes year-month-day.
class DateField : public Input {
    Q_OBJECT
public:
    explicit DateField(const DateRange &range, QWidget *parent = nullptr);

    DateRange range() const { return range_; }
    // Where the picker opens today: the text's date when it reads as one,
    // else the range's default start; held inside the range.
    QDate pickerStart(const QDate &today) const;
    IconButton *calendarButton() const { return button_; }
    // Opens the picker (the calendar button).
    void pick();

protected:
    bool event(QEvent *e) override;

private:
    DateRange range_;
    IconButton *button_;
};

} // namespace ilv::form

/*
 * Builds text inputs, keeps them by key, and reads or picks dates. Text passes through textOf and
 * setTextOf, which hide whether an input has one line or many. In a DateField the text is the only
 * stored date: pick reads it to find where the calendar opens and writes the chosen day back as
 * text, in a form readDate accepts.
 */
#include "ui/widgets/form_fields.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/json.h"
#include "theme/spacing.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/common.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ilv::form {

json::object toJson(const Values &values)
{
    json::object o;
    for (const auto &[key, text] : values)
        o[key.toStdString()] = ilv::dec::toJson(text);
    return o;
}

QWidget *makeInput(const QString &hint, int lines, std::optional<Keyboard> keyboard)
{
    if (lines <= 1) {
        auto *input = new Input(hint);
        input->setKeyboard(keyboard.value_or(Keyboard::Text));
        return input;
    }
    auto *area = new InputArea(hint, lines);
    area->setKeyboard(keyboard.value_or(Keyboard::MultiLine));
    return area;
}

// Null or another kind of widget gives an empty text, so Holders::text and Holders::v also accept
// an unknown key.
QString textOf(const QWidget *input)
{
    if (auto *line = qobject_cast<const QLineEdit *>(input))
        return line->text();
    if (auto *area = qobject_cast<const QPlainTextEdit *>(input))
        return area->toPlainText();
    return {};
}

void setTextOf(QWidget *input, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(input))
        line->setText(text);
    else if (auto *area = qobject_cast<QPlainTextEdit *>(input))
        area->setPlainText(text);
}

// Holders

void Holders::_add(const QString &key, QWidget *input, const QString &text)
{
    // The two lists run in parallel: a key and its input share an index, so both must grow
    // together. A key added twice stays in both, but lookups find its first input.
    keys_.push_back(key);
    inputs_.push_back(input);
    // Runs for the default empty text too, so an input's earlier text is replaced.
    setTextOf(input, text);
}

QWidget *Holders::input(const QString &key) const
{
    const qsizetype i = keys_.indexOf(key);
    return i < 0 ? nullptr : inputs_.at(i);
}

QString Holders::text(const QString &key) const { return textOf(input(key)); }

QString Holders::v(const QString &key) const { return text(key).trimmed(); }

void Holders::set(const QString &key, const QString &text)
{
    if (QWidget *w = input(key))
        setTextOf(w, text);
}

void chainReturn(const QList<QWidget *> &order, std::function<void()> submit)
{
    // All the connections share one submit function, which lives as long as any of them.
    auto shared = std::make_shared<std::function<void()>>(std::move(submit));
    for (qsizetype i = 0; i < order.size(); ++i) {
        auto *line = qobject_cast<QLineEdit *>(order.at(i));
        if (!line)
            continue;
        // The later widgets are fixed now, but whether each can take the focus is checked when
        // Return is pressed. QPointer turns null if a widget is deleted in between.
        QList<QPointer<QWidget>> after;
        for (qsizetype j = i + 1; j < order.size(); ++j)
            after.push_back(order.at(j));
        QObject::connect(line, &QLineEdit::returnPressed, line, [after, shared] {
            for (const QPointer<QWidget> &w : after)
                if (w && w->isVisible() && w->isEnabled()) {
                    // A Tab reason makes a QLineEdit select its text on entry, as tabbing into it
                    // would.
                    w->setFocus(Qt::TabFocusReason);
                    return;
                }
            // Calling an empty std::function throws, so a form may pass none.
            if (*shared)
                (*shared)();
        });
    }
}

// Dates

std::optional<QDate> readDate(const QString &text)
{
    // Takes "1995-01-09" and "1995-01-09T10:30" but not "1995-1-9"; the option lets the part after
    // the date hold line breaks.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ].*)?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // \d also matches other scripts' digits: only ASCII ones make a date.
    for (QChar c : text.left(10))
        if (c != QLatin1Char('-') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks digits only: 2023-02-30 matches it and is turned away here.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString ymd(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

namespace {

// Takes the task by value so that the coroutine's own frame keeps it alive while it waits.
QCoro::Task<std::optional<QDate>> typedDate(QCoro::Task<std::optional<QVariant>> raw)
{
    const std::optional<QVariant> v = co_await std::move(raw);
    // QVariant::toDate would also convert texts and date-times, so anything but a real QDate
    // counts as no pick.
    if (!v || v->metaType() != QMetaType::fromType<QDate>())
        co_return std::nullopt;
    co_return v->toDate();
}

} // namespace

QCoro::Task<std::optional<QDate>> pickDate(QWidget *from, QDate start, QDate first, QDate last)
{
    // qBound needs its lower limit first, so a reversed range is turned round before start is held
    // inside it.
    if (last < first)
        std::swap(first, last);
    start = qBound(first, start, last);
    return typedDate(showDialog(from, datePickerSheet(QString(), start, first, last)));
}

DateField::DateField(const DateRange &range, QWidget *parent)
    : Input(QStringLiteral("YYYY-MM-DD"), parent), range_(range),
      button_(new IconButton(Icon::calendar, QStringLiteral("Choose a date"), {.size = 16, .color = ColorRole::muted}))
{
    setKeyboard(Keyboard::Text);
    setTrailing(button_);
    connect(button_, &QAbstractButton::clicked, this, &DateField::pick);
}

// With startYearsBack 25, firstYear 1940 and lastYearsAhead 5, a day in 2025 gives 2000-01-01 for
// an unreadable text and 1940-01-01 for "1930-05-01". A reversed range gives its first day, which
// pickDate keeps after its swap.
QDate DateField::pickerStart(const QDate &today) const
{
    const QDate start = readDate(text()).value_or(range_.defaultStart(today));
    const QDate first = range_.first();
    const QDate last = range_.last(today);
    return last < first ? first : qBound(first, start, last);
}

// Polish comes before the widget is first shown, so the name must be set by then; a later change
// does not reach the button.
bool DateField::event(QEvent *e)
{
    // The calendar button says which date it picks, once the field is named.
    if (e->type() == QEvent::Polish && !accessibleName().isEmpty())
        button_->setAccessibleName(QStringLiteral("Choose ") + accessibleName().toLower());
    return Input::event(e);
}

void DateField::pick()
{
    // Read once, so the start and the end of the range count from the same day even around
    // midnight.
    const QDate today = Clock::now().date();
    within(this).run(pickDate(this, pickerStart(today), range_.first(), range_.last(today)),
                     [this](Outcome<std::optional<QDate>> r) {
                         // Two checks: ok() rules out a failed task, and the inner optional is
                         // empty on a cancelled dialog. Either way the typed text stays as it was.
                         if (r.ok() && r.value())
                             setText(ymd(*r.value()));
                     });
}

} // namespace ilv::form

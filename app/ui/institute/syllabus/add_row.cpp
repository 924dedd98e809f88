/*
 * Turns typed text into calls of the owner's callback. In both rows the plus button and Enter in
 * the last field lead to submit(), which trims the name, stops on a blank one, calls the callback
 * and then resets the fields. The callback may delete the row, so submit() watches the row through
 * a QPointer and touches no member after the call unless it is still there.
 */
#include "ui/institute/syllabus/add_row.h"

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/spinner.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <limits>
#include <utility>

namespace ilv {

namespace {

constexpr int kGap = 6;

// The square accent button with a plus, as high as the row.
IconButton *plusButton(int side, int iconSize)
{
    return new IconButton(Icon::plus, QStringLiteral("Add"),
                          {.size = iconSize, .color = ColorRole::onAccent, .side = side, .fill = ColorRole::accent});
}

QLineEdit *makeField(const QString &hint, double fontPx, int height)
{
    auto *field = new Input(hint);
    field->setAccessibleName(hint);
    field->setFont(T::mono(ColorRole::ink, fontPx).font());
    field->setFixedHeight(height);
    return field;
}

QHBoxLayout *rowLayout(QWidget *row)
{
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins({});
    l->setSpacing(kGap);
    return l;
}

} // namespace

AddRow::AddRow(const QString &hint, OnAdd onAdd, bool compact, QWidget *parent)
    : QWidget(parent), onAdd_(std::move(onAdd)), compact_(compact)
{
    const int h = compact ? 40 : 46;
    field_ = makeField(hint, compact ? 12 : 13, h);
    // Replaces the name makeField gave, which is the whole hint with its example.
    field_->setAccessibleName(nameOfHint(hint));
    auto *plus = plusButton(h, compact ? 15 : 17);
    button_ = plus;
    auto *l = rowLayout(this);
    l->addWidget(field_, 1);
    l->addWidget(plus);
    connect(field_, &QLineEdit::returnPressed, this, &AddRow::submit);
    connect(plus, &QAbstractButton::clicked, this, &AddRow::submit);
    // Esc clears what is typed before it leaves the screen.
    nav::onEscape(this, [this] {
        if (field_->text().isEmpty())
            return false;
        field_->clear();
        return true;
    });
}

void AddRow::setNames(const QString &field, const QString &button)
{
    field_->setAccessibleName(field);
    button_->setAccessibleName(button);
}

// Cuts at "(e.g." wherever it stands, but drops a hint that starts with "e.g." entirely. When
// nothing is left, as with "e.g. Grade 1", the full hint is returned so the field is not left
// nameless.
QString AddRow::nameOfHint(const QString &hint)
{
    QString name = hint;
    if (const qsizetype example = name.indexOf(QLatin1String("(e.g.")); example >= 0)
        name.truncate(example);
    if (name.startsWith(QLatin1String("e.g.")))
        name.clear();
    return name.trimmed().isEmpty() ? hint : name.trimmed();
}

void AddRow::setBusy(bool busy)
{
    busy_ = busy;
    // The cast holds because button_ is only ever set from plusButton(), which returns an
    // IconButton.
    static_cast<IconButton *>(button_)->setBusy(busy);
}

void AddRow::submit()
{
    const QString name = field_->text().trimmed();
    if (name.isEmpty() || busy_)
        return;
    QPointer<AddRow> self(this);
    if (onAdd_)
        onAdd_(name);
    // `self` has to be tested first: clears_ is itself a member and cannot be read once the row is
    // gone.
    if (self && clears_)
        field_->clear();
}

QString AddRow::text() const { return field_->text().trimmed(); }

void AddRow::clearText() { field_->clear(); }

TopicAddRow::TopicAddRow(OnAdd onAdd, QWidget *parent) : QWidget(parent), onAdd_(std::move(onAdd))
{
    name_ = makeField(QStringLiteral("Topic"), 12, 40);
    hours_ = makeField(QStringLiteral("hrs"), 12, 40);
    hours_->setFixedWidth(64);
    hours_->setAlignment(Qt::AlignCenter);
    hours_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *plus = plusButton(40, 15);
    button_ = plus;
    auto *l = rowLayout(this);
    l->addWidget(name_, 1);
    l->addWidget(hours_);
    l->addWidget(plus);
    // Enter in the topic field moves on to the hours instead of submitting.
    connect(name_, &QLineEdit::returnPressed, hours_, [this] { hours_->setFocus(Qt::TabFocusReason); });
    connect(hours_, &QLineEdit::returnPressed, this, &TopicAddRow::submit);
    connect(plus, &QAbstractButton::clicked, this, &TopicAddRow::submit);
    nav::onEscape(this, [this] {
        if (name_->text().isEmpty() && hours_->text().isEmpty())
            return false;
        name_->clear();
        hours_->clear();
        return true;
    });
}

void TopicAddRow::setContext(const QString &owner)
{
    name_->setAccessibleName(QStringLiteral("Topic of ") + owner);
    hours_->setAccessibleName(QStringLiteral("Hours of the topic of ") + owner);
    button_->setAccessibleName(QStringLiteral("Add topic to ") + owner);
}

qint64 TopicAddRow::parseHours(const QString &text)
{
    // Checking the form first leaves overflow as the only way toLongLong can fail below. So "2.5"
    // gives 0, "-4" gives -4, and a number of twenty nines gives the largest qint64.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok)
        return v;
    return t.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

void TopicAddRow::submit()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty())
        return;
    // Blank or unreadable hours do not stop the topic; it is sent with 0.
    const qint64 hours = parseHours(hours_->text());
    QPointer<TopicAddRow> self(this);
    if (onAdd_)
        onAdd_(name, hours);
    if (!self)
        return;
    name_->clear();
    hours_->clear();
    // Focus returns to the name, so several topics can be typed in a row from the keyboard.
    name_->setFocus(Qt::OtherFocusReason);
}

} // namespace ilv

/*
 * Builds the form for an ad-hoc payment and turns what was typed into an answer for whoever opened
 * it. The sheet reads the fee row once, for its heading line, and keeps no copy of it. Both the
 * button and Return in the amount field lead to _submit, which runs the text through parseAmount.
 * A number that reads closes the form through answerOverlay with a PaymentAnswer, while one that
 * does not leaves the sheet open with its message shown. Nothing is stored or sent from here, so
 * recording the payment is up to the receiver of the answer.
 */
#include "ui/institute/fees/payment_sheet.h"

#include "theme/spacing.h"
#include "ui/widgets/announce.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/text_functions.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ilv {

// The pattern lets through only ASCII digits with an optional sign, so "12.5", "1,000" and an
// empty text stop there. The conversion then catches what the pattern cannot: a number too long
// for 64 bits clears ok, and "0" or "-5" fall below 1. " +250 " gives 250.
std::optional<qint64> parseAmount(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok || v < 1)
        return std::nullopt;
    return v;
}

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. The constructor preselects "Cash" by its text, which has to remain one of these entries.
const QStringList &PaymentSheet::modes()
{
    static const QStringList m{QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card"),
                               QStringLiteral("Bank transfer"), QStringLiteral("Cheque")};
    return m;
}

PaymentSheet::PaymentSheet(const FeeRow &row, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaymentSheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    // The sheet scrolls when the window is too short for it.
    auto *column = new QWidget;
    auto *l = new QVBoxLayout(column);
    l->setContentsMargins(Space::margins(Space::l));
    l->setSpacing(0);
    auto *top = new QHBoxLayout;
    auto *title =
        new TextLabel(QStringLiteral("Record payment"), T::title(ColorRole::ink).withSize(TextSize::headline));
    a11y::markOverlayTitle(title, title->text());
    title->setMaxLines(1);
    top->addWidget(title, 1);
    auto *close = new IconButton(Icon::cross, QStringLiteral("Close"), {.size = 16, .color = ColorRole::muted});
    top->addWidget(close);
    l->addLayout(top);
    l->addSpacing(Space::xxs);
    // The balance is only displayed; _submit does not compare the amount with it.
    l->addWidget(
        new TextLabel(QStringLiteral("For ") + row.fullName + QStringLiteral(" \u00b7 balance ") + money(row.balance),
                      T::small(ColorRole::ink2)));
    l->addSpacing(Space::m);
    // The message and the room below it show together.
    errorBox_ = Callout::failure(QString());
    errorWrap_ = new QWidget;
    auto *wrap = new QVBoxLayout(errorWrap_);
    wrap->setContentsMargins(0, 0, 0, Space::m);
    wrap->addWidget(errorBox_);
    errorWrap_->hide();
    l->addWidget(errorWrap_);

    amount_ = new Input(QStringLiteral("5000"));
    amount_->setKeyboard(Keyboard::Number);
    l->addWidget(new Field(QStringLiteral("Amount"), amount_));
    mode_ = new PickField({.value = QStringLiteral("Cash"), .options = modes()});
    mode_->setObjectName(QStringLiteral("PaymentMode"));
    l->addWidget(new Field(QStringLiteral("Mode"), mode_));
    note_ = new InputArea(QString(), 2);
    note_->setObjectName(QStringLiteral("PaymentNote"));
    l->addWidget(new Field(QStringLiteral("Note (optional)"), note_));
    auto *submit = new Button(QStringLiteral("RECORD PAYMENT"), Button::Filled);
    l->addWidget(submit);
    outer->addWidget(new FitScroll(column));

    connect(close, &QAbstractButton::clicked, this, [this] { dismissOverlay(this); });
    // The choice is written back into the field because _submit takes the mode from
    // mode_->value().
    connect(mode_, &PickField::changed, this, [this](const QString &v) { mode_->setValue(v); });
    connect(amount_, &QLineEdit::returnPressed, this, &PaymentSheet::_submit);
    connect(submit, &QAbstractButton::clicked, this, &PaymentSheet::_submit);
    // Focus given to the sheet lands in the amount field.
    setFocusProxy(amount_);
    // Heard focused only through the amount, never beside it.
    a11y::setContainerRole(this, QAccessible::Client);
}

// On a bad amount the same text goes to the callout, to the field's error and to error_, which
// error() exposes. The return keeps the overlay open with the mode and note as entered.
void PaymentSheet::_submit()
{
    const std::optional<qint64> amount = parseAmount(amount_->text());
    if (!amount) {
        error_ = QStringLiteral("Enter an amount.");
        errorBox_->setText(error_);
        errorWrap_->show();
        amount_->setFlagged(true);
        setFieldError(amount_, error_);
        return;
    }
    answerOverlay(this, PaymentAnswer{*amount, mode_->value(), note_->text().trimmed()});
}

} // namespace ilv

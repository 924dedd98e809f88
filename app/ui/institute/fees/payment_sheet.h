#pragma once
// The sheet that takes an ad-hoc payment on a fee card.

#include "models/fees.h"

#include <QStringList>
#include <QWidget>

#include <optional>

namespace ilv {

class Callout;
class InputArea;
class Input;
class PickField;

// The whole decimal number in `text` (blanks around it and a leading sign
// allowed) when it is at least 1 and fits 64 bits; none otherwise.
std::optional<qint64> parseAmount(const QString &text);

// What the payment sheet answers.
struct PaymentAnswer {
    qint64 amount = 0;
    QString mode;
    QString note;
};

// The ad-hoc payment form: Amount, Mode and Note; RECORD PAYMENT answers a
// PaymentAnswer once the amount reads, the cross answers none.
class PaymentSheet : public QWidget {
    Q_OBJECT
public:
    static const QStringList &modes();

    explicit PaymentSheet(const FeeRow &row, QWidget *parent = nullptr);

    QString error() const { return error_; }

private:
    void _submit();

    QWidget *errorWrap_;
    Callout *errorBox_;
    Input *amount_;
    PickField *mode_;
    InputArea *note_;
    QString error_;
};

} // namespace ilv

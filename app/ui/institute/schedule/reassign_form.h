#pragma once
// The form that hands a seat over to another teacher from a date, with its
// staff field, and the desk that keeps a card's handovers running.

#include "models/batch_schedule.h"
#include "models/staff.h"
#include "state/busy_keys.h"
#include "ui/widgets/box.h"
#include "ui/widgets/controls.h"

#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

namespace ilv {

class Button;
class Input;
class PickField;
class TextLabel;

// The form's own reading of a date text: three "-" parts, each a decimal
// integer (one that does not read counts as 2000, 1 and 1), carried over
// as date arithmetic does; none for any other text.
std::optional<QDate> parseSeatDay(const QString &text);

// The handovers running in one card, by seat id. A seat stays busy while
// its handover runs, also after the form that sent it has gone; the calls
// are bound to the desk, which goes with the card.
class HandoverDesk : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isBusy(const QString &seatId) const { return keys_.isBusy(seatId); }
    void mark(const QString &seatId);
    void unmark(const QString &seatId);

    // After a handover whose answer was lost: the card reads the seats
    // again, and `then` hears what that read found (none when it failed).
    using Recheck = std::function<void(const std::optional<SeatData> &)>;
    void recheck(Recheck then);
    // The card's read ended: every recheck asked before hears of it.
    void rechecked(const std::optional<SeatData> &seats);

Q_SIGNALS:
    void changed();
    void recheckAsked();

private:
    BusyKeys keys_;
    QList<Recheck> rechecks_;
};

class ReassignForm : public Box {
    Q_OBJECT
public:
    ReassignForm(const Seat &seat, const QList<Staff> &candidates, const QString &from, const QString &to,
                 std::function<void()> cancel, std::function<void(const Handover &)> done, HandoverDesk *desk,
                 QWidget *parent = nullptr);

    QString staffId() const { return staffId_; }
    QString startDate() const { return start_; }
    void setStartDate(const QString &day);
    // The seat's handover runs (sent from this form or an earlier one).
    bool isBusy() const { return desk_ && desk_->isBusy(seat_.id); }
    std::optional<QString> error() const { return error_; }
    // The picker's bounds and where it opens.
    QDate firstDay() const;
    QDate lastDay() const;
    // The first control of the form, which takes the focus when it opens.
    QWidget *firstField() const;

private:
    void _pickFrom();
    void _go();
    void _refresh();

    Seat seat_;
    QString from_;
    QString to_;
    std::function<void()> cancel_;
    std::function<void(const Handover &)> done_;
    QString staffId_;
    QString start_;
    QPointer<HandoverDesk> desk_;
    std::optional<QString> error_;
    PickField *pick_;
    PickField *day_;
    Input *reason_;
    TextLabel *errorText_;
    Button *go_;
};

} // namespace ilv

#pragma once
// Card 01 of the schedule: the year's teaching seats with their holders,
// and the form that hands a seat over to another teacher from a date.

#include "core/latest_query.h"
#include "models/batch_schedule.h"
#include "models/staff.h"
#include "state/busy_keys.h"
#include "ui/institute/schedule/reassign_form.h"
#include "ui/widgets/box.h"
#include "ui/widgets/common.h"

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {

class Button;

class SeatRow : public Box {
    Q_OBJECT
public:
    // `handedOver` is the card's: it shows the handover and reads the seats
    // again, also when the row has gone meanwhile (the card closed).
    using HandedOver = std::function<void(const QString &seatCode, const Handover &)>;
    SeatRow(const Seat &seat, const QList<Staff> &staff, const QString &from, const QString &to, HandedOver handedOver,
            HandoverDesk *desk, QWidget *parent = nullptr);
    // The seat now at this row's place, with the card's latest staff.
    void setSeat(const Seat &seat, const QList<Staff> &staff, const QString &from, const QString &to);
    const Seat &seat() const { return seat_; }
    bool isOpen() const { return open_; }
    bool isReassigning() const { return form_ != nullptr; }
    ReassignForm *form() const { return form_; }
    // The " change(s)" tag text; empty below two holders.
    static QString changesText(const Seat &seat);

private:
    void _header();
    void _body();
    void _setReassigning(bool on);

    Seat seat_;
    QList<Staff> staff_;
    QString from_;
    QString to_;
    HandedOver handedOver_;
    HandoverDesk *desk_;
    bool open_ = false;
    Tappable *header_;
    QVBoxLayout *headerContent_;
    QWidget *body_;
    QVBoxLayout *holders_;
    QVBoxLayout *formSlot_;
    Button *reassign_;
    ReassignForm *form_ = nullptr;
    IlvChevron *chevron_ = nullptr;
};

class TrainersCard : public CollapseCard {
    Q_OBJECT
public:
    // What one load read: no seats when their read failed.
    struct Load {
        std::optional<SeatData> seats;
        QList<Staff> staff;
    };

    TrainersCard(const QString &year, int cardNumber, QWidget *parent = nullptr);
    ~TrainersCard() override;

    bool isLoaded() const { return loaded_; }
    const std::optional<SeatData> &seats() const { return seats_; }
    const QList<Staff> &staff() const { return staff_; }
    QList<SeatRow *> rows() const { return rows_; }
    // Teaching staff holding no seat now.
    int idleCount() const;
    // Reads the seats again; the rows take the answer in place.
    void reload() { _load(); }

private:
    void _load();
    // TRY AGAIN after a failed read: the spinner, then the seats.
    void _retry();
    void _handedOver(const QString &seatCode, const Handover &h);
    void _redraw();
    void _rows();

    QString year_;
    std::optional<SeatData> seats_;
    QList<Staff> staff_;
    bool loaded_ = false;
    // The last read of the seats failed.
    bool failed_ = false;
    QWidget *content_;
    QVBoxLayout *note_;
    QVBoxLayout *list_;
    TextLabel *idle_;
    QList<SeatRow *> rows_;
    HandoverDesk *desk_;
    LatestQuery<Load> load_{this};
};

} // namespace ilv

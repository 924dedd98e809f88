#pragma once
// The numbered card "Leave management": the holidays of a year, or of one
// grade of it, with an inline form to add one and a way to remove each.
// It reads the holidays when it is made, and again after an addition whose
// answer was lost; additions and removals show the service's reply, and the
// listener hears of every stored reply.

#include "core/unsure_writes.h"
#include "models/batch.h"
#include "models/batch_schedule.h"
#include "state/busy_keys.h"
#include "ui/widgets/common.h"

#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace ilv {

class Button;
class Chip;

// The categories the form offers, in order.
const QStringList &holidayCategories();

// The days the form's date fields offer in their calendar sheet: from
// 1 January of last year to 1 January three years on.
QDate holidayFirstDay(const QDate &today);
QDate holidayLastDay(const QDate &today);

class LeaveCard : public CollapseCard {
    Q_OBJECT
public:
    using Listener = std::function<void(const HolidayData &)>;

    // `grade` empty: the whole year (no grade is ever sent).
    LeaveCard(const QString &year, const QString &grade, int cardNumber, Listener listener = {},
              QWidget *parent = nullptr);

    const std::optional<HolidayData> &data() const { return data_; }
    bool isAdding() const { return form_ != nullptr; }
    // The holiday's removal runs.
    bool isRemoving(const QString &id) const { return removing_.isBusy(id); }

private:
    class Form;
    friend class Form;

    void _load();
    void _apply(const HolidayData &data);
    void _redraw();
    void _setAdding(bool on);
    // Closes the open form on the next turn; false when none is open.
    bool _closeFormLater();
    void _remove(const Holiday &h);
    void _submit();
    // Reads the list again after an addition whose answer was lost.
    void _recheck(QPointer<Form> form, const QString &name, const QString &from);
    // Reads the list again after a removal whose answer was lost.
    void _recheckRemoval(const QString &id);

    QString year_;
    QString grade_;
    Listener listener_;
    std::optional<HolidayData> data_;
    bool failed_ = false; // the read failed and nothing was stored since
    QWidget *content_;
    Chip *toggle_;
    QVBoxLayout *formSlot_;
    QVBoxLayout *list_;
    Form *form_ = nullptr;
    BusyKeys removing_;
    UnsureWrites unsure_;
};

} // namespace ilv

/*
 * Turns the base card's toggle into two hooks for subclasses: opening calls `opened`, while
 * closing drops the child first and then calls `closed`, which must forget pointers into that
 * content.
 */
#include "ui/institute/schedule/schedule_card.h"

namespace ilv {

ScheduleCard::ScheduleCard(const QString &title, const QString &subtitle, const QString &year,
                           const QStringList &grades, int cardNumber, QWidget *parent)
    : CollapseCard(title, {.subtitle = subtitle, .badge = qint64(grades.size()), .index = cardNumber}, nullptr, parent),
      year_(year), grades_(grades), grade_(grades.value(0))
{
    connect(this, &CollapseCard::toggled, this, [this](bool open) {
        if (open) {
            opened();
            return;
        }
        setChild(nullptr);
        closed();
    });
}

} // namespace ilv

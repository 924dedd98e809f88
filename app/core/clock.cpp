/*
 * Keeps one optional moment for the whole process, which now() gives instead of the system time
 * while it is set, and reads date texts as local day starts.
 */
#include "core/clock.h"

namespace ilv {

std::optional<QDateTime> &Clock::fixed()
{
    static std::optional<QDateTime> moment;
    return moment;
}

QDateTime Clock::now()
{
    const auto &f = fixed();
    return f ? *f : QDateTime::currentDateTime();
}

void Clock::setFixed(std::optional<QDateTime> moment) { fixed() = std::move(moment); }

Clock::Fixed::Fixed(QDateTime moment) : previous_(Clock::fixed()) { Clock::fixed() = std::move(moment); }

Clock::Fixed::~Fixed() { Clock::fixed() = std::move(previous_); }

std::optional<QDateTime> dayStart(const QString &ymd)
{
    // Ten characters fit yyyy-mm-dd exactly, so a date followed by a time gives none.
    if (ymd.size() != 10)
        return std::nullopt;
    const QDate d = QDate::fromString(ymd, Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d.startOfDay();
}

} // namespace ilv

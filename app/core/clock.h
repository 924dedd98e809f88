#pragma once
// The present moment for everything that depends on it. Tests fix it.

#include <QDateTime>
#include <QString>

#include <optional>

namespace ilv {

class Clock {
public:
    // The fixed moment when one is set, else the system's local time.
    static QDateTime now();

    // Fixes the present moment; none returns to the system clock.
    static void setFixed(std::optional<QDateTime> moment);

    // Fixes the clock for a scope and restores the previous setting after it.
    class Fixed {
    public:
        explicit Fixed(QDateTime moment);
        ~Fixed();
        Fixed(const Fixed &) = delete;
        Fixed &operator=(const Fixed &) = delete;

    private:
        std::optional<QDateTime> previous_;
    };

private:
    static std::optional<QDateTime> &fixed();
};

// The first moment, in local time, of a year-month-day text; none when the
// text is not such a date.
std::optional<QDateTime> dayStart(const QString &ymd);

} // namespace ilv

/*
 * Formats date text and integers for display, with fixed English month names rather than the
 * system locale. Dates are only split at hyphens and never checked against a calendar; text
 * without enough parts comes back unchanged. The day formatters share _dayParts, and all month
 * names go through _monthName.
 */
#include "models/batch_text.h"

#include "core/json.h"

#include <QStringList>

#include <array>

namespace ilv {

namespace {

constexpr std::array<const char *, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char *, 12> kLongMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};

// The month of a date part: 1 to 12 gives its name, anything else "?".
QString _monthName(const QString &part, const std::array<const char *, 12> &names)
{
    // Must be a named variable: the string view below points into its bytes.
    const QByteArray utf8 = part.toUtf8();
    // Text that is no whole number becomes 0 and so falls into the "?" case.
    const qint64 m = dec::parseWhole(std::string_view(utf8.constData(), size_t(utf8.size()))).value_or(0);
    if (m < 1 || m > 12)
        return QStringLiteral("?");
    return QString::fromLatin1(names[size_t(m - 1)]);
}

// Day and month of a three-part date, or none when it has another shape.
bool _dayParts(const QString &date, QString &day, QString &month, QString &year)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return false;
    year = parts[0];
    month = _monthName(parts[1], kShortMonths);
    // Pads "5" to "05"; longer text is not cut.
    day = parts[2].rightJustified(2, QLatin1Char('0'));
    return true;
}

} // namespace

// "2024-12-5" gives "05 Dec 2024".
QString prettyDay(const QString &date)
{
    if (date.isEmpty())
        return {};
    QString day, month, year;
    if (!_dayParts(date, day, month, year))
        return date;
    return day + QLatin1Char(' ') + month + QLatin1Char(' ') + year;
}

QString shortDay(const QString &date)
{
    if (date.isEmpty())
        return {};
    QString day, month, year;
    if (!_dayParts(date, day, month, year))
        return date;
    return day + QLatin1Char(' ') + month;
}

// Two parts are enough and further ones are ignored: "2024-12" and "2024-12-05" both give
// "December 2024".
QString prettyMonth(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return text;
    return _monthName(parts[1], kLongMonths) + QLatin1Char(' ') + parts[0];
}

QString grouped(qint64 n)
{
    // The magnitude as unsigned, so the smallest integer has one too.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 breaks at i = 1
        // and 4, giving 1,234,567. Testing i > 0 stops 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace ilv

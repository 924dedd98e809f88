#pragma once
// Date and count texts of the academic screens.

#include <QString>

namespace ilv {

// "2024-03-05" -> "05 Mar 2024"; a text not of three "-" parts comes back
// unchanged, an unknown month reads "?".
QString prettyDay(const QString &date);
// "2024-11-30" -> "30 Nov".
QString shortDay(const QString &date);
// "2024-03" or "2024-03-05" -> "March 2024".
QString prettyMonth(const QString &text);
// 1234567 -> "1,234,567"; -1234 -> "-1,234".
QString grouped(qint64 n);

} // namespace ilv

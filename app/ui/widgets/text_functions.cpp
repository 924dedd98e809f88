/*
 * Turns amounts, times, counts and names into the short strings shown on screen. The functions
 * keep no state between calls beyond constants built once; only since() reads the clock, and only
 * when no present moment is passed in.
 */
#include "ui/widgets/text_functions.h"

#include "core/clock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace ilv {

QString money(qint64 amount)
{
    // The magnitude in unsigned arithmetic, so the smallest value has one.
    const bool negative = amount < 0;
    quint64 magnitude = negative ? quint64(0) - quint64(amount) : quint64(amount);
    const QString digits = QString::number(magnitude);
    QString grouped;
    const qsizetype n = digits.size();
    if (n <= 3) {
        grouped = digits;
    } else {
        grouped = digits.right(3);
        qsizetype end = n - 3;
        // Takes two digits at a time leftwards from the last three: 1234567 starts as "567", then
        // gives "34,567" and "12,34,567". An odd digit is left alone in front, so 123456 gives
        // "1,23,456".
        while (end > 0) {
            const qsizetype start = std::max<qsizetype>(0, end - 2);
            grouped.prepend(QLatin1Char(','));
            grouped.prepend(digits.mid(start, end - start));
            end = start;
        }
    }
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("\u20B9") + grouped;
}

QString since(const std::optional<QDateTime> &time, const std::optional<QDateTime> &now)
{
    if (!time || !time->isValid())
        return {};
    const QDateTime present = now ? *now : Clock::now();
    // Whole seconds, truncated toward zero.
    const qint64 secs = time->msecsTo(present) / 1000;
    // Each unit is cut, not rounded: 119 seconds read "1m ago". A negative age also lands here and
    // is raised to 0.
    if (secs < 60)
        return QString::number(std::max<qint64>(0, secs)) + QStringLiteral("s ago");
    if (secs < 3600)
        return QString::number(secs / 60) + QStringLiteral("m ago");
    if (secs < 86400)
        return QString::number(secs / 3600) + QStringLiteral("h ago");
    // 2592000 seconds are 30 days, so the largest count is 29.
    if (secs < 2592000)
        return QString::number(secs / 86400) + QStringLiteral("d ago");
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time->date(), QStringLiteral("d MMM yyyy"));
}

namespace {
QString firstCharacter(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    // Falls back to one code unit when no boundary is found; for an empty word that is still
    // empty.
    return word.left(end > 0 ? end : 1);
}
} // namespace

QString initialsOf(const QString &name)
{
    // With Unicode properties, \s also splits at spaces such as the no-break space.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = name.trimmed().split(space, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    QString out = firstCharacter(parts.at(0)).toUpper();
    if (parts.size() > 1)
        out += firstCharacter(parts.at(1)).toUpper();
    return out;
}

QString pluralNoun(qint64 count, const QString &noun, const QString &pluralForm)
{
    // Only exactly 1 is singular; 0 and negative counts take the plural.
    if (count == 1)
        return noun;
    return pluralForm.isEmpty() ? noun + QLatin1Char('s') : pluralForm;
}

QString plural(qint64 count, const QString &noun, const QString &pluralForm)
{
    return QString::number(count) + QLatin1Char(' ') + pluralNoun(count, noun, pluralForm);
}

QString gradeTitle(const QString &name)
{
    static const QString word = QStringLiteral("Grade");
    // The size test comes first, so at() stays in range when the name is just the word. "Grades"
    // does not count as a match and gets the prefix.
    if (name.startsWith(word, Qt::CaseInsensitive) && (name.size() == word.size() || name.at(word.size()).isSpace()))
        return name;
    return word + QLatin1Char(' ') + name;
}

} // namespace ilv

#pragma once
// Display texts composed from a record's parts.

#include <QString>
#include <QStringList>

namespace ilv {

// The non-empty parts joined with `sep` ("Kochi, Kerala"; "" when all are empty).
inline QString joinNonEmpty(const QStringList &parts, const QString &sep)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept.push_back(p);
    return kept.join(sep);
}

} // namespace ilv

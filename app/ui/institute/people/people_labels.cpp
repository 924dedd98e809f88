/*
 * Turns the booleans of a record into the service's values and the words shown for them. A boolean
 * picks a position in a value list, and that value finds its words in a label map, so its spelling
 * must agree in both.
 */
#include "ui/institute/people/people_labels.h"

namespace ilv::people {

const QStringList &staffTypes()
{
    static const QStringList types{QStringLiteral("teaching"), QStringLiteral("non-teaching")};
    return types;
}

const Labels &staffTypeLabels()
{
    static const Labels labels{{QStringLiteral("teaching"), QStringLiteral("Teaching")},
                               {QStringLiteral("non-teaching"), QStringLiteral("Non-teaching")}};
    return labels;
}

// The order of the list matters: true takes index 0, "teaching", so reordering staffTypes() would
// swap the two.
QString staffType(bool teaching) { return staffTypes().at(teaching ? 0 : 1); }

QString staffTypeLabel(bool teaching) { return staffTypeLabels().value(staffType(teaching)); }

const QStringList &statuses()
{
    static const QStringList list{QStringLiteral("active"), QStringLiteral("inactive")};
    return list;
}

const Labels &statusFilterLabels()
{
    static const Labels labels{{QStringLiteral("active"), QStringLiteral("Active")},
                               {QStringLiteral("inactive"), QStringLiteral("Inactive")}};
    return labels;
}

const Labels &statusLabels()
{
    static const Labels labels{{QStringLiteral("active"), QStringLiteral("Active")},
                               {QStringLiteral("inactive"), QStringLiteral("Inactive (relieved)")}};
    return labels;
}

// Tied to the order of statuses() in the same way: true takes index 0.
QString status(bool active) { return statuses().at(active ? 0 : 1); }

QString statusLabel(bool active) { return statusLabels().value(status(active)); }

} // namespace ilv::people

#pragma once
// The staff types and the people's statuses as the service writes them, with
// the words the rolls, forms and profiles show for them.

#include "ui/widgets/pickers.h"

#include <QStringList>

namespace ilv::people {

// "teaching", "non-teaching".
const QStringList &staffTypes();
// The type's value, the word of its tag too.
QString staffType(bool teaching);
// "Teaching", "Non-teaching".
const Labels &staffTypeLabels();
QString staffTypeLabel(bool teaching);

// "active", "inactive".
const QStringList &statuses();
// The status's value, the word of its tag too.
QString status(bool active);
// As the roll's filter names them: "Active", "Inactive".
const Labels &statusFilterLabels();
// As a form and a profile name them: "Active", "Inactive (relieved)".
const Labels &statusLabels();
QString statusLabel(bool active);

} // namespace ilv::people

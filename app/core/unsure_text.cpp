/*
 * Supplies the fixed English sentences shown when a write's answer is lost and after the reload
 * that settles the question.
 */
#include "core/unsure_text.h"

namespace ilv {

QString unsure::text()
{
    return QStringLiteral("The answer from ilvaran was lost, so this may have gone through. Loading again to check.");
}

QString unsure::recordedText() { return QStringLiteral("It went through: the change was recorded."); }

QString unsure::notShownText()
{
    return QStringLiteral("Loaded again, it does not show the change: it did not go through.");
}

} // namespace ilv

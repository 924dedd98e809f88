/*
 * Sets up a one-line caption label whose text and colour follow() rewrites from the controller.
 * Neither method connects to the controller or keeps it, so the owner must call follow() again
 * after a change.
 */
#include "ui/institute/syllabus/syllabus_parts.h"

#include "state/syllabus_controller.h"
#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/announce.h"

namespace ilv::syllabus {

SaveState::SaveState(QWidget *parent) : TextLabel(QString(), T::label(ColorRole::muted, TextSize::caption), parent)
{
    setObjectName(QStringLiteral("SaveState"));
    markStatus(this);
    setMaxLines(1);
    setWrapping(false);
    setContentsMargins(0, 0, Space::s, 0);
}

void SaveState::follow(const SyllabusController &c)
{
    // Each branch sets the style as well as the text, so the ink of an earlier failure does not
    // linger.
    if (c.error()) {
        setText(QStringLiteral("UNSAVED"));
        setTextStyle(T::label(ColorRole::ink, TextSize::caption));
    } else {
        setText(c.saving() ? QStringLiteral("SAVING\u2026") : QStringLiteral("SAVED"));
        setTextStyle(T::label(ColorRole::muted, TextSize::caption));
    }
}

} // namespace ilv::syllabus

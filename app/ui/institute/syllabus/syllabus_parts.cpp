#include "ui/institute/syllabus/syllabus_parts.h"

#include "state/syllabus_controller.h"
#include "ui/widgets/announce.h"

#include <QPainter>
#include <QPainterPath>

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
    if (c.error()) {
        setText(QStringLiteral("UNSAVED"));
        setTextStyle(T::label(ColorRole::ink, TextSize::caption));
    } else {
        setText(c.saving() ? QStringLiteral("SAVING\u2026") : QStringLiteral("SAVED"));
        setTextStyle(T::label(ColorRole::muted, TextSize::caption));
    }
}

HeaderButton::HeaderButton(QWidget *parent) : Tappable(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void HeaderButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    if (box_)
        paintBox(p, rect(), radius_, b.color(*box_), b.line);
    if (hovered() || isDown()) {
        QColor h = b.ink;
        h.setAlphaF(isDown() ? 0.06f : 0.03f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_ - 1, radius_ - 1);
        p.fillPath(shape, h);
    }
    paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), radius_ - 1);
}

} // namespace ilv::syllabus

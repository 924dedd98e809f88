#include "ui/widgets/meter.h"

#include "ui/widgets/controls.h"

#include <QPainter>
#include <QPainterPath>

namespace ilv {

Meter::Meter(std::optional<double> percent, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPercent(percent);
}

void Meter::setPercent(std::optional<double> percent)
{
    percent_ = percent;
    // Without a percent the meter takes no space at all.
    setFixedHeight(percent_ ? 6 : 0);
    // Never shown as a window of its own before it has a parent.
    if (!percent_)
        hide();
    else if (parentWidget())
        show();
    else
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    if (percent_)
        setAccessibleName(QString::number(qRound(fraction() * 100)) + QLatin1Char('%'));
    updateGeometry();
    update();
}

double Meter::fraction() const
{
    if (!percent_ || std::isnan(*percent_))
        return 0;
    return std::clamp(*percent_ / 100.0, 0.0, 1.0);
}

QSize Meter::sizeHint() const { return percent_ ? QSize(100, 6) : QSize(0, 0); }

void Meter::paintEvent(QPaintEvent *)
{
    if (!percent_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 3, 3);
    p.setClipPath(shape);
    p.fillRect(rect(), b.sunken);
    p.fillRect(QRectF(0, 0, width() * fraction(), height()), b.ink);
    p.setClipping(false);
    p.setPen(QPen(b.line, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 2.75, 2.75);
}

} // namespace ilv

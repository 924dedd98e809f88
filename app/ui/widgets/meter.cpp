/*
 * Paints a thin bar filled to a percent and reports the same value to screen readers. setPercent
 * stores the value first, since the height, the visibility, the announced number and the repaint
 * that follow all depend on it. The painting and the accessible value both go through fraction, so
 * out-of-range input is clamped alike for the two.
 */
#include "ui/widgets/meter.h"

#include "ui/widgets/controls.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace ilv {

namespace {
// A progress bar from 0 to 100, its value the percent shown; named by what
// it measures (setAccessibleName), else by the percent.
class MeterAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MeterAccessible(Meter *m) : QAccessibleWidget(m, QAccessible::ProgressBar) {}
    const Meter *meter() const { return static_cast<const Meter *>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        const QString s = QAccessibleWidget::text(t);
        if ((t == QAccessible::Value || (t == QAccessible::Name && s.isEmpty())) && meter()->percent())
            return QString::number(qRound(meter()->fraction() * 100)) + QLatin1Char('%');
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast to the value base comes before the conversion to void*, since with two bases
        // that part of the object may sit at a different address.
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }
    QVariant currentValue() const override { return qRound(meter()->fraction() * 100); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface *meterAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ilv::Meter") && object && object->isWidgetType())
        return new MeterAccessible(static_cast<Meter *>(object));
    return nullptr;
}
} // namespace

Meter::Meter(std::optional<double> percent, QWidget *parent) : QWidget(parent)
{
    // A static local runs its initialiser once, so the factory is installed with the first meter
    // and not again for later ones.
    static const bool described = (QAccessible::installFactory(meterAccessible), true);
    Q_UNUSED(described);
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
    if (percent_) {
        QAccessibleValueChangeEvent changed(this, qRound(fraction() * 100));
        QAccessible::updateAccessibility(&changed);
    }
    updateGeometry();
    update();
}

double Meter::fraction() const
{
    // NaN needs its own test because std::clamp would hand it through. Otherwise 37.5 gives 0.375,
    // 130 gives 1 and -5 gives 0.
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
    // Clipping to the rounded shape makes the square-cornered fills follow the bar's ends.
    p.setClipPath(shape);
    p.fillRect(rect(), b.sunken);
    p.fillRect(QRectF(0, 0, width() * fraction(), height()), b.ink);
    p.setClipping(false);
    p.setPen(QPen(b.line, 0.5));
    p.setBrush(Qt::NoBrush);
    // Half the 0.5 pen is 0.25, so this inset keeps the outline inside the widget; the radius
    // shrinks from 3 to 2.75 to match.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 2.75, 2.75);
}

} // namespace ilv

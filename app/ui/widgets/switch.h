#pragma once
// The kit's on/off switch.
//
//     auto *grid = new Switch(QStringLiteral("Grid background"));
//     grid->setChecked(true);                         // the knob slides over

#include "ui/widgets/tappable.h"

class QVariantAnimation;

namespace ilv {

// An on/off switch; its accessible name is the setting it changes.
class Switch : public Tappable {
    Q_OBJECT
public:
    explicit Switch(const QString &name = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void _animate();
    qreal knob_ = 0;
    QVariantAnimation *animation_ = nullptr;
};

} // namespace ilv

#pragma once
// A chip that only shows its label: a ChipStyle's idle look, sized as a
// Chip with the same style, never focused and never pressed.
//
//     const ChipStyle kCode{.idle = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent}, ...};
//     row->addWidget(new ChipLabel(seat.code, kCode));

#include "ui/widgets/chip.h"

#include <QWidget>

namespace ilv {

class ChipLabel : public QWidget {
    Q_OBJECT
public:
    // The label is its accessible name.
    ChipLabel(const QString &text, const ChipStyle &style, QWidget *parent = nullptr);

    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ChipStyle style_;
    QString text_;
    QString shown_;
};

} // namespace ilv

#pragma once
// The animated chevron of a part that opens and closes.
//
//     auto *chevron = new IlvChevron(false, 16);
//     chevron->setOpen(true);                        // turns over 150 ms

#include "theme/tokens.h"

#include <QWidget>

class QVariantAnimation;

namespace ilv {

// chevronDown, turned half a turn when open; a change turns it over 150 ms.
// The control it lies in (the nearest Tappable around it) is heard as
// expandable, expanded while the chevron is open.
class IlvChevron : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 150;

    IlvChevron(bool open, int size, ColorRole color = ColorRole::muted, QWidget *parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    void setColor(ColorRole role);
    // 0 closed .. 1 open (half a turn).
    qreal turn() const { return turn_; }
    bool animating() const;

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _tell();

    bool open_;
    int size_;
    ColorRole role_;
    qreal turn_;
    QVariantAnimation *animation_ = nullptr;
};

} // namespace ilv

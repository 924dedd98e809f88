#pragma once
// The progress spinners: one turning arc, and a screen that shows one in its
// centre.
//
//     auto *busy = new Spinner(Spinner::kSmall);

#include "theme/tokens.h"

#include <QWidget>

class QTimer;

namespace ilv {

// A turning progress arc in `ink` (or another role).
class Spinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLarge = 32;
    static constexpr int kSmall = 14;

    explicit Spinner(int size = kLarge, ColorRole color = ColorRole::ink, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int size_;
    ColorRole role_;
    qreal angle_ = 0;
    QTimer *timer_;
};

// An empty screen with a centred progress indicator.
class FullScreenSpinner : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenSpinner(QWidget *parent = nullptr);
};

} // namespace ilv

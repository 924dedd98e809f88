#pragma once
// The section actions of a grade's student list: shuffle keeping sizes,
// split even, add a section and save, with a hint above them.

#include "ui/widgets/controls.h"

#include <functional>

namespace ilv {

class TextLabel;

// A small bordered button with an icon; the primary one is filled with
// the accent colour. Without an action it is drawn at half opacity and
// takes no press.
class Btn : public Tappable {
    Q_OBJECT
public:
    Btn(Icon icon, const QString &label, bool primary = false, QWidget *parent = nullptr);
    void setIcon(Icon icon);
    void setLabel(const QString &label);
    // Off: half opacity, presses do nothing.
    void setActive(bool on);
    bool isActive() const { return active_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void pressedActive();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon icon_;
    bool primary_;
    bool active_ = true;
};

class SectionActions : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> shuffle;
        std::function<void()> split;
        std::function<void()> add;
        std::function<void()> save;
    };

    explicit SectionActions(Actions actions, QWidget *parent = nullptr);
    void setState(bool canShuffle, bool hasSections, bool busy, bool saved);

private:
    Actions actions_;
    TextLabel *hint_;
    Btn *shuffle_;
    Btn *split_;
    Btn *add_;
    Btn *save_;
};

} // namespace ilv

#pragma once
// A row of equally wide segments, one of them current: the theme choice,
// a scope switch, a page's two views.
//
//     auto *views = new SegmentedControl({QStringLiteral("Profile"), QStringLiteral("Dashboard")});
//     views->setCurrent(0);
//     connect(views, &SegmentedControl::picked, this, [this](int i) { ... });
//
// Labels are shown upper-cased. Every tap reports its segment, the current
// one too; the owner decides and calls setCurrent. Left and Right move the
// focus between segments.

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"

#include <QList>
#include <QStringList>

namespace ilv {

// Sizes and colours of the segments, for sizing and painting alike.
struct SegmentedStyle {
    ColorRole idleFill = ColorRole::sunken; // the segments not current
    ColorRole idleText = ColorRole::ink2;
    qreal textSize = TextSize::meta;
    int padY = 11;
    int gap = 8;
    qreal radius = Radius::box;
};

class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedControl(const QStringList &labels, const SegmentedStyle &style = {}, QWidget *parent = nullptr);

    int count() const { return int(segments_.size()); }
    int current() const { return current_; }
    // -1: none is current.
    void setCurrent(int index);
    Tappable *segment(int index) const { return segments_.value(index); }
    // Heard as a page's tabs, one selected, rather than a single choice
    // of radio buttons (its two views, not a setting).
    void presentAsTabs();

Q_SIGNALS:
    void picked(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    SegmentedStyle style_;
    QList<Tappable *> segments_;
    int current_ = -1;
    bool tabs_ = false;
};

} // namespace ilv

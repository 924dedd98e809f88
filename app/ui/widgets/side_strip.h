#pragma once
// A row of chips or tabs that may be wider than its place and scrolls
// sideways: the wheel over it (its vertical turns too) and a touchpad move
// it, as does the focus moving along it; no scroll bar shows. At either end
// the wheel goes on to whatever lies beneath. The selected item is kept in
// view, also after the strip or its row changes size, and an item that takes
// the focus is scrolled into view. At an end beyond which more of the row
// lies, a small round arrow says so; a click on it scrolls that way.
//
//     auto *strip = new SideStrip;
//     strip->setWidget(row);          // a row of chips in a QHBoxLayout
//     strip->keepInView(selectedChip);

#include <QPointer>
#include <QScrollArea>

namespace ilv {

class SideStrip : public QScrollArea {
    Q_OBJECT
public:
    explicit SideStrip(QWidget *parent = nullptr);

    // Scrolls `item` (inside the row) into view now and after each change
    // of size, until another is given; null keeps none.
    void keepInView(QWidget *item);
    QWidget *keptInView() const { return kept_; }
    // The arrows at the start and the end, shown while more lies that way.
    QWidget *startCue() const { return cues_[0]; }
    QWidget *endCue() const { return cues_[1]; }
    // The part of the row in view, in the row's coordinates.
    QRect visibleRow() const;

protected:
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // On a later turn, once the row is laid out.
    void _scheduleKeep();
    void _placeCues();

    QPointer<QWidget> kept_;
    QWidget *cues_[2] = {nullptr, nullptr};
    bool keepScheduled_ = false;
};

} // namespace ilv

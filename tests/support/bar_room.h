#pragma once
// Whether a scroll bar takes room from what it scrolls: where a control lies
// in its window with the bar hidden and with it shown.
//
//     const AcrossTheBar at = acrossTheBar(s.frame.get(), search, view->verticalScrollBar(), 900);
//     QVERIFY(at.came());
//     QCOMPARE(at.with, at.without);

#include <QPointer>
#include <QRect>

class QScrollBar;
class QWidget;

namespace ilv::test {

struct AcrossTheBar {
    QRect without; // null when the bar never went
    QRect with;    // null when it never came
    bool came() const { return without.isValid() && with.isValid(); }
};

// Resizes `window` to `width` and a height at which `bar` hides (very tall),
// then to `shortHeight`, at which it shows; at each, once the bar has done
// so and what it posted is handled, where `probe` lies in the window.
AcrossTheBar acrossTheBar(QWidget *window, const QWidget *probe, const QScrollBar *bar, int width,
                          int shortHeight = 260);

} // namespace ilv::test

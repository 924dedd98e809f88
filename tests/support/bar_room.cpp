/*
 * Resizes the window to a tall height and then to a short one, and reads the probe's rectangle
 * after each, once the bar's visibility has changed and posted events are handled. A failed wait
 * leaves that rectangle null.
 */
#include "support/bar_room.h"

#include "support/test_app.h"
#include "support/waits.h"

#include <QScrollBar>
#include <QWidget>

namespace ilv::test {

namespace {

QRect placeAt(QWidget *window, const QWidget *probe, const QScrollBar *bar, QSize size, bool shown)
{
    window->resize(size);
    // Handling events during the wait may delete either widget, so both are tracked and tested
    // before use.
    const QPointer<const QWidget> p(probe);
    const QPointer<const QScrollBar> b(bar);
    const bool came = waitUntil([&] {
        flushPosted();
        return b && p && b->isVisible() == shown;
    });
    flushPosted();
    if (!came || !p)
        return {};
    return {p->mapTo(window, QPoint(0, 0)), p->size()};
}

} // namespace

AcrossTheBar acrossTheBar(QWidget *window, const QWidget *probe, const QScrollBar *bar, int width, int shortHeight)
{
    AcrossTheBar out;
    out.without = placeAt(window, probe, bar, {width, 4000}, false);
    out.with = placeAt(window, probe, bar, {width, shortHeight}, true);
    return out;
}

} // namespace ilv::test

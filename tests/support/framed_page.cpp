/*
 * Drives a screen test's window: shows it, picks options in its sheets and takes pages off its
 * stack while replies are still out. A frame must exist before activate() or message() is called,
 * since both dereference it; showFrame() makes one when needed. Steps that wait return false on a
 * time-out, leaving the test to fail.
 */
#include "support/framed_page.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ilv::test {

bool pickInSheet(const RootFrame &frame, const QWidget *root, const QString &field, const QString &option)
{
    flushPosted(); // a redraw after the last pick may replace the field
    QAbstractButton *f = nullptr;
    if (!waitUntil([&] { return (f = findButton(root, field)) && f->isEnabled() && f->height() > 0; }))
        return false;
    QTest::mouseClick(f, Qt::LeftButton);
    QAbstractButton *row = nullptr;
    if (!waitUntil([&] { return frame.topOverlayContent() && (row = inPlace(frame.topOverlayContent(), option)); }))
        return false;
    QTest::mouseClick(row, Qt::LeftButton);
    return waitUntil([&] { return !frame.topOverlayContent(); });
}

void addThemeRows()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Replaces any earlier frame, whose destructor may then audit its window.
void FramedPage::makeFrame() { frame = std::make_unique<TestFrame>(*app.settings); }

bool FramedPage::closeWhileLoading(QWidget *page)
{
    const QPointer<QWidget> held(page);
    // Counted before the pop, so the request still out is included: 3 before and 3 after passes, 4
    // fails.
    const qsizetype sent = app.fake.requests().size();
    nav::pop(page);
    if (!waitUntil([&] {
            // Qt can hold back deleteLater() until control returns to an outer event loop, so the
            // deletions are delivered at each poll.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return held.isNull();
        }))
        return false;
    // The late answer goes out and finds no screen.
    if (!app.fake.waitUntilIdle())
        return false;
    quietFor(100);
    return app.fake.requests().size() == sent;
}

bool FramedPage::leaveMidRead(QWidget *page, const QByteArray &path)
{
    const QPointer<QWidget> held(page);
    const qsizetype before = app.fake.hangUps().size();
    nav::pop(page);
    if (!waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return held.isNull();
        }))
        return false;
    // The size check comes first, so constLast() never sees an empty list.
    return waitUntil([&] { return app.fake.hangUps().size() > before; }) && app.fake.hangUps().constLast().path == path;
}

QWidget *FramedPage::showFrame(QSize size, QWidget *home)
{
    if (!frame)
        makeFrame();
    frame->setHome(home ? home : new QWidget);
    // A default QSize is invalid and keeps the window's own size; 0 x 0 counts as valid.
    if (size.isValid())
        frame->resize(size);
    frame->show();
    return frame->home();
}

bool FramedPage::activate()
{
    frame->activateWindow();
    return QTest::qWaitForWindowActive(frame.get());
}

QString FramedPage::message() const
{
    // Also empty while the window itself is hidden.
    return frame->messageBar()->isVisible() ? frame->messageBar()->text() : QString();
}

void FramedColumn::showColumn(QSize size)
{
    makeFrame();
    home = new QWidget;
    column = new QVBoxLayout(home);
    showFrame(size, home);
}

void FramedColumn::addWidget(QWidget *w) { column->addWidget(w); }
void FramedColumn::addStretch() { column->addStretch(); }

} // namespace ilv::test

// The hub: columns by width, tile order and shape, and what each tile opens.

#include "support/framed_page.h"
#include "support/test_app.h"
#include "ui/institute/hub_page.h"
#include "ui/shell/app_shell.h"
#include "ui/widgets/grid_background.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace ilv;
using namespace ilv::test;

namespace {
// Searches the whole subtree for buttons named "Tile" and returns them in reading order, so
// callers can index them by tile number. It sorts by position, so the hub must be laid out first.
QList<QAbstractButton *> tiles(const QWidget *hub)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : hub->findChildren<QAbstractButton *>())
        if (b->objectName() == QLatin1String("Tile"))
            out.push_back(b);
    // Reading order: rows from the top, each from the left.
    std::sort(out.begin(), out.end(), [](QAbstractButton *a, QAbstractButton *b) {
        // Pairs compare y first and x only on a tie: a tile at y 0, x 300 comes before one at y
        // 120, x 0.
        return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
    });
    return out;
}

// Gives an empty string when the tile has no number label, so a comparison with "01" fails instead
// of reading through a null pointer.
QString numberOf(const QAbstractButton *tile)
{
    auto *label = tile->findChild<QLabel *>("TileNumber");
    return label ? label->text() : QString();
}

// A page pushed onto the frame's navigation stack.
QWidget *pushedPage(const RootFrame &frame, const QString &name)
{
    // Deeper widgets of the same name are passed over, and a hidden page does not count. Null
    // means "not there yet", which lets callers poll this function both for the opening and for
    // the closing.
    for (QWidget *w : frame.stack()->findChildren<QWidget *>(name, Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            return w;
    return nullptr;
}
} // namespace

class TstHubPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The first four rows sit on both sides of the two breaks: 1041 gives three columns and
        // 1040 two, 661 gives two and 660 one. The last two lie well inside the outer ranges.
        QTest::newRow("1041") << 1041 << 3;
        QTest::newRow("1040") << 1040 << 2;
        QTest::newRow("661") << 661 << 2;
        QTest::newRow("660") << 660 << 1;
        QTest::newRow("1600") << 1600 << 3;
        QTest::newRow("320") << 320 << 1;
    }
    // clang-format on
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        TestApp app;
        HubPage hub;
        hub.resize(width, 700);
        hub.show();
        // The positions and sizes read below are valid only once the window has been shown and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        QCOMPARE(hub.columns(), columns);
        const auto all = tiles(&hub);
        // A failed QCOMPARE returns from the test, so the indexing of the nine tiles below stays
        // in range.
        QCOMPARE(all.size(), 9);
        // Counting distinct left edges measures the columns really laid out, independently of what
        // columns() reports.
        QSet<int> xs;
        for (QAbstractButton *t : all)
            xs.insert(t->x());
        QCOMPARE(xs.size(), columns);
        // Numbers 01..09 in table order, filling rows from the left.
        const auto &sections = HubPage::sections();
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(numberOf(all[i]), QStringLiteral("0%1").arg(i + 1));
            QCOMPARE(all[i]->accessibleName(), sections[i].title);
        }
        // Fixed shape: 2.15 wide per high, 4.9 with one column; 8 px between.
        const qreal ratio = columns == 1 ? 4.9 : 2.15;
        // Tiles have whole-pixel sizes, so the ratio is met only nearly: 360 by 167 gives 2.156,
        // within the 0.05 allowed.
        QVERIFY(qAbs(all[0]->width() / qreal(all[0]->height()) - ratio) < 0.05);
        // all[columns] is the first tile of the second row. QRect::bottom() is the last pixel
        // inside, hence the extra 1: a tile with bottom 99 and the next one at y 108 leave 108 -
        // 99 - 1 = 8.
        QCOMPARE(all[columns]->y() - all[0]->geometry().bottom() - 1, 8);
        if (columns > 1)
            QCOMPARE(all[1]->x() - all[0]->geometry().right() - 1, 8);
        // The content is at most 1100 px wide.
        QVERIFY(all.last()->mapTo(&hub, QPoint(all.last()->width(), 0)).x() - all[0]->mapTo(&hub, QPoint()).x() <=
                1100);
    }

    // clang-format off
    void pageFor_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        QTest::newRow("staff") << "staff" << "StaffListPage";
        QTest::newRow("batches") << "batches" << "BatchesPage";
        QTest::newRow("students") << "students" << "StudentsListPage";
        QTest::newRow("syllabus") << "syllabus" << "SyllabusPage";
        QTest::newRow("fees") << "fees" << "FeesPage";
        QTest::newRow("examcell") << "examcell" << "ExamCellPage";
        QTest::newRow("store") << "store" << "InstituteProfilePage";
        QTest::newRow("admin") << "admin" << "AdminPage";
        QTest::newRow("logs") << "logs" << "LogsPage";
        // The last three rows pin the fallback: a key with no match gives the admin page, and so
        // does an empty one. Matching is case-sensitive, so "Staff" is not "staff".
        QTest::newRow("unknown") << "library" << "AdminPage";
        QTest::newRow("empty") << "" << "AdminPage";
        QTest::newRow("case differs") << "Staff" << "AdminPage";
    }
    // clang-format on
    void pageFor()
    {
        QFETCH(QString, key);
        QFETCH(QString, page);
        TestApp app;
        // The page is made without a parent, so the test owns it. Being declared after app, it is
        // destroyed before it.
        std::unique_ptr<QWidget> w(HubPage::_pageFor(key));
        QCOMPARE(w->objectName(), page);
        // className() carries the namespace, as in "ilv::FeesPage", while the object name does
        // not. Checking both keeps a wrong type with the right name from passing.
        QCOMPARE(QString(w->metaObject()->className()), "ilv::" + page);
    }

    // Each tile opens its page over the hub; closing it shows the hub again
    // where it was scrolled to.
    void tilesOpenAndReturn()
    {
        FramedPage s;
        auto &shell = *s.showHome<AppShell>({700, 420});
        QVERIFY(QTest::qWaitForWindowExposed(s.frame.get()));
        RootFrame &frame = *s.frame;
        // Becomes null if the hub is destroyed, so the comparison after each return shows that the
        // same widget has survived.
        QPointer<QWidget> hub = shell.page();
        auto *bar = hub->findChild<QScrollArea *>()->verticalScrollBar();
        // The window is kept small to force scrolling; without a range, the position check below
        // would prove nothing.
        QVERIFY(bar->maximum() > 0);
        const QStringList pages = {"StaffListPage",        "BatchesPage", "StudentsListPage",
                                   "SyllabusPage",         "FeesPage",    "ExamCellPage",
                                   "InstituteProfilePage", "AdminPage",   "LogsPage"};
        const auto all = tiles(hub);
        for (int i = 0; i < 9; ++i) {
            QAbstractButton *tile = all[i];
            // Scroll the tile into view, as a person would, then tap it.
            hub->findChild<QScrollArea *>()->ensureWidgetVisible(tile, 0, 0);
            // Read after the tile was scrolled into view, since that may move the bar.
            const int scrolled = bar->value();
            QTest::mouseClick(tile, Qt::LeftButton);
            QWidget *page = nullptr;
            QVERIFY(waitUntil([&] { return (page = pushedPage(frame, pages[i])) != nullptr; }));
            QCOMPARE(page->geometry(), shell.rect());
            QPointer<QWidget> open = page;
            QAbstractButton *back = findButton(page, "Back");
            QVERIFY(back);
            QCOMPARE(back->cursor().shape(), Qt::PointingHandCursor);
            QTest::mouseClick(back, Qt::LeftButton);
            QVERIFY(waitUntil([&] {
                // Objects given to deleteLater() may wait for an outer event loop. Sending their
                // delete events here lets the pointer become null while the test still runs.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return open.isNull();
            }));
            QCOMPARE(shell.page(), hub.data());
            QCOMPARE(bar->value(), scrolled);
        }
    }

    // A pushed page lies on the backdrop in place of the whole shell, bar
    // included, and the shell comes back when it closes.
    void pushedOverTheBackdrop()
    {
        FramedPage s;
        auto *shell = s.showHome<AppShell>({600, 500});
        QVERIFY(QTest::qWaitForWindowExposed(s.frame.get()));
        RootFrame &frame = *s.frame;
        GridBackground &backdrop = *frame.background();
        QTest::mouseClick(findButton(shell, "Logs"), Qt::LeftButton);
        QWidget *logs = nullptr;
        QVERIFY(waitUntil([&] { return (logs = pushedPage(frame, "LogsPage")) != nullptr; }));
        QVERIFY(!logs->autoFillBackground());
        QCOMPARE(logs->geometry(), backdrop.rect());
        QVERIFY(!shell->isVisible());
        // The page must follow the frame's size while it is open, not just take it over when
        // pushed.
        frame.resize(640, 520);
        QCOMPARE(logs->geometry(), backdrop.rect());
        QTest::mouseClick(findButton(logs, "Back"), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !pushedPage(frame, "LogsPage");
        }));
        QVERIFY(shell->isVisible());
    }

    void keyboardOpensATile()
    {
        FramedPage s;
        auto &hub = *s.showHome<HubPage>({900, 700});
        QVERIFY(QTest::qWaitForWindowExposed(s.frame.get()));
        RootFrame &frame = *s.frame;
        QAbstractButton *tile = tiles(&hub)[4];
        // The policy is a set of flags, so it is masked first: StrongFocus, which includes
        // TabFocus, would pass too.
        QCOMPARE(tile->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        tile->setFocus(Qt::TabFocusReason);
        // Return opens the tile here and Space presses Back below, so both activation keys are
        // covered.
        QTest::keyClick(tile, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return pushedPage(frame, "FeesPage") != nullptr; }));
        QWidget *fees = pushedPage(frame, "FeesPage");
        QVERIFY(showsText(fees, "Fees"));
        QTest::keyClick(findButton(fees, "Back"), Qt::Key_Space);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !pushedPage(frame, "FeesPage");
        }));
    }
};

// Supplies main() with a QApplication. The include after it is needed because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TstHubPage)
#include "tst_hub_page.moc"

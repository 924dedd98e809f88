// The roll view driven as a person would: mouse, keyboard, selection mode,
// "load more", the empty and failure states, and what it paints.

#include "support/alert_checks.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/people/person_row.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/scroll_column.h"

#include <QAccessible>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

using namespace ilv;
using namespace ilv::test;

namespace {

struct Person {
    QString id;
    QString name;
    QString group;
};

QList<Person> people(int n, int perGroup = 0)
{
    QList<Person> out;
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i),
                    perGroup ? QStringLiteral("Group %1").arg(i / perGroup) : QString()});
    return out;
}

// A roll of people shown in a window.
struct Fixture {
    Roll<Person> *roll;
    RollPainter<Person> *rows;
    RollView view;

    explicit Fixture(QList<Person> records, bool sections = false, bool keep = false)
    {
        Roll<Person>::Describe d{[](const Person &p) { return p.id; },
                                 [](const Person &p) { return p.name + QStringLiteral(", code ") + p.id; }};
        if (sections)
            d.section = [](const Person &p) { return p.group; };
        roll = new Roll<Person>(d);
        rows = new RollPainter<Person>(*roll, PersonRow::height(false),
                                       [](QPainter &p, const RollCell &cell, const Person &r) {
                                           PersonRow{r.name, {}, TagTone::strike, r.id, {}}.paint(p, cell);
                                       });
        rows->setKeepsRows(keep);
        view.setRoll(roll, rows);
        roll->setRecords(std::move(records));
        view.resize(360, 420);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    QPoint centre(int record) const { return view.recordRect(record).center(); }
    void click(int record, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, centre(record));
    }
    QColor pixel(QPoint at) { return view.viewport()->grab().toImage().pixelColor(at); }
    QImage shot() { return view.viewport()->grab().toImage(); }
    // Does to the roll what a person or the screen would.
    void act(const QString &action)
    {
        if (action == QLatin1String("scroll"))
            view.verticalScrollBar()->setValue(130);
        else if (action == QLatin1String("replace"))
            roll->replace({QStringLiteral("p1"), QStringLiteral("Renamed Person"), QStringLiteral("Group 0")});
        else if (action == QLatin1String("reload"))
            roll->setRecords(people(12, 4).mid(3));
        else if (action == QLatin1String("remove"))
            roll->remove(QStringLiteral("p0"));
        else if (action == QLatin1String("append")) {
            roll->append({{QStringLiteral("q1"), QStringLiteral("Late Person"), QStringLiteral("Group 9")}});
            view.scrollToBottom();
        } else if (action == QLatin1String("select")) {
            roll->setSelectable(true);
            roll->toggle(QStringLiteral("p2"));
        } else if (action == QLatin1String("press"))
            QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(1));
        else if (action == QLatin1String("hover"))
            QTest::mouseMove(view.viewport(), centre(2));
        else if (action == QLatin1String("focus")) {
            view.setFocus(Qt::TabFocusReason);
            QTest::keyClick(&view, Qt::Key_Down);
        } else if (action == QLatin1String("theme"))
            BrandContext::setCurrent(BrandTokens::darkSet());
        else if (action == QLatin1String("resize"))
            view.resize(300, 420);
        else if (action == QLatin1String("chevron"))
            rows->setShowsChevron(false);
    }
};

} // namespace

class TstRollView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { BrandContext::setCurrent(BrandTokens::lightSet()); }

    // Long press starts selection mode; clicks then toggle; Space and
    // Ctrl+click toggle too; the keys stay in the order they were picked.
    void selectionKeepsOrder()
    {
        Fixture f(people(8));
        f.roll->setSelectable(true);
        QSignalSpy activated(&f.view, &RollView::recordActivated);

        QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, f.centre(3));
        QTRY_COMPARE(f.roll->selectedKeys(), QStringList({"p3"}));
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.centre(3));
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p3"})); // the release after a hold is no click
        QVERIFY(f.roll->inSelectionMode());

        f.click(0);
        f.click(5);
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p3", "p0", "p5"}));
        QTest::keyClick(&f.view, Qt::Key_Down); // current was row 5
        QTest::keyClick(&f.view, Qt::Key_Space);
        QCOMPARE(f.view.currentRecord(), 6);
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p3", "p0", "p5", "p6"}));
        QTest::keyClick(&f.view, Qt::Key_Return); // Enter toggles as a click does
        f.click(0);
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p3", "p5"}));
        QCOMPARE(activated.count(), 0);

        // The check box of a selected row is painted in the accent colour.
        const QRectF box = RollDelegate::checkRect(f.view.recordRect(5));
        QCOMPARE(f.pixel(box.topLeft().toPoint() + QPoint(3, 10)), BrandTokens::lightSet().accent);

        // Reloads keep the keys still there, in their order.
        QList<Person> next = people(8);
        next.removeAt(3);
        f.roll->setRecords(next);
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p5"}));
        QTest::keyClick(&f.view, Qt::Key_Escape);
        QVERIFY(!f.roll->inSelectionMode());

        // Outside selection mode Ctrl+click selects instead of opening.
        f.click(2, Qt::ControlModifier);
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p2"}));
        QCOMPARE(activated.count(), 0);
    }

    // clang-format off
    void activation_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("click") << false << false;
        QTest::newRow("enter") << true << false;
        QTest::newRow("click, selection allowed") << false << true;
        QTest::newRow("enter, selection allowed") << true << true;
    }
    // clang-format on
    void activation()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, selectable);
        Fixture f(people(6));
        f.roll->setSelectable(selectable);
        QSignalSpy activated(&f.view, &RollView::recordActivated);
        if (byKey) {
            f.view.setFocus();
            f.view.setCurrentRecord(2);
            QTest::keyClick(&f.view, Qt::Key_Enter);
        } else {
            // A double click, as the window system delivers it, opens once.
            QWidget *vp = f.view.viewport();
            QTest::mouseClick(vp, Qt::LeftButton, {}, f.centre(2));
            QTest::mousePress(vp, Qt::LeftButton, {}, f.centre(2));
            QTest::mouseDClick(vp, Qt::LeftButton, {}, f.centre(2));
            QTest::mouseRelease(vp, Qt::LeftButton, {}, f.centre(2));
        }
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 2);
        QVERIFY(f.roll->selectedKeys().isEmpty());
        // A press that leaves its row is no click.
        QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, f.centre(1));
        QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.centre(4));
        QCOMPARE(activated.count(), 1);
    }

    // Arrows, Home/End and PgUp/PgDn move over records and skip the section
    // labels; Enter on "load more" asks for more.
    void keyboard()
    {
        Fixture f(people(60, 4), true);
        f.roll->setLoadMore(QStringLiteral("LOAD MORE · 12 LEFT"));
        f.view.setFocus();
        QSignalSpy more(&f.view, &RollView::loadMoreRequested);
        QCOMPARE(f.roll->kindAt(0), RollModel::Kind::section);

        QTest::keyClick(&f.view, Qt::Key_Home);
        QCOMPARE(f.view.currentRecord(), 0);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(&f.view, Qt::Key_Down);
        QCOMPARE(f.view.currentRecord(), 4); // over the label of group 1
        QTest::keyClick(&f.view, Qt::Key_Up);
        QCOMPARE(f.view.currentRecord(), 3);
        QTest::keyClick(&f.view, Qt::Key_PageDown);
        const int paged = f.view.currentRecord();
        QVERIFY2(paged > 6, qPrintable(QString::number(paged)));
        QVERIFY(f.view.visualRect(f.view.currentIndex()).intersects(f.view.viewport()->rect()));
        QTest::keyClick(&f.view, Qt::Key_PageUp);
        QVERIFY(f.view.currentRecord() < paged);

        QTest::keyClick(&f.view, Qt::Key_End);
        QCOMPARE(f.roll->kindAt(f.view.currentIndex().row()), RollModel::Kind::loadMore);
        QTest::keyClick(&f.view, Qt::Key_Return);
        QCOMPARE(more.count(), 1);
        QTest::keyClick(&f.view, Qt::Key_Up);
        QCOMPARE(f.view.currentRecord(), 59);
    }

    // The "load more" row: clicked once asks once; busy it takes nothing;
    // a page appended goes before it and keeps selection and position.
    void loadMore()
    {
        Fixture f(people(3));
        f.roll->setSelectable(true);
        f.roll->toggle(QStringLiteral("p1"));
        f.roll->setLoadMore(QStringLiteral("LOAD MORE · 2 LEFT"));
        QSignalSpy more(&f.view, &RollView::loadMoreRequested);
        const QPoint at = f.view.visualRect(f.roll->index(f.roll->rowCount() - 1)).center();
        QCOMPARE(f.roll->data(f.roll->index(f.roll->rowCount() - 1), Qt::AccessibleTextRole).toString(),
                 QStringLiteral("LOAD MORE · 2 LEFT"));
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(more.count(), 1);

        f.roll->setLoadMore(QStringLiteral("LOADING…"), true);
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(more.count(), 1);

        f.roll->append({{QStringLiteral("p3"), QStringLiteral("Person 3"), {}},
                        {QStringLiteral("p4"), QStringLiteral("Person 4"), {}}});
        QCOMPARE(f.roll->recordCount(), 5);
        QCOMPARE(f.roll->kindAt(f.roll->rowCount() - 1), RollModel::Kind::loadMore);
        QCOMPARE(f.roll->recordAt(f.roll->rowCount() - 2), 4);
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p1"}));
        f.roll->setLoadMore({});
        QCOMPARE(f.roll->rowCount(), 5);
        QCOMPARE(f.roll->kindAt(4), RollModel::Kind::record);
    }

    // A page appended to a roll in sections: records of the last section
    // join it under its one label, and a new section opens its own; before
    // the "load more" row, as a whole reload would lay them out.
    void appendedPageContinuesTheLastSection()
    {
        const auto rows = [](const RollModel &m) {
            QStringList out;
            for (int row = 0; row < m.rowCount(); ++row) {
                switch (m.kindAt(row)) {
                case RollModel::Kind::section:
                    out << QStringLiteral("[") + m.sectionAt(row) + QStringLiteral("]");
                    break;
                case RollModel::Kind::record: out << m.keyOf(m.recordAt(row)); break;
                case RollModel::Kind::loadMore: out << QStringLiteral("more"); break;
                case RollModel::Kind::header: out << QStringLiteral("header"); break;
                }
            }
            return out;
        };
        Fixture f(people(5, 3), true);
        f.roll->setLoadMore(QStringLiteral("LOAD MORE · 4 LEFT"));
        QCOMPARE(rows(*f.roll), QStringList({"[Group 0]", "p0", "p1", "p2", "[Group 1]", "p3", "p4", "more"}));
        QList<Person> page = people(9, 3).mid(5);
        f.roll->append(page);
        const QStringList appended = {"[Group 0]", "p0",        "p1", "p2", "[Group 1]", "p3",  "p4",
                                      "p5",        "[Group 2]", "p6", "p7", "p8",        "more"};
        QCOMPARE(rows(*f.roll), appended);
        // The same rows as the whole roll set at once.
        Fixture whole(people(9, 3), true);
        whole.roll->setLoadMore(QStringLiteral("LOAD MORE · 4 LEFT"));
        QCOMPARE(rows(*whole.roll), appended);
        // Each record's row is where the model says it is.
        for (int i = 0; i < f.roll->recordCount(); ++i)
            QCOMPARE(f.roll->recordAt(f.roll->rowOf(i)), i);
        // Laid out so: nothing between the section's old last row and the new.
        flushPosted();
        QCOMPARE(f.view.recordRect(5).top() - f.view.recordRect(4).top(),
                 f.view.recordRect(4).top() - f.view.recordRect(3).top());
    }

    // Hover marks the row under the pointer; each row names itself for
    // assistive technology.
    void hoverAndAccessibleText()
    {
        Fixture f(people(5, 3), true);
        const QColor before = f.pixel(f.centre(2) + QPoint(0, 14));
        QTest::mouseMove(f.view.viewport(), f.centre(2));
        QTRY_COMPARE(f.view.hoveredRecord(), 2);
        QTRY_VERIFY(f.pixel(f.centre(2) + QPoint(0, 14)) != before);
        QTest::mouseMove(f.view.viewport(), f.centre(4));
        QTRY_COMPARE(f.view.hoveredRecord(), 4);
        QCOMPARE(f.pixel(f.centre(2) + QPoint(0, 14)), before);

        const int row = f.roll->rowOf(4);
        QCOMPARE(f.roll->data(f.roll->index(row), Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Person 4, code p4"));
        QCOMPARE(f.roll->data(f.roll->index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("Group 0"));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&f.view);
        QVERIFY(list);
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i)
            if (QAccessibleInterface *child = list->child(i))
                names << child->text(QAccessible::Name);
        QVERIFY2(names.contains(QStringLiteral("Person 4, code p4")), qPrintable(names.join(QStringLiteral(" | "))));

        PersonRow r{QStringLiteral("Ada King"),
                    QStringLiteral("inactive"),
                    TagTone::strike,
                    QStringLiteral("ST-7"),
                    {{QStringLiteral("Teacher"), TagTone::quiet}}};
        QCOMPARE(r.accessibleText(), QStringLiteral("Ada King, inactive, ST-7, Teacher"));
    }

    // Read as assistive technology reads it: a list whose first child is
    // the header with its controls, then the rows, named, with their state.
    void accessibleTree()
    {
        Fixture f(people(6, 3), true);
        auto *header = new QWidget;
        header->setAccessibleName(QStringLiteral("Search and filters"));
        auto *l = new QVBoxLayout(header);
        auto *search = new QLineEdit;
        search->setAccessibleName(QStringLiteral("Search"));
        l->addWidget(search);
        f.view.setHeader(header);
        f.roll->setSelectable(true);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&f.view);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), f.roll->rowCount());
        QAccessibleInterface *first = list->child(0);
        QCOMPARE(first->object(), header);
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Search and filters"));
        QCOMPARE(list->indexOfChild(first), 0);
        QCOMPARE(first->childCount(), 1);
        QCOMPARE(first->child(0)->object(), search);
        QCOMPARE(list->child(f.roll->rowOf(0) - 1)->role(), QAccessible::Heading);
        const int row = f.roll->rowOf(2);
        QAccessibleInterface *item = list->child(row);
        QCOMPARE(item->role(), QAccessible::ListItem);
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Person 2, code p2"));
        QCOMPARE(list->indexOfChild(item), row);
        QCOMPARE(item->parent(), list);
        QVERIFY(item->state().focusable);
        QVERIFY(!item->state().focused);
        f.view.setFocus(Qt::TabFocusReason);
        f.view.setCurrentRecord(2);
        QVERIFY(item->state().focused);
        QCOMPARE(list->focusChild(), item);
        QVERIFY(!item->state().selected);
        f.roll->toggle(QStringLiteral("p2"));
        QVERIFY(item->state().selected);
        QVERIFY(item->state().checked);
        // New rows: the row interfaces are made again and read the new ones.
        f.roll->setRecords(people(2));
        QCOMPARE(list->childCount(), f.roll->rowCount());
        QCOMPARE(list->child(f.roll->rowOf(1))->text(QAccessible::Name), QStringLiteral("Person 1, code p1"));
        // Press acts as Enter does.
        QSignalSpy opened(&f.view, &RollView::recordActivated);
        QAccessibleInterface *second = list->child(f.roll->rowOf(1));
        second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toInt(), 1);
    }

    // Where a screen reader finds a row: its rectangle on the screen, the
    // row under a screen point, and rows scrolled away reported off the
    // screen until a scroll brings them back (with the rectangle moved).
    void rowsWhereTheScreenShowsThem()
    {
        Fixture f(people(40));
        f.view.move(37, 23);
        QTRY_VERIFY(f.view.viewport()->mapToGlobal(QPoint()) != QPoint());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&f.view);
        const auto rowOf = [&](int record) { return list->child(f.roll->rowOf(record)); };
        const auto onScreen = [&](int record) {
            const QRect r = f.view.recordRect(record);
            return QRect(f.view.viewport()->mapToGlobal(r.topLeft()), r.size());
        };
        QAccessibleInterface *second = rowOf(1);
        QCOMPARE(second->rect(), onScreen(1));
        QCOMPARE(list->childAt(second->rect().center().x(), second->rect().center().y()), second);
        QVERIFY(!second->state().offscreen);
        QAccessibleInterface *last = rowOf(39);
        QVERIFY(last->state().offscreen);
        QVERIFY(!list->rect().intersects(last->rect()));
        f.view.scrollToBottom();
        QVERIFY(!last->state().offscreen);
        QCOMPARE(last->rect(), onScreen(39));
        QVERIFY(list->rect().intersects(last->rect()));
        QVERIFY(second->state().offscreen);
    }

    // A reload (F5) keeps the current row by its key, so Enter opens the
    // same record, and the row's interface lives on with it, so a screen
    // reader's focus names a live object; one that went leaves no current
    // row behind, and its interface goes.
    void reloadKeepsTheCurrentRow()
    {
        Fixture f(people(12));
        f.view.setFocus(Qt::TabFocusReason);
        f.view.setCurrentRecord(5);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&f.view);
        QAccessibleInterface *focused = list->focusChild();
        QVERIFY(focused);
        const QAccessible::Id id = QAccessible::uniqueId(focused);
        const QAccessible::Id other = QAccessible::uniqueId(list->child(f.roll->rowOf(7)));
        f.roll->setRecords(people(12).mid(3));
        QCOMPARE(f.roll->keyOf(f.view.currentRecord()), QStringLiteral("p5"));
        QCOMPARE(QAccessible::accessibleInterface(id), focused);
        QCOMPARE(list->focusChild(), focused);
        QCOMPARE(list->indexOfChild(focused), f.roll->rowOf(f.view.currentRecord()));
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Person 5, code p5"));
        QVERIFY(focused->state().focused);
        QVERIFY(!QAccessible::accessibleInterface(other)); // the others are made anew
        // Rows added above it: it follows its record.
        f.roll->setRecords(people(12));
        QCOMPARE(QAccessible::accessibleInterface(id), focused);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Person 5, code p5"));
        QSignalSpy opened(&f.view, &RollView::recordActivated);
        QTest::keyClick(&f.view, Qt::Key_Return);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(f.roll->keyOf(opened.first().first().toInt()), QStringLiteral("p5"));
        f.roll->setRecords(people(3));
        QCOMPARE(f.view.currentRecord(), -1);
        QVERIFY(!QAccessible::accessibleInterface(id));
    }

    // Without records the view shows the failure, the spinner or the empty
    // note below its header; records replace them.
    void states()
    {
        Fixture f({});
        auto *header = new QLabel(QStringLiteral("Roll header"));
        header->setFixedHeight(60);
        f.view.setHeader(header);
        const BrandTokens &b = BrandTokens::lightSet();
        auto *spinner = f.view.viewport()->findChild<Spinner *>();
        QVERIFY(spinner);

        f.view.setEmptyText(QStringLiteral("No staff yet."));
        QTRY_VERIFY(!f.view.stateRect().isEmpty());
        QVERIFY(f.view.stateRect().top() >= 60);
        QCOMPARE(f.pixel(f.view.stateRect().topLeft() + QPoint(6, 6)), b.sunken);

        f.view.setLoading(true);
        QVERIFY(spinner->isVisible());
        QVERIFY(f.view.stateRect().contains(spinner->geometry().center()));

        f.view.setErrorText(QStringLiteral("Could not load staff."));
        QVERIFY(!spinner->isVisible());
        QCOMPARE(f.pixel(f.view.stateRect().topLeft() + QPoint(6, 6)), b.accent);

        f.roll->setRecords(people(2));
        QVERIFY(f.view.stateRect().isEmpty());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(f.view.recordRect(0).top(), 60); // the rows start below the header
        QCOMPARE(f.pixel(f.view.recordRect(0).topLeft() + QPoint(6, 6)), b.surface);
    }

    // What stands in place of the rows is the roll's description (each
    // change is told; e2e_heard hears it over AT-SPI): nothing while a first
    // load runs or rows show, the empty note once loaded empty, the failure.
    void descriptionFollowsTheState()
    {
        Fixture f({});
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&f.view);
        const QString empty = QStringLiteral("No staff yet. Use + ADD to add one.");
        const QString failure = QStringLiteral("Could not load staff.");
        struct Step {
            std::function<void()> act;
            QString description;
        };
        // clang-format off
        const QList<Step> steps{
            {[&] { f.view.setLoading(true); }, {}},
            {[&] { f.view.setEmptyText(empty); }, {}}, // still loading
            {[&] { f.view.setLoading(false); }, empty},
            {[&] { f.view.setLoading(true); }, {}},
            {[&] { f.roll->setRecords(people(40)); }, {}},
            {[&] { f.view.setLoading(false); }, {}}, // rows show
            {[&] { f.roll->setRecords({}); }, empty},
            {[&] { f.view.setErrorText(failure); }, failure},
            {[&] { f.roll->setRecords(people(3)); }, {}},
        };
        // clang-format on
        for (qsizetype i = 0; i < steps.size(); ++i) {
            steps[i].act();
            QVERIFY2(list->text(QAccessible::Description) == steps[i].description,
                     qPrintable(QStringLiteral("step %1: \"%2\"").arg(i).arg(list->text(QAccessible::Description))));
        }
    }

    // The failure the view paints in place of the rows is an alert named by
    // its message, told when it shows and whole in view; records (or no
    // failure) take it away.
    void failureIsAnAlert()
    {
        Fixture f({});
        auto *header = new QLabel(QStringLiteral("Roll header"));
        header->setFixedHeight(60);
        f.view.setHeader(header);
        const QString text = QStringLiteral("Could not load staff.");
        f.view.setErrorText(text);
        QTRY_COMPARE(shownAlertFault(&f.view, text), QString());
        QVERIFY(toldAlerts().contains(text));

        f.roll->setRecords(people(2));
        QTRY_COMPARE(shownAlertFault(&f.view, text), QStringLiteral("no alert \"%1\" shows").arg(text));
        f.roll->setRecords({});
        f.view.setErrorText({});
        QVERIFY(f.view.stateRect().isEmpty());
        QTRY_VERIFY(shownAlertFault(&f.view, text).startsWith(QStringLiteral("no alert")));
    }

    // The header scrolls with the rows; a taller header moves them down.
    void headerScrolls()
    {
        Fixture f(people(40));
        auto *header = new QWidget;
        auto *l = new QVBoxLayout(header);
        auto *text = new QLabel(QStringLiteral("Header"));
        l->addWidget(text);
        f.view.setHeader(header);
        QTRY_COMPARE(f.view.recordRect(0).top(), f.view.headerHeight());
        f.view.verticalScrollBar()->setValue(50);
        QCOMPARE(header->y(), -50);
        f.view.verticalScrollBar()->setValue(0);
        text->setMinimumHeight(150);
        QTRY_COMPARE(f.view.recordRect(0).top(), f.view.headerHeight());
        QVERIFY(f.view.headerHeight() >= 150);
    }

    // A theme change repaints the rows from the new tokens; nothing is
    // rebuilt.
    void themeRepaints()
    {
        Fixture f(people(30));
        QSignalSpy resets(f.roll, &QAbstractItemModel::modelReset);
        const QPoint at = f.view.recordRect(1).topLeft() + QPoint(6, 6);
        QCOMPARE(f.pixel(at), BrandTokens::lightSet().surface);
        BrandContext::setCurrent(BrandTokens::darkSet());
        f.view.viewport()->update();
        QTRY_COMPARE(f.pixel(at), BrandTokens::darkSet().surface);
        QCOMPARE(resets.count(), 0);
    }

    // Kept row images paint what painting every row anew paints, after
    // each change a roll sees.
    // clang-format off
    void keptRowsMatch_data()
    {
        QTest::addColumn<QString>("action");
        for (const char *a : {"none", "scroll", "replace", "reload", "remove", "append", "select", "press", "hover",
                              "focus", "theme", "resize", "chevron"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }
    // clang-format on
    void keptRowsMatch()
    {
        QFETCH(QString, action);
        QImage before[2], after[2];
        for (bool keep : {true, false}) {
            BrandContext::setCurrent(BrandTokens::lightSet());
            Fixture f(people(12, 4), true, keep);
            f.view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&f.view));
            QTest::mouseMove(f.view.viewport(), QPoint(4, 4)); // over a section label: no hover
            before[keep] = f.shot();                           // kept images of the rows as they were
            f.act(action);
            QCoreApplication::processEvents();
            after[keep] = f.shot();
            if (action == QLatin1String("press"))
                QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, f.centre(1));
        }
        QCOMPARE(differing(before[true], before[false]), 0);
        QCOMPARE(differing(after[true], after[false]), 0);
        QVERIFY(action == QLatin1String("none") || differing(after[true], before[true]) > 0);
    }

    // A paint draws anew only the rows whose image is missing or stale.
    void keptRowsDrawOnce()
    {
        Fixture f(people(40), false, true);
        const auto paint = [&f] {
            f.view.viewport()->repaint();
            return f.view.lastPaint();
        };
        QVERIFY(paint().rows > 3);
        QCOMPARE(paint().drawn, 0);
        f.view.verticalScrollBar()->setValue(30);
        QVERIFY(paint().drawn <= 1);
        QTest::mouseMove(f.view.viewport(), f.centre(3));
        QTRY_COMPARE(f.view.hoveredRecord(), 3);
        QVERIFY(paint().drawn <= 2); // the row left and the row entered
        QCOMPARE(paint().drawn, 0);
        BrandContext::setCurrent(BrandTokens::darkSet());
        const RollView::PaintFigures themed = paint();
        QCOMPARE(themed.drawn, themed.rows);
    }

    // Rows scrolled under a pointer that stays put take the hover.
    void hoverFollowsScroll()
    {
        Fixture f(people(40));
        QTest::mouseMove(f.view.viewport(), f.centre(3));
        QTRY_COMPARE(f.view.hoveredRecord(), 3);
        f.view.verticalScrollBar()->setValue(f.view.recordRect(1).top() - f.view.recordRect(0).top());
        QCOMPARE(f.view.hoveredRecord(), 4);
        f.view.verticalScrollBar()->setValue(0);
        QCOMPARE(f.view.hoveredRecord(), 3);
    }

    // The kit's refresh works on a roll: a pull down from its top row
    // refreshes and opens nothing.
    void refreshPull()
    {
        Fixture f(people(30));
        int runs = 0;
        new Refresh(&f.view, [&runs]() -> QCoro::Task<> {
            ++runs;
            co_return;
        });
        QSignalSpy activated(&f.view, &RollView::recordActivated);
        QWidget *vp = f.view.viewport();
        const QPoint start = f.centre(0);
        const auto send = [vp](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), b, buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int y = 10; y <= 150; y += 10)
            send(QEvent::MouseMove, start + QPoint(0, y), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(0, 150), Qt::NoButton);
        QTRY_COMPARE(runs, 1);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(f.view.verticalScrollBar()->value(), 0);
    }

    // The wheel over the side margins (outside the viewport) scrolls the
    // rows as it does over them, both ways.
    // clang-format off
    void wheelOverMargins_data()
    {
        QTest::addColumn<int>("x");
        QTest::newRow("left margin") << 10;
        QTest::newRow("over the rows") << 180;
        QTest::newRow("right margin") << 330; // beside the scroll bar
    }
    // clang-format on
    void wheelOverMargins()
    {
        QFETCH(int, x);
        Fixture f(people(40));
        f.view.setViewportMargins(60, 0, 60, 0);
        QTRY_COMPARE(f.view.viewport()->geometry().left(), 60);
        // Sent where the window would send it: to the widget under the pointer.
        const QPoint at(x, 200);
        QWidget *under = f.view.childAt(at);
        QWidget *target = under ? under : &f.view;
        QCOMPARE(target == &f.view, x != 180);
        const auto wheel = [&f, at, target](int notches) {
            const QPoint local = target->mapFrom(&f.view, at);
            QWheelEvent e(QPointF(local), f.view.mapToGlobal(QPointF(at)), {}, {0, notches * 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &e);
            return e.isAccepted();
        };
        QCOMPARE(f.view.verticalScrollBar()->value(), 0);
        QVERIFY(wheel(-2));
        const int down = f.view.verticalScrollBar()->value();
        QVERIFY(down > 0);
        wheel(1);
        QVERIFY(f.view.verticalScrollBar()->value() < down);
    }

    // The rows keep their width and place whether or not the roll scrolls:
    // the scroll bar stands in the right margin.
    void barStandsInTheMargin()
    {
        Fixture f(people(2));
        f.view.setViewportMargins(24, 0, 24, 0);
        QTRY_COMPARE(f.view.verticalScrollBar()->maximum(), 0);
        flushPosted();
        const QRect still = f.view.viewport()->geometry();
        QCOMPARE(still, QRect(24, 0, 360 - 48, 420));
        f.roll->setRecords(people(40));
        QTRY_VERIFY(f.view.verticalScrollBar()->isVisible());
        flushPosted();
        QCOMPARE(f.view.viewport()->geometry(), still);
        QVERIFY(f.view.verticalScrollBar()->mapTo(&f.view, QPoint(0, 0)).x() > still.right());
        f.roll->setRecords(people(1));
        QTRY_VERIFY(!f.view.verticalScrollBar()->isVisible());
        flushPosted();
        QCOMPARE(f.view.viewport()->geometry(), still);
    }

    // A scroll column that keeps the bar's room keeps its column where it
    // is when its bar comes.
    void scrollColumnKeepsItsColumn()
    {
        QWidget host;
        const QMargins margins(20, 10, 20, 10);
        ScrollColumn page = makeScrollColumn(&host, 300, margins);
        keepBarRoom(page.scroll, page.scroll->widget()->layout(), margins);
        auto *filler = new QWidget;
        filler->setFixedHeight(100);
        page.layout->addWidget(filler);
        host.resize(400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        flushPosted();
        const QRect column = page.column->geometry();
        QCOMPARE(column.width(), 300);
        filler->setFixedHeight(900);
        QTRY_VERIFY(page.scroll->verticalScrollBar()->isVisible());
        QTRY_COMPARE(page.column->x(), column.x());
        QCOMPARE(page.column->width(), column.width());
    }

    // Replacing and removing records by key.
    void replaceAndRemove()
    {
        Fixture f(people(4));
        f.roll->setSelectable(true);
        f.roll->toggle(QStringLiteral("p2"));
        f.roll->toggle(QStringLiteral("p1"));
        f.roll->replace({QStringLiteral("p1"), QStringLiteral("Renamed"), {}});
        QCOMPARE(f.roll->record(1).name, QStringLiteral("Renamed"));
        QCOMPARE(f.roll->data(f.roll->index(1), Qt::AccessibleTextRole).toString(), QStringLiteral("Renamed, code p1"));
        f.roll->remove(QStringLiteral("p2"));
        QCOMPARE(f.roll->recordCount(), 3);
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p1"}));
        f.roll->toggle(QStringLiteral("p9")); // not in the roll
        QCOMPARE(f.roll->selectedKeys(), QStringList({"p1"}));
    }
};

QTEST_MAIN(TstRollView)
#include "tst_roll_view.moc"

// The screens whose rolls keep row images (logs, fees, library, a grade's
// students) paint after each change what painting every row anew paints:
// the changes a row's painter sees beyond its record (a chevron's turn, a
// card lying over the row, the tab shown) included.

#include "core/clock.h"
#include "state/library_query.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/admin/logs_page.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/fees/fee_card.h"
#include "ui/institute/fees/fees_page.h"
#include "ui/institute/grade/students_page.h"
#include "ui/library/library_page.h"
#include "ui/shell/app_shell.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/underline_tabs.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Converting to UTC first puts a Z at the end, so the text names the same moment in any time zone.
QByteArray at(const QDateTime &t) { return t.toUTC().toString(Qt::ISODate).toUtf8(); }

// The screens are opened at this time, and the log entries are dated from it.
const QDateTime kNow(QDate(2026, 3, 4), QTime(15, 0));

// One entry from the morning of kNow's day and one from the evening before. Only the first has
// details.
QByteArray logJson()
{
    const QByteArray today = at(QDateTime(kNow.date(), QTime(9, 5)));
    const QByteArray earlier = at(QDateTime(kNow.date().addDays(-1), QTime(18, 30)));
    return R"({"areas":{"trainers":2},"total":2,"actors":{"institute":1,"staff":1},"latest":")" + today +
           R"(","groups":{"trainers":[
  {"action":"added","summary":"Added Meera Iyer","at":")" +
           today + R"(","actor":{"name":"Oakvantry Public School","kind":"institute"},
   "target":{"kind":"staff","label":"Meera Iyer"},"details":{"role":"Teacher","subjects":["Maths","Physics"]}},
  {"action":"updated","summary":"Updated Ravi Kumar","at":")" +
           earlier + R"(","actor":{"name":"Meera Iyer","kind":"staff","staffId":"OAK-S-001"},
   "target":{"label":"Ravi Kumar"}}]}})";
}

// Three students, in the order of the records: s2 is record 1, the one Fees::act clicks. The
// summary agrees with the rows: net 24000 + 22500 = 46500, balance 18000 + 22500 = 40500.
const QByteArray kFees = R"({"rows":[
 {"_id":"s1","fullName":"Asha Verma","instituteId":"OAK-001","className":"Grade 10","section":"A",
  "academicYear":"2026-2027","status":"overdue","discount":0,"net":24000,"paid":6000,"balance":18000,
  "terms":[{"name":"Term 1","dueDate":"2026-06-15","amount":6000,"paid":true},{"name":"Term 2","amount":18000}]},
 {"_id":"s2","fullName":"Ravi Kumar","instituteId":"OAK-002","className":"Grade 10","section":"",
  "academicYear":"2026-2027","status":"pending","discount":1500,"net":22500,"paid":0,"balance":22500,
  "terms":[{"name":"Term 1","amount":6000},{"name":"Term 2","amount":4500,"concession":"Merit"}]},
 {"_id":"s3","fullName":"Meena Iyer","status":"paid","terms":[]}],
 "summary":{"students":3,"net":46500,"collected":6000,"balance":40500,"overdueAmount":6000,"paid":1,"pending":2,"overdue":1}})";

// The arguments are pasted in without escaping, so they must hold no quotes or backslashes.
QByteArray student(const char *id, const char *name, const char *roll, const char *section)
{
    return QByteArray(R"({"instituteId":")") + id + R"(","fullName":")" + name + R"(","rollNo":")" + roll +
           R"(","section":")" + section + R"(","status":"active"})";
}

// GradeStudents::act counts on these names and sections: section A holds two of the three
// students, and only "Bo Iyer" has an "i" in the name.
const QByteArray kGrade = R"({"year":"2026-27","grade":"Grade 2","total":3,"sections":[{"section":"A","count":2,
 "students":[)" + student("OAK-1", "Ann Rao", "1", "A") +
                          "," + student("OAK-2", "Bo Iyer", "2", "A") + R"(]},{"section":"B","count":1,"students":[)" +
                          student("OAK-3", "Cy Das", "1", "B") + "]}]}";

// Items numbered from `from`, as one page of a list that is always two pages and 14 items long: 12
// on the first and 2 on the second.
QByteArray templates(int from, int count, int page)
{
    QStringList items;
    for (int i = from; i < from + count; ++i)
        items << QStringLiteral(
                     R"({"_id":"t%1","title":"Bank %1","exam":"JEE Main","subjects":["Physics"],)"
                     R"("questionCount":120,"price":499,"ratingAverage":4.2,"ratingCount":8,"salesCount":%1})")
                     .arg(i);
    // Each arg() fills the lowest marker left, so the items go in before the page number. An item
    // with a percent sign and a digit in it would be taken for a marker.
    return QStringLiteral(R"({"templates":[%1],"pagination":{"page":%2,"pages":2,"total":14}})")
        .arg(items.join(QLatin1Char(',')))
        .arg(page)
        .toUtf8();
}

// One screen with a roll, opened against the scripted service.
struct Screen : FramedPage {
    // Set by shown(), so the helpers below work only once open() has returned true.
    RollView *view = nullptr;
    // The rows halfway through a two-step action.
    QImage middle;

    Screen() : FramedPage(kNow)
    {
        // A fixed size, so that images taken at different moments can be compared pixel by pixel.
        makeFrame();
        frame->resize(700, 900);
    }
    virtual ~Screen() = default;
    // Opens the screen; false when its rows never show.
    virtual bool open() = 0;
    // Does `action` as a person would and waits for the screen to settle.
    virtual bool act(const QString &action) = 0;

    void push(Page *page)
    {
        frame->setHome(new QWidget);
        frame->show();
        nav::show(frame->home(), page);
    }
    // Runs `find` anew at each try, since the page may build its list late, and stores what it
    // finds in `view`. Waiting for a record keeps an empty roll from passing as ready.
    bool shown(const std::function<RollView *()> &find)
    {
        return exposedUntil([&] { return (view = find()) && view->isVisible() && view->roll()->recordCount() > 0; });
    }
    RollDelegate *rows() const { return qobject_cast<RollDelegate *>(view->itemDelegate()); }
    // Takes the viewport with its child widgets, so a card lying over a row is in the picture too.
    QImage shot() const { return view->viewport()->grab().toImage(); }
    // The rows painted anew, every one of them.
    QImage fresh() const
    {
        // Row keeping is off for this one grab only. Left off, the later shots would paint afresh
        // too, and comparing them would prove nothing.
        rows()->setKeepsRows(false);
        QImage image = shot();
        rows()->setKeepsRows(true);
        return image;
    }
    // Clicks the middle of a record's row, or `dy` pixels below its top when `dy` is not negative.
    // Records and rows are counted apart, hence rowOf(), and the row is scrolled into view first
    // so that the click lands inside the viewport.
    void clickRecord(int record, int dy = -1)
    {
        view->scrollTo(view->roll()->index(view->roll()->rowOf(record)));
        const QRect r = view->recordRect(record);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          dy < 0 ? r.center() : QPoint(r.center().x(), r.top() + dy));
    }
};

struct Logs : Screen {
    // Turns null if the page is deleted, which the finder in open() checks at each try.
    QPointer<LogsPage> page;
    bool open() override
    {
        // The answer is in place before the page exists, so its first request already finds it.
        app.fake.on("GET", "/institute/logs").json(logJson());
        page = new LogsPage;
        push(page);
        return shown([this]() -> RollView * { return page ? page->list() : nullptr; });
    }
    // How far the first record's chevron has turned: 0.0 when closed, 1.0 when fully open.
    qreal turn() const { return page->list()->chevronTurn(page->list()->rows()->record(0)); }
    bool act(const QString &action) override
    {
        // A spot near the top stays on the row's head even if opening makes the row taller; the
        // centre would move.
        clickRecord(0, 12);
        if (action == QLatin1String("open"))
            return waitUntil([&] { return turn() == 1.0; });
        // Waits for the turn to end, so the second click does not fall in the middle of the
        // animation.
        if (!waitUntil([&] { return turn() == 1.0; }))
            return false;
        // Closing brings back the look of the start, so the open state is kept as the picture the
        // end must differ from.
        middle = shot();
        clickRecord(0, 12);
        return waitUntil([&] { return turn() == 0.0; });
    }
};

struct Fees : Screen {
    QPointer<FeesPage> page;
    bool open() override
    {
        app.fake.on("GET", "/students/filters")
            .json(R"({"classes":["Grade 10"],"years":["2026-2027"],"sections":["A"],"total":3,"active":3})");
        app.fake.on("GET", "/students/fees").json(kFees);
        page = new FeesPage;
        push(page);
        return shown([this]() -> RollView * { return page ? page->list() : nullptr; });
    }
    bool act(const QString &action) override
    {
        // Record 1 is the student s2, whose card is then looked up by id.
        clickRecord(1);
        FeeCard *card = nullptr;
        if (!waitUntil([&] { return (card = page->openCard("s2")) && card->isVisible(); }))
            return false;
        if (action == QLatin1String("open card"))
            return true;
        middle = shot();
        // The open card lies over its row, so the click that closes it goes to the card's header
        // and not to the list.
        QTest::mouseClick(card->header(), Qt::LeftButton);
        return waitUntil([&] { return !page->openCard("s2"); });
    }
};

struct GradeStudents : Screen {
    QPointer<StudentsPage> page;
    bool open() override
    {
        app.fake.on("GET", "/batches/grade").json(kGrade);
        app.fake.on("GET", "/batches").json(R"({"years":[]})");
        page = new StudentsPage(QStringLiteral("2026-27"), QStringLiteral("Grade 2"));
        push(page);
        return shown([this] { return page ? page->findChild<RollView *>() : nullptr; });
    }
    bool act(const QString &action) override
    {
        // One letter narrows three students to one, so the wait ends only when the filter has
        // taken effect.
        if (action == QLatin1String("search")) {
            auto *search = page->findChild<QLineEdit *>("StudentSearch");
            search->setFocus();
            QTest::keyClicks(search, "i");
            return waitUntil([&] { return page->shownStudents().size() == 1; });
        }
        // The tab of section A: the same first rows without their section.
        for (auto *strip : page->findChildren<UnderlineTabs *>())
            for (Chip *tab : strip->tabs())
                if (tab->text() == QLatin1String("Section A")) {
                    // Section A leaves Ann Rao and Bo Iyer, two of the three.
                    QTest::mouseClick(tab, Qt::LeftButton);
                    return waitUntil([&] { return page->shownStudents().size() == 2; });
                }
        // No such tab was found; the test then fails at its check of act() instead of comparing an
        // unchanged screen.
        return false;
    }
};

struct Library : Screen {
    AppShell *shell = nullptr;
    LibraryPage *page = nullptr;
    bool open() override
    {
        app.fake.on("GET", "/templates/filters").json(R"({"exams":["JEE Main"]})");
        app.fake.on("GET", "/templates").json(templates(1, 12, 1));
        shell = new AppShell;
        frame->setHome(shell);
        frame->show();
        // This screen is reached as a user would, through the shell's own button, and not pushed
        // over the home widget.
        QAbstractButton *entry = findButton(shell, QStringLiteral("LIBRARY"));
        if (!entry)
            return false;
        QTest::mouseClick(entry, Qt::LeftButton);
        // The shell may still show another page, which the cast turns into null. The list counts
        // only when its query has stopped loading.
        return shown([this]() -> RollView * {
            page = qobject_cast<LibraryPage *>(shell->page());
            return page && !page->query().loading() ? page->view() : nullptr;
        });
    }
    bool act(const QString &) override
    {
        // The second page replaces the first as the answer before anything is scrolled or clicked,
        // so whichever of these asks for more gets items 13 and 14.
        app.fake.on("GET", "/templates").json(templates(13, 2, 2));
        view->scrollToBottom();
        // The row after the last record is the one that loads more. Posted events are flushed
        // before its rectangle is read, so that the click goes where the row lies after the
        // scroll.
        const int loadMore = view->roll()->rowCount() - 1;
        flushPosted();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->roll()->index(loadMore)).center());
        // 12 records from the first page and 2 from the second.
        if (!waitUntil([&] { return view->roll()->recordCount() == 14; }))
            return false;
        // The new records are at the end, so the view goes there for the picture that follows.
        view->scrollToBottom();
        return true;
    }
};

// Any name other than the first three gives the library.
std::unique_ptr<Screen> screenOf(const QString &name)
{
    if (name == QLatin1String("logs"))
        return std::make_unique<Logs>();
    if (name == QLatin1String("fees"))
        return std::make_unique<Fees>();
    if (name == QLatin1String("grade students"))
        return std::make_unique<GradeStudents>();
    return std::make_unique<Library>();
}

} // namespace

class TstRollPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void keptRowsMatch_data()
    {
        // The action names are read by each screen's act(). Logs and Fees compare only the opening
        // one and take any other as open and then close; the library has a single action and
        // ignores the name.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("action");
        QTest::newRow("logs: a row opens") << "logs" << "open";
        QTest::newRow("logs: and closes") << "logs" << "close";
        QTest::newRow("fees: a card opens") << "fees" << "open card";
        QTest::newRow("fees: and closes") << "fees" << "close card";
        QTest::newRow("grade: a section's tab") << "grade students" << "tab";
        QTest::newRow("grade: search") << "grade students" << "search";
        QTest::newRow("library: load more") << "library" << "load more";
    }
    // clang-format on
    void keptRowsMatch()
    {
        QFETCH(QString, screen);
        QFETCH(QString, action);
        std::unique_ptr<Screen> s = screenOf(screen);
        QVERIFY(s->open());
        // Without kept rows, both pictures would be painted afresh and would match whatever the
        // cache did.
        QVERIFY(s->rows()->keepsRows());
        const QImage before = s->shot(); // kept images of the rows as they were
        // The kept and the fresh picture must agree before the action too, so that a later
        // difference can be put down to the action.
        QCOMPARE(differing(before, s->fresh()), 0);
        QVERIFY(s->act(action));
        // Lets updates still in the event queue reach the view before the picture is taken.
        flushPosted();
        const QImage after = s->shot();
        QCOMPARE(differing(after, s->fresh()), 0);
        // The action must have changed something visible, or the match above would say nothing
        // about stale rows. An action in two steps is measured against its halfway picture, since
        // its end may look like its start.
        QVERIFY(differing(after, s->middle.isNull() ? before : s->middle) > 0);
    }
};

// The screens are real widgets, so this test needs the full application object, unlike the tests
// that run without a GUI.
QTEST_MAIN(TstRollPages)
#include "tst_roll_pages.moc"

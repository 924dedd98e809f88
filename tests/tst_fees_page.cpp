// The fees screen against the scripted service: the header and its year
// chips, the filters, failures, latest-wins loads and the search delay, the
// fee card's terms and totals, marking a term paid, ad-hoc payments and
// their amounts, concurrent actions on one card, and screenshots.

#include "core/clock.h"
#include "core/json.h"
#include "core/unsure_writes.h"
#include "support/alert_checks.h"
#include "support/bar_room.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/fees/fee_card.h"
#include "ui/institute/fees/fees_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

const QByteArray kFilters =
    R"({"classes":["Grade 9","Grade 10"],"years":["2025-2026","2026-2027"],"sections":["A"],"total":3,"active":3})";

// Asha: one paid term, one overdue, one not open yet, one without dates.
// Ravi: a "Merit" concession; Meena: "merit", fully paid, no year.
QByteArray feesReply(qint64 ashaBalance = 18000, bool term4Paid = false)
{
    return QStringLiteral(R"({"rows":[
 {"_id":"s1","fullName":"Asha Verma","instituteId":"OAK-001","className":"Grade 10","section":"A",
  "academicYear":"2026-2027","status":"overdue","discount":0,"net":24000,"paid":%1,"balance":%2,
  "terms":[{"name":"Term 1","startDate":"2026-06-01","dueDate":"2026-06-15","amount":6000,"paid":true,"remarks":"Includes admission kit"},
           {"name":"Term 4","amount":6000,"paid":%3},
           {"name":"Term 3","startDate":"2026-12-01","dueDate":"2026-12-15","amount":6000},
           {"name":"Term 2","startDate":"2026-09-01","dueDate":"2026-09-15","amount":6000}],
  "payments":[{"date":"2026-06-10T10:00:00Z","mode":"UPI","termName":"Term 1","amount":6000}]},
 {"_id":"s2","fullName":"Ravi Kumar","instituteId":"OAK-002","className":"Grade 10","section":"",
  "academicYear":"2026-2027","status":"pending","discount":1500,"net":22500,"paid":0,"balance":22500,
  "terms":[{"name":"Term 1","amount":6000},{"name":"Term 2","amount":4500,"concession":"Merit"}]},
 {"_id":"s3","fullName":"Meena Iyer","instituteId":"","className":"","section":"",
  "academicYear":"","status":"paid","discount":500,"net":0,"paid":0,"balance":0,
  "terms":[{"name":"Term 1","amount":0,"paid":true,"concession":"merit"}]}],
 "summary":{"students":3,"net":46500,"collected":6000,"balance":40500,"overdueAmount":6000,"paid":1,"pending":2,"overdue":1}})")
        .arg(24000 - ashaBalance)
        .arg(ashaBalance)
        .arg(term4Paid ? "true" : "false")
        .toUtf8();
}

QByteArray oneRow(const QString &name)
{
    return QStringLiteral(
               R"({"rows":[{"_id":"x","fullName":"%1","status":"pending","terms":[]}],"summary":{"students":1}})")
        .arg(name)
        .toUtf8();
}

// The screen pushed over a home page, at a fixed present moment.
struct Screen : FramedPage {
    QPointer<FeesPage> page;

    explicit Screen(const QByteArray &fees = feesReply(), const QByteArray &filters = kFilters,
                    QSize size = {900, 1600}, int feesStatus = 200)
        : FramedPage(QDateTime(QDate(2026, 10, 1), QTime(12, 0)))
    {
        app.fake.on("GET", "/students/filters").json(filters);
        app.fake.on("GET", "/students/fees").json(feesStatus, fees);
        showFrame(size);
    }
    void start()
    {
        page = new FeesPage;
        nav::show(frame->home(), page);
    }
    // Started, and showing rows.
    bool ready()
    {
        start();
        return exposedUntil([&] { return page && page->list()->roll()->recordCount() > 0; });
    }
    int loads() const { return app.fake.count("GET", "/students/fees"); }
    QList<QPair<QString, QString>> lastQuery() const { return app.fake.last("GET", "/students/fees")->queryItems(); }
    RollView *list() const { return page->list(); }
    QString count() const { return page->findChild<SectionLabel *>("FeesCount")->text(); }

    // The names of the rows shown, in order.
    QStringList names() const
    {
        QStringList out;
        RollModel *m = list()->roll();
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->kindAt(row) == RollModel::Kind::record)
                out << m->index(row).data(Qt::AccessibleTextRole).toString().section(QLatin1Char(','), 0, 0);
        return out;
    }
    // Clicks the row of `name` as a person would, and waits for its card.
    FeeCard *open(const QString &name, const QString &id)
    {
        const int record = int(names().indexOf(name));
        if (record < 0)
            return nullptr;
        list()->scrollTo(list()->roll()->index(list()->roll()->rowOf(record)));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->recordRect(record).center());
        FeeCard *card = nullptr;
        waitUntil([&] { return (card = page->openCard(id)) && card->isVisible(); }, 10000);
        return card;
    }
    // Presses `button` until its question shows, then answers with `choice`.
    // The card takes a new press only once it has heard the last answer,
    // which comes a turn after the dialog closes.
    bool answer(const std::function<QAbstractButton *()> &button, const QString &choice)
    {
        const bool asked = waitUntil([&] {
            if (!overlay() && button())
                QTest::mouseClick(button(), Qt::LeftButton);
            return overlay() && inPlace(overlay(), choice);
        });
        if (asked)
            QTest::mouseClick(inPlace(overlay(), choice), Qt::LeftButton);
        return asked;
    }
    void pick(const QString &pill, const QString &option) const { QVERIFY(FramedPage::pick(page, pill, option)); }
    QAbstractButton *chip(const QString &label) const
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>("YearChip"))
            if (b->text() == label)
                return b;
        return nullptr;
    }
};

QList<QWidget *> termRows(const QWidget *card)
{
    QList<QWidget *> out;
    for (QWidget *w : card->findChildren<QWidget *>("TermRow"))
        if (w->isVisibleTo(card))
            out << w;
    return out;
}

QWidget *termRow(const QWidget *card, const QString &name)
{
    for (QWidget *w : termRows(card))
        if (w->accessibleName() == name)
            return w;
    return nullptr;
}

Button *markPaid(const QWidget *card, const QString &term)
{
    QWidget *row = termRow(card, term);
    return row ? static_cast<Button *>(findButton(row, "MARK PAID")) : nullptr;
}

Button *adhoc(const QWidget *card) { return static_cast<Button *>(findButton(card, "RECORD AD-HOC PAYMENT")); }

QString tileText(const QWidget *in, const char *name) { return in->findChild<QWidget *>(name)->accessibleName(); }

void shoot(QWidget *w, const QString &name) { QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/fees/") + name)); }

} // namespace

class TstFeesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows' column keeps its place and width whether or not the list's
    // scroll bar shows: at most 760 wide in a wide window, narrowed by the
    // window in a narrow one.
    // clang-format off
    void columnStaysWhenTheBarComes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        QTest::newRow("wide") << 1280 << 760;
        QTest::newRow("narrow") << 520 << 0;
    }
    // clang-format on
    void columnStaysWhenTheBarComes()
    {
        QFETCH(int, width);
        QFETCH(int, column);
        Screen s;
        QVERIFY(s.ready());
        const AcrossTheBar at = acrossTheBar(s.frame.get(), s.list()->viewport(), s.list()->verticalScrollBar(), width);
        QVERIFY(at.came());
        QCOMPARE(at.with.left(), at.without.left());
        QCOMPARE(at.with.width(), at.without.width());
        if (column)
            QCOMPARE(at.with.width(), column);
    }

    // clang-format off
    void yearLabels_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("31 May") << QDate(2027, 5, 31) << QStringList()
                                << QStringList{"", "2027-2028", "2026-2027", "2025-2026", "2024-2025", "2023-2024", "2022-2023"};
        QTest::newRow("1 June") << QDate(2027, 6, 1) << QStringList()
                                << QStringList{"", "2028-2029", "2027-2028", "2026-2027", "2025-2026", "2024-2025", "2023-2024"};
        QTest::newRow("service years") << QDate(2027, 6, 1) << QStringList{"2024-25", "2026-2027", "", "2030-31"}
                                       << QStringList{"", "2030-31", "2028-2029", "2027-2028", "2026-2027", "2025-2026",
                                                      "2024-25", "2024-2025", "2023-2024"};
    }
    // clang-format on
    void yearLabels()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, given);
        QFETCH(QStringList, labels);
        QCOMPARE(feeYearLabels(given, today), labels);
    }

    // The start: filters, then the first service year's view; the header's
    // chips, summary and count, and the rows in the service's order.
    void startAndHeader()
    {
        Screen s;
        QVERIFY(s.ready());
        QCOMPARE(s.app.fake.requests().first().path, QByteArray("/students/filters"));
        QCOMPARE(s.lastQuery(), (QList<QPair<QString, QString>>{{"academicYear", "2025-2026"}}));
        QVERIFY(showsText(s.page, "Fees"));
        QVERIFY(showsText(s.page, "Draft fee structure"));
        QStringList chips;
        for (QAbstractButton *b : s.page->findChildren<QAbstractButton *>("YearChip"))
            chips << b->text();
        QCOMPARE(chips, (QStringList{"ALL YEARS", "2027-2028", "2026-2027", "2025-2026", "2024-2025", "2023-2024",
                                     "2022-2023"}));
        QVERIFY(QAccessible::queryAccessibleInterface(s.chip("2025-2026"))->state().checked);
        QCOMPARE(tileText(s.page, "SummaryStudents"), "3 STUDENTS");
        QCOMPARE(tileText(s.page, "SummaryNet"), money(46500) + " TOTAL FEE (NET)");
        QCOMPARE(tileText(s.page, "SummaryCollected"), money(6000) + " 1 FULLY PAID");
        QCOMPARE(tileText(s.page, "SummaryBalance"), money(40500) + " 2 PENDING");
        QCOMPARE(findByName(s.page, "OVERDUE " + money(6000) + " \u00b7 1 student")->objectName(), "OverdueStrip");
        QCOMPARE(s.count(), "3 STUDENTS");
        QCOMPARE(s.names(), (QStringList{"Asha Verma", "Ravi Kumar", "Meena Iyer"}));
        QVERIFY(s.list()
                    ->roll()
                    ->index(s.list()->roll()->rowOf(1))
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .contains("Merit, Grade 10 \u00b7 OAK-002"));

        // A chip reloads with its year, the selected one too; ALL YEARS
        // sends none.
        QTest::mouseClick(s.chip("2025-2026"), Qt::LeftButton);
        QTRY_COMPARE(s.loads(), 2);
        QTest::mouseClick(s.chip("ALL YEARS"), Qt::LeftButton);
        QTRY_COMPARE(s.loads(), 3);
        QCOMPARE(s.lastQuery(), (QList<QPair<QString, QString>>{}));
        QVERIFY(QAccessible::queryAccessibleInterface(s.chip("ALL YEARS"))->state().checked);
    }

    // Tab from Back goes through the header (a year chip, the search, the
    // filters) before it reaches the list.
    void tabReachesTheHeaderFirst()
    {
        Screen s;
        QVERIFY(s.ready());
        QVERIFY(s.activate());
        QWidget *back = s.page->titleBar()->backButton();
        back->setFocus(Qt::TabFocusReason);
        QList<QWidget *> reached;
        while (reached.size() < 40 && QApplication::focusWidget() != s.list()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QCOMPARE(reached.last(), static_cast<QWidget *>(s.list()));
        QVERIFY(!reached.contains(back));
        QVERIFY(reached.contains(s.chip("2025-2026")));
        auto *search = s.page->findChild<QWidget *>("FeeSearch");
        QVERIFY(std::any_of(reached.cbegin(), reached.cend(),
                            [&](QWidget *w) { return w == search || search->isAncestorOf(w); }));
        QVERIFY(reached.contains(findButton(s.page, "CONCESSION")));
    }

    // A card opened with Return on a row below the fold shows whole, its
    // header and its buttons in view.
    void openedByReturnInView()
    {
        Screen s(feesReply(), kFilters, {900, 560});
        QVERIFY(s.ready());
        QVERIFY(s.activate());
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        s.list()->setFocus(Qt::TabFocusReason);
        s.list()->setCurrentRecord(int(s.names().indexOf("Meena Iyer")));
        QTest::keyClick(s.list(), Qt::Key_Return);
        FeeCard *card = nullptr;
        QVERIFY(waitUntil([&] { return (card = s.page->openCard("s3")) && card->isVisible(); }));
        QTRY_VERIFY(inView(card->header()) && inView(adhoc(card)));
        QCOMPARE(QApplication::focusWidget(), card->header());
    }

    // Status and concession only redraw; the class reloads, "Any" without
    // a class. The summary stays the service's.
    void filters()
    {
        Screen s;
        QVERIFY(s.ready());
        s.pick("STATUS", "Paid");
        QTRY_COMPARE(s.names(), QStringList{"Meena Iyer"});
        QCOMPARE(s.count(), "1 STUDENT");
        s.pick("PAID", "Any");
        QTRY_COMPARE(s.names().size(), 3);
        // Exact text: "merit" is not "Merit".
        s.pick("CONCESSION", "Merit");
        QTRY_COMPARE(s.names(), QStringList{"Meena Iyer"});
        s.pick("STATUS", "Overdue");
        QTRY_COMPARE(s.count(), "0 STUDENTS");
        QCOMPARE(s.list()->emptyText(), "No students match. Widen the filters or pick another year.");
        QCOMPARE(tileText(s.page, "SummaryStudents"), "3 STUDENTS");
        QCOMPARE(s.loads(), 1);

        s.pick("CLASS", "Grade 9");
        QTRY_COMPARE(s.loads(), 2);
        QCOMPARE(s.lastQuery(),
                 (QList<QPair<QString, QString>>{{"className", "Grade 9"}, {"academicYear", "2025-2026"}}));
        s.pick("GRADE 9", "Grade 9");
        QTRY_COMPARE(s.loads(), 3);
        s.pick("GRADE 9", "Any");
        QTRY_COMPARE(s.loads(), 4);
        QCOMPARE(s.lastQuery(), (QList<QPair<QString, QString>>{{"academicYear", "2025-2026"}}));
    }

    // Without filter lists: the generated chips, all years asked for.
    void filtersFailQuietly()
    {
        Screen s(feesReply(), "[]");
        QVERIFY(s.ready());
        QCOMPARE(s.lastQuery(), (QList<QPair<QString, QString>>{}));
        QCOMPARE(s.page->findChildren<QAbstractButton *>("YearChip").size(), 7);
        QVERIFY(!showsText(s.page, "Could not load fees."));
    }

    // A first failure is the whole screen; a later one stands above the
    // previous view until a load succeeds.
    // clang-format off
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"Fees are not enabled."})") << "Fees are not enabled.";
        QTest::newRow("server") << 502 << QByteArray("{}") << "Could not load fees.";
        QTest::newRow("unreadable") << 200 << QByteArray(R"({"rows":{}})") << "Could not load fees.";
    }
    // clang-format on
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        {
            Screen first(body, kFilters, {900, 1600}, status);
            first.start();
            QVERIFY(waitUntil([&] { return showsText(first.page, message); }));
            QVERIFY(first.page->findChild<QWidget *>("FeesFailure")->isVisible());
            QVERIFY(!first.page->list()->isVisible());
        }
        Screen s;
        QVERIFY(s.ready());
        s.app.fake.on("GET", "/students/fees").json(status, body);
        QVERIFY(s.page->refresh()->trigger());
        QTRY_VERIFY(s.page->findChild<Callout *>("FeesError")->isVisible());
        QCOMPARE(s.page->findChild<Callout *>("FeesError")->text(), message);
        QCOMPARE(s.names().size(), 3);
        s.app.fake.on("GET", "/students/fees").json(feesReply());
        QTest::mouseClick(s.chip("2026-2027"), Qt::LeftButton);
        QTRY_VERIFY(!s.page->findChild<Callout *>("FeesError")->isVisible());
    }

    // Only the newest load is shown, whichever answers last; the search
    // waits for 300 ms of quiet and sends once, or not at all when the
    // screen closes first.
    void latestWins()
    {
        Screen s;
        QVERIFY(s.ready());
        // A superseded load is hung up; its answer, sent all the same, is
        // never shown.
        const auto supersededLoad = [&s](const QString &shown, qsizetype hungUp) {
            QTRY_COMPARE(s.names(), QStringList{shown});
            QTRY_COMPARE(s.app.fake.hangUps().size(), hungUp);
            s.app.fake.release();
            QVERIFY(s.app.fake.waitUntilIdle());
            flushPosted();
            QCOMPARE(s.names(), QStringList{shown});
        };
        const qsizetype hungUp = s.app.fake.hangUps().size();
        s.app.fake.on("GET", "/students/fees").json(oneRow("Old Year")).held();
        s.app.fake.on("GET", "/students/fees").json(oneRow("New Year"));
        QTest::mouseClick(s.chip("2024-2025"), Qt::LeftButton);
        QTRY_COMPARE(s.loads(), 2);
        QTest::mouseClick(s.chip("2023-2024"), Qt::LeftButton);
        supersededLoad("New Year", hungUp + 1);
        QVERIFY(QAccessible::queryAccessibleInterface(s.chip("2023-2024"))->state().checked);

        // A search superseding a slow year load.
        s.app.fake.on("GET", "/students/fees").json(oneRow("Slow")).held();
        s.app.fake.on("GET", "/students/fees").json(oneRow("Searched"));
        QTest::mouseClick(s.chip("2022-2023"), Qt::LeftButton);
        QTRY_COMPARE(s.loads(), 4);
        auto *search = s.page->findChild<Input *>("FeeSearch");
        QTest::keyClicks(search, " ash");
        QTRY_COMPARE(s.names(), QStringList{"Searched"});
        QCOMPARE(s.loads(), 5);
        QCOMPARE(s.lastQuery(), (QList<QPair<QString, QString>>{{"academicYear", "2022-2023"}, {"q", "ash"}}));
        supersededLoad("Searched", hungUp + 2);

        QTest::keyClicks(search, "a");
        delete s.page;
        quietFor(500);
        QCOMPARE(s.loads(), 5);
    }

    // The open card: totals, the terms latest due first with their state
    // at the fixed moment, the paid line, remarks and what can be paid.
    void cardContent()
    {
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        QCOMPARE(tileText(card, "FeeNet"), money(24000) + " TOTAL (NET)");
        QCOMPARE(tileText(card, "FeePaid"), money(6000) + " PAID");
        QCOMPARE(tileText(card, "FeeBalance"), money(18000) + " BALANCE");
        QVERIFY(showsText(card, "TERM FEES \u00b7 2026-2027"));
        QStringList order, tags;
        for (QWidget *t : termRows(card)) {
            order << t->accessibleName();
            tags << t->findChild<Tag *>("TermStatus")->text();
        }
        QCOMPARE(order, (QStringList{"Term 3", "Term 2", "Term 1", "Term 4"}));
        QCOMPARE(tags, (QStringList{"UPCOMING", "OVERDUE", "PAID", "PENDING"}));
        QVERIFY(showsText(termRow(card, "Term 3"), "Opens 2026-12-01"));
        QVERIFY(!markPaid(card, "Term 3"));
        QVERIFY(showsText(termRow(card, "Term 2"), "Starts 2026-09-01 \u00b7 due 2026-09-15"));
        QVERIFY(markPaid(card, "Term 2"));
        QVERIFY(showsText(termRow(card, "Term 1"), "Paid 2026-06-10 \u00b7 UPI"));
        QVERIFY(showsText(termRow(card, "Term 1"), "Includes admission kit"));
        QVERIFY(!markPaid(card, "Term 1"));
        QVERIFY(markPaid(card, "Term 4"));

        // Net 0 and a discount; no year; a paid term without its payment.
        FeeCard *meena = s.open("Meena Iyer", "s3");
        QVERIFY(meena);
        QCOMPARE(tileText(meena, "FeeNet"), "\u2014 NET AFTER \u2212" + money(500));
        QVERIFY(showsText(meena, "TERM FEES \u00b7 this year"));
        QVERIFY(!showsText(meena, "Paid "));
        QVERIFY(!markPaid(meena, "Term 1"));

        // The header closes the card again; the other stays open.
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QTRY_VERIFY(!s.page->openCard("s1"));
        QVERIFY(s.page->openCard("s3"));
        QCOMPARE(s.loads(), 1);
    }

    // Clicks inside an open card stay in it: its tiles, a term, the terms'
    // label and the room beside the button leave it open and the list where
    // it was; only its summary line closes it.
    void clicksStayInTheOpenCard()
    {
        QByteArray rows = R"({"rows":[)";
        for (int i = 1; i <= 30; ++i)
            rows += QStringLiteral(R"(%1{"_id":"r%2","fullName":"Student %2","status":"pending","net":6000,)"
                                   R"("balance":6000,"terms":[{"name":"Term 1","amount":6000}]})")
                        .arg(i > 1 ? "," : "")
                        .arg(i)
                        .toUtf8();
        rows += R"(],"summary":{"students":30}})";
        Screen s(rows, kFilters, {900, 700});
        QVERIFY(s.ready());
        FeeCard *card = s.open("Student 12", "r12");
        QVERIFY(card);
        QVERIFY(settle(s.frame.get()));
        QScrollBar *bar = s.list()->verticalScrollBar();
        // The whole card in view, as a user would scroll to it, then the list at rest.
        QWidget *viewport = s.list()->viewport();
        const int bottom = card->mapTo(viewport, QPoint(0, card->height())).y();
        if (bottom > viewport->height())
            bar->setValue(bar->value() + bottom - viewport->height() + 8);
        int scrolled = -1;
        QVERIFY(waitUntil([&] {
            const int before = bar->value();
            quietFor(100);
            scrolled = bar->value();
            return scrolled == before;
        }));
        QVERIFY(scrolled > 0);
        QWindow *window = s.frame->windowHandle();
        const auto clickAt = [&](QWidget *w, QPoint at) {
            QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(s.frame.get(), at));
            flushPosted();
        };
        QWidget *term = termRow(card, "Term 1");
        QVERIFY(term);
        Button *pay = adhoc(card);
        const QList<std::pair<QWidget *, QPoint>> spots = {
            {card->findChild<QWidget *>("FeeNet"), card->findChild<QWidget *>("FeeNet")->rect().center()},
            {card->findChild<QWidget *>("FeeBalance"), QPoint(4, 4)},
            {term, QPoint(6, term->height() / 2)},
            {card->findChild<QWidget *>("TermsLabel"), QPoint(2, 2)},
            {card, pay->mapTo(card, QPoint(pay->width() / 2, pay->height() + 5))},
        };
        for (const auto &[w, at] : spots) {
            clickAt(w, at);
            quietFor(50);
            QVERIFY2(s.page->openCard("r12"), qPrintable(w->objectName()));
            QVERIFY2(bar->value() == scrolled,
                     qPrintable(w->objectName() + QStringLiteral(": %1, was %2").arg(bar->value()).arg(scrolled)));
        }
        QVERIFY(!s.overlay());
        clickAt(card->header(), card->header()->rect().center());
        QTRY_VERIFY(!s.page->openCard("r12"));
        QCOMPARE(s.loads(), 1);
    }

    // MARK PAID asks first; CANCEL sends nothing. The year sent is the
    // screen's, or the row's own on ALL YEARS; the card stays open and
    // shows the reloaded account.
    void markPaidTerm()
    {
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        QTest::mouseClick(markPaid(card, "Term 4"), Qt::LeftButton);
        QVERIFY(showsText(s.overlay(), "Mark Term 4 paid?"));
        QVERIFY(showsText(s.overlay(),
                          "Record " + money(6000) + " as received for Asha Verma. This adds a payment entry."));
        QTest::mouseClick(inPlace(s.overlay(), "CANCEL"), Qt::LeftButton);
        QTRY_VERIFY(!s.overlay());
        quietFor(200);
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 0);
        QVERIFY(markPaid(card, "Term 4")->isAvailable());

        s.app.fake.on("POST", "/students/s1/fees/pay-term").json(R"({"fee":{"_id":"s1"}})");
        s.app.fake.on("GET", "/students/fees").json(feesReply(12000, true));
        QVERIFY(s.answer([&] { return markPaid(card, "Term 4"); }, "MARK PAID"));
        QTRY_COMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 1);
        QCOMPARE(s.app.fake.last("POST", "/students/s1/fees/pay-term")->body,
                 QByteArray(R"({"termName":"Term 4","academicYear":"2025-2026"})"));
        QTRY_COMPARE(tileText(card, "FeeBalance"), money(12000) + " BALANCE");
        QCOMPARE(s.loads(), 2);
        QCOMPARE(s.page->openCard("s1"), card);
        QVERIFY(!markPaid(card, "Term 4"));

        // The card is rebuilt when the reload lands: its old button is gone.
        const QPointer<Button> before = markPaid(card, "Term 2");
        QVERIFY(before);
        QTest::mouseClick(s.chip("ALL YEARS"), Qt::LeftButton);
        QTRY_COMPARE(s.loads(), 3);
        QTRY_VERIFY(!before);
        QVERIFY(markPaid(card, "Term 2"));
        QVERIFY(s.answer([&] { return markPaid(card, "Term 2"); }, "MARK PAID"));
        QTRY_COMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 2);
        QCOMPARE(s.app.fake.last("POST", "/students/s1/fees/pay-term")->body,
                 QByteArray(R"({"termName":"Term 2","academicYear":"2026-2027"})"));
    }

    // A term marked paid by keyboard: its MARK PAID goes with the reloaded
    // account, and the card's header takes the focus with the keyboard's
    // reason (its ring), the list where it was.
    void markPaidByKeysKeepsPlace()
    {
        Screen s(feesReply(), kFilters, {900, 700});
        QVERIFY(s.ready());
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        // Opened by Enter on its row (a click would scroll the list a moment later).
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        s.list()->setFocus(Qt::TabFocusReason);
        s.list()->setCurrentRecord(int(s.names().indexOf("Asha Verma")));
        QTest::keyClick(s.list(), Qt::Key_Return);
        FeeCard *card = nullptr;
        QVERIFY(waitUntil([&] { return (card = s.page->openCard("s1")) && card->isVisible(); }));
        s.app.fake.on("POST", "/students/s1/fees/pay-term").json(R"({"fee":{"_id":"s1"}})");
        s.app.fake.on("GET", "/students/fees").json(feesReply(12000, true)).delay(100);
        QPointer<Button> button = markPaid(card, "Term 4");
        QVERIFY(button);
        QVERIFY(settle(s.frame.get()));
        const int value = s.list()->verticalScrollBar()->value();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return s.overlay() && inPlace(s.overlay(), "MARK PAID"); }));
        QTest::keyClick(inPlace(s.overlay(), "MARK PAID"), Qt::Key_Space);
        QVERIFY(waitUntil([&] { return s.loads() == 2 && !markPaid(card, "Term 4") && !card->isBusy(); }));
        QVERIFY(settle(s.frame.get()));
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 1);
        QCOMPARE(QApplication::focusWidget(), card->header());
        QCOMPARE(focusReasonOf(card->header()), Qt::TabFocusReason);
        QCOMPARE(s.list()->verticalScrollBar()->value(), value);
    }

    // What follows a payment's answer, in a short window where the card's
    // lower part lies below the list's viewport: a reply without a readable
    // account is a success; a refusal shows its message and keeps the row;
    // a failure after sending shows the fixed text and still reloads, and
    // gives way to what the account loaded again shows. A message is brought
    // into view and told as an alert.
    // clang-format off
    void paymentOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("loads");
        QTest::newRow("2xx without fee") << 200 << QByteArray("{}") << QString() << 2;
        QTest::newRow("2xx not json") << 201 << QByteArray("ok") << QString() << 2;
        QTest::newRow("refused") << 409 << QByteArray(R"({"message":"Term 4 is already paid."})")
                                 << "Term 4 is already paid." << 1;
        QTest::newRow("server error") << 503 << QByteArray(R"({"message":"Term 4 is already paid."})")
                                      << "Could not reach ilvaran." << 2;
    }
    // clang-format on
    void paymentOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(int, loads);
        Screen s(feesReply(), kFilters, {900, 520});
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        auto *box = card->findChild<Callout *>("FeeCardError");
        s.app.fake.on("POST", "/students/s1/fees/pay-term").json(status, body);
        // The load after the failure is held: until it answers the failure stands.
        s.app.fake.on("GET", "/students/fees").json(feesReply()).held();
        QVERIFY(s.answer([&] { return markPaid(card, "Term 4"); }, "MARK PAID"));
        QTRY_VERIFY(s.app.fake.count("POST", "/students/s1/fees/pay-term") == 1 &&
                    (s.app.fake.heldCount() == 1 || !card->isBusy()));
        if (loads == 2) {
            QTRY_COMPARE(s.app.fake.heldCount(), 1);
            QCOMPARE(card->error(), error);
            if (!error.isEmpty()) {
                QTRY_COMPARE(shownAlertFault(card, error), QString());
                QVERIFY(inView(box));
            }
            s.app.fake.release();
        }
        QTRY_VERIFY(!card->isBusy());
        QCOMPARE(s.loads(), loads);
        if (loads == 2 && !error.isEmpty()) {
            // Loaded again, the account shows no such payment: the failure gives way.
            QCOMPARE(card->error(), QString());
            QCOMPARE(card->notice(), "The account as loaded again shows no such payment: it was not recorded.");
            QVERIFY(markPaid(card, "Term 4")->isAvailable());
            return;
        }
        QCOMPARE(card->error(), error);
        QCOMPARE(box->isVisible(), !error.isEmpty());
        QVERIFY(markPaid(card, "Term 4")->isAvailable());
        QCOMPARE(s.page->openCard("s1"), card);
        if (error.isEmpty())
            return;
        QTRY_COMPARE(shownAlertFault(card, error), QString());
        QVERIFY(inView(box));
    }

    // A payment the service stored whose answer was lost: the card says it
    // may have gone through and offers no payment until the account has
    // been read back, once; then the failure gives way to what that account
    // shows, and the pay buttons come back for what is left to pay.
    // clang-format off
    void paymentAnswerLost_data()
    {
        QTest::addColumn<bool>("adhocPayment");
        QTest::addColumn<bool>("stored");
        QTest::newRow("term, stored") << false << true;
        QTest::newRow("ad-hoc, stored") << true << true;
        QTest::newRow("term, not stored") << false << false;
    }
    // clang-format on
    void paymentAnswerLost()
    {
        QFETCH(bool, adhocPayment);
        QFETCH(bool, stored);
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        const QByteArray path = adhocPayment ? "/students/s1/fees/payment" : "/students/s1/fees/pay-term";
        s.app.fake.on("POST", path).drop();
        s.app.fake.on("GET", "/students/fees").json(stored ? feesReply(12000, !adhocPayment) : feesReply()).held();
        if (adhocPayment) {
            QTest::mouseClick(adhoc(card), Qt::LeftButton);
            QTRY_VERIFY(s.overlay() && s.overlay()->findChild<Input *>());
            QTest::keyClicks(s.overlay()->findChild<Input *>(), "6000");
            QTest::mouseClick(inPlace(s.overlay(), "RECORD PAYMENT"), Qt::LeftButton);
        } else {
            QVERIFY(s.answer([&] { return markPaid(card, "Term 4"); }, "MARK PAID"));
        }
        QTRY_COMPARE(s.app.fake.heldCount(), 1);
        QTRY_COMPARE(card->error(), unsure::text());
        QVERIFY(card->findChild<Callout *>("FeeCardError")->isVisible());
        // The stale account offers nothing to pay.
        QVERIFY(!markPaid(card, "Term 2")->isAvailable());
        QVERIFY(!adhoc(card)->isAvailable());
        QTest::mouseClick(markPaid(card, "Term 2"), Qt::LeftButton);
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        quietFor(200);
        QVERIFY(!s.overlay());
        const bool shots = QByteArray(QTest::currentDataTag()) == "term, stored";
        if (shots) {
            QVERIFY(settle(s.frame.get()));
            shoot(s.frame.get(), "card_answer_lost.png");
        }

        s.app.fake.release();
        QTRY_VERIFY(!card->isBusy());
        if (shots) {
            QVERIFY(settle(s.frame.get()));
            shoot(s.frame.get(), "card_answer_lost_read_back.png");
        }
        QCOMPARE(card->error(), QString());
        QVERIFY(!card->findChild<Callout *>("FeeCardError")->isVisible());
        QCOMPARE(card->notice(), stored ? QStringLiteral("Payment recorded.")
                                        : QStringLiteral("The account as loaded again shows no such payment: it "
                                                         "was not recorded."));
        QCOMPARE(tileText(card, "FeeBalance"), money(stored ? 12000 : 18000) + " BALANCE");
        QCOMPARE(bool(markPaid(card, "Term 4")), adhocPayment || !stored);
        QVERIFY(markPaid(card, "Term 2")->isAvailable());
        QVERIFY(adhoc(card)->isAvailable());
        QCOMPARE(s.app.fake.count("POST", path), 1);
        QCOMPARE(s.loads(), 2);
    }

    // A payment recorded, then the reload after it fails: the card never
    // offers the old balance again. The account in the reply replaces the
    // row at once (also for a later redraw of the list); a reply without one
    // keeps every pay button off until a load succeeds, through closing and
    // reopening the card. Either way the card says what happened, and the
    // payment is sent once.
    // clang-format off
    void paymentThenFailedReload_data()
    {
        QTest::addColumn<bool>("withAccount");
        QTest::newRow("reply with the account") << true;
        QTest::newRow("reply without it") << false;
    }
    // clang-format on
    void paymentThenFailedReload()
    {
        QFETCH(bool, withAccount);
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        const json::value after = json::parse(feesReply(12000, true).toStdString());
        const QByteArray reply =
            withAccount ? dec::serialize(json::object{{"fee", after.at("rows").at(0)}}) : QByteArray("{}");
        s.app.fake.on("POST", "/students/s1/fees/pay-term").json(reply);
        s.app.fake.on("GET", "/students/fees").json(503, "{}");
        QVERIFY(s.answer([&] { return markPaid(card, "Term 4"); }, "MARK PAID"));
        QTRY_VERIFY(s.loads() == 2 && !card->isBusy());
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 1);
        QVERIFY(card->findChild<Callout *>("FeeCardNotice")->isVisible());
        if (withAccount) {
            QCOMPARE(card->notice(), "Payment recorded. The fee list could not be loaded again.");
            QCOMPARE(tileText(card, "FeeBalance"), money(12000) + " BALANCE");
            QVERIFY(!markPaid(card, "Term 4"));
            // A redraw of the list (a filter) keeps the recorded account.
            s.pick("STATUS", "Overdue");
            QTRY_VERIFY(!markPaid(card, "Term 4"));
            QCOMPARE(tileText(card, "FeeBalance"), money(12000) + " BALANCE");
            QVERIFY(markPaid(card, "Term 2")->isAvailable());
            return;
        }
        QCOMPARE(card->notice(), "Payment recorded. The new balance could not be loaded: refresh the list before "
                                 "taking another payment.");
        QVERIFY(!markPaid(card, "Term 4")->isAvailable());
        QVERIFY(!markPaid(card, "Term 2")->isAvailable());
        QVERIFY(!adhoc(card)->isAvailable());
        QVERIFY(settle(s.frame.get()));
        shoot(s.frame.get(), "card_unsettled.png");
        QTest::mouseClick(markPaid(card, "Term 4"), Qt::LeftButton);
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        quietFor(200);
        QVERIFY(!s.overlay());
        // Closed and opened again: the same card, still unsettled.
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QTRY_VERIFY(!s.page->openCard("s1"));
        QCOMPARE(s.open("Asha Verma", "s1"), card);
        QVERIFY(!markPaid(card, "Term 4")->isAvailable());

        s.app.fake.on("GET", "/students/fees").json(feesReply(12000, true));
        QVERIFY(s.page->refresh()->trigger());
        QTRY_VERIFY(!markPaid(card, "Term 4") && markPaid(card, "Term 2") && markPaid(card, "Term 2")->isAvailable());
        QVERIFY(adhoc(card)->isAvailable());
        QCOMPARE(card->notice(), QString());
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 1);
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/payment"), 0);
    }

    // In a short window, "Payment recorded. …" is brought into view, and
    // the focus (sent from the keyboard) is on a control in view.
    void recordedNoticeInView()
    {
        Screen s(feesReply(), kFilters, {900, 520});
        QVERIFY(s.ready());
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        s.app.fake.on("POST", "/students/s1/fees/pay-term").json("{}");
        s.app.fake.on("GET", "/students/fees").json(503, "{}");
        QPointer<Button> button = markPaid(card, "Term 4");
        QVERIFY(button);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return s.overlay() && inPlace(s.overlay(), "MARK PAID"); }));
        QTest::keyClick(inPlace(s.overlay(), "MARK PAID"), Qt::Key_Space);
        QTRY_VERIFY(s.loads() == 2 && !card->isBusy());
        auto *notice = card->findChild<Callout *>("FeeCardNotice");
        QTRY_VERIFY(notice->isVisible() && card->notice().startsWith("Payment recorded."));
        QTRY_VERIFY(inView(notice));
        QVERIFY(settle(s.frame.get()));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(inView(focus), focus->metaObject()->className());
    }

    // A payment that fails, the fee list not loading again either, in a
    // short window: the failure stands whole in the list's view, the
    // keyboard is on a control in view.
    // clang-format off
    void failedPaymentInView_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QSize>("size");
        QTest::newRow("server error") << 500 << "Could not reach ilvaran." << QSize(900, 520);
        QTest::newRow("server error, low") << 500 << "Could not reach ilvaran." << QSize(900, 420);
        QTest::newRow("server error, narrow") << 500 << "Could not reach ilvaran." << QSize(400, 700);
        QTest::newRow("unreachable") << 0 << "" << QSize(900, 520);
    }
    // clang-format on
    void failedPaymentInView()
    {
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QSize, size);
        Screen s(feesReply(), kFilters, size);
        QVERIFY(s.ready());
        QVERIFY(QTest::qWaitForWindowActive(s.frame.get()));
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        if (status)
            s.app.fake.on("POST", "/students/s1/fees/pay-term").json(status, "{}");
        else
            s.app.fake.on("POST", "/students/s1/fees/pay-term").drop();
        s.app.fake.on("GET", "/students/fees").json(503, "{}");
        QPointer<Button> button = markPaid(card, "Term 4");
        QVERIFY(button);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(waitUntil([&] { return s.overlay() && inPlace(s.overlay(), "MARK PAID"); }));
        QTest::keyClick(inPlace(s.overlay(), "MARK PAID"), Qt::Key_Space);
        QTRY_VERIFY(s.loads() == 2 && !card->isBusy());
        auto *box = card->findChild<Callout *>("FeeCardError");
        QTRY_VERIFY(box->isVisible());
        if (!error.isEmpty())
            QCOMPARE(card->error(), error);
        QVERIFY(settle(s.frame.get()));
        quietFor(300);
        QVERIFY2(inView(box), qPrintable(QStringLiteral("%1 px of %2 shown")
                                             .arg(QRect(box->mapTo(s.list()->viewport(), QPoint()), box->size())
                                                      .intersected(s.list()->viewport()->rect())
                                                      .height())
                                             .arg(box->height())));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY2(inView(focus), focus->metaObject()->className());
    }

    // Esc in an open card closes it, the list keeping its row, before it
    // leaves the screen.
    void escapeClosesTheCardFirst()
    {
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        markPaid(card, "Term 4")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(markPaid(card, "Term 4"), Qt::Key_Escape);
        QTRY_VERIFY(!s.page->openCard("s1"));
        QVERIFY(s.page && s.frame->stack()->top() == s.page);
        QTRY_VERIFY(s.list()->hasFocus());
        QCOMPARE(s.names().value(s.list()->currentRecord()), QStringLiteral("Asha Verma"));
        QTest::keyClick(s.list(), Qt::Key_Escape);
        QTRY_VERIFY(s.page.isNull());
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 0);
    }

    // The payment sheet reads whole amounts of at least 1 only; anything
    // else stays in the sheet with "Enter an amount." and sends nothing.
    // clang-format off
    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("sent"); // 0: refused
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative") << "-50" << qint64(0);
        QTest::newRow("fraction") << "12.5" << qint64(0);
        QTest::newRow("grouped") << "1,000" << qint64(0);
        QTest::newRow("exponent") << "1e9" << qint64(0);
        QTest::newRow("other digits") << "\u0667\u0665\u0660" << qint64(0);
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(0);
        QTest::newRow("blanks around") << "  750 " << qint64(750);
        QTest::newRow("plus sign") << "+42" << qint64(42);
        QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
    }
    // clang-format on
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, sent);
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        QVERIFY(inPlace(s.overlay(), "RECORD PAYMENT"));
        QVERIFY(showsText(s.overlay(), "For Asha Verma \u00b7 balance " + money(18000)));
        auto *amount = s.overlay()->findChild<Input *>();
        amount->setFocus();
        // QTest types Latin-1 only; other scripts arrive as input text.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, amount, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::mouseClick(inPlace(s.overlay(), "RECORD PAYMENT"), Qt::LeftButton);
        if (sent == 0) {
            QTRY_VERIFY(showsText(s.overlay(), "Enter an amount."));
            QCOMPARE(amount->text(), typed);
            quietFor(200);
            QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/payment"), 0);
            return;
        }
        QTRY_COMPARE(s.app.fake.count("POST", "/students/s1/fees/payment"), 1);
        const json::object body = s.app.fake.last("POST", "/students/s1/fees/payment")->json().as_object();
        QCOMPARE(body.at("amount").as_int64(), sent);
        QCOMPARE(s.app.fake.last("POST", "/students/s1/fees/payment")->bodyKeys(),
                 (QStringList{"amount", "mode", "note", "academicYear"}));
    }

    // Mode and note as sent; the cross sends nothing.
    void paymentSheet()
    {
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Ravi Kumar", "s2");
        QVERIFY(card);
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        QTest::keyClicks(s.overlay()->findChild<Input *>(), "500");
        QTest::mouseClick(inPlace(s.overlay(), "Close"), Qt::LeftButton);
        QTRY_VERIFY(!s.overlay() && !card->isBusy());

        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        QVERIFY(inPlace(s.overlay(), "Cash"));
        QTest::keyClicks(s.overlay()->findChild<Input *>(), "2500");
        QTest::keyClicks(s.overlay()->findChild<QPlainTextEdit *>("PaymentNote"), "  second half  ");
        QWidget *sheet = s.overlay();
        QTest::mouseClick(findButton(sheet, "Cash"), Qt::LeftButton);
        QTRY_VERIFY(s.overlay() != sheet);
        QCOMPARE(s.overlay()->findChildren<QAbstractButton *>().size() >= 5, true);
        QTest::mouseClick(inPlace(s.overlay(), "Bank transfer"), Qt::LeftButton);
        QTRY_COMPARE(s.overlay(), sheet);
        QTRY_VERIFY(findButton(sheet, "Bank transfer"));
        QTest::mouseClick(inPlace(sheet, "RECORD PAYMENT"), Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.count("POST", "/students/s2/fees/payment"), 1);
        QCOMPARE(
            s.app.fake.last("POST", "/students/s2/fees/payment")->body,
            QByteArray(R"({"amount":2500,"mode":"Bank transfer","note":"second half","academicYear":"2025-2026"})"));
    }

    // The sheet opens on Amount; Tab runs as it reads, from Close at the
    // top right through the fields and RECORD PAYMENT back to Close, and
    // Shift+Tab from Amount reaches Close.
    void paymentSheetTabOrder()
    {
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Ravi Kumar", "s2");
        QVERIFY(card);
        QTest::keyClick(s.frame.get(), Qt::Key_Shift);
        adhoc(card)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(adhoc(card), Qt::Key_Space);
        QTRY_VERIFY(s.overlay() && s.overlay()->findChild<Input *>());
        QWidget *sheet = s.overlay();
        QWidget *amount = sheet->findChild<Input *>();
        QTRY_COMPARE(QApplication::focusWidget(), amount);
        const QList<QWidget *> order{inPlace(sheet, "Close"), amount, sheet->findChild<QWidget *>("PaymentMode"),
                                     sheet->findChild<QWidget *>("PaymentNote"), inPlace(sheet, "RECORD PAYMENT")};
        QVERIFY(!order.contains(nullptr));
        QTest::keyClick(amount, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), order.at(0));
        QStringList reached;
        for (int i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->metaObject()->className();
            QVERIFY2(QApplication::focusWidget() == order.at(i % order.size()), qPrintable(reached.join(", ")));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!s.overlay() && !card->isBusy());
    }

    // On a short window the sheet scrolls inside the window: the note keeps
    // its room above RECORD PAYMENT, which still records the payment.
    void paymentSheetScrollsWhenShort()
    {
        Screen s(feesReply(), kFilters, {900, 420});
        QVERIFY(s.ready());
        FeeCard *card = s.open("Ravi Kumar", "s2");
        QVERIFY(card);
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        QTRY_VERIFY(s.overlay() && s.overlay()->findChild<QPlainTextEdit *>("PaymentNote"));
        QWidget *sheet = s.overlay();
        QVERIFY(settle(s.frame.get()));
        auto *note = sheet->findChild<QPlainTextEdit *>("PaymentNote");
        QWidget *submit = findButton(sheet, "RECORD PAYMENT");
        QVERIFY(note->mapTo(sheet, QPoint(0, note->height())).y() < submit->mapTo(sheet, QPoint()).y());
        QVERIFY(note->height() >= note->minimumSizeHint().height());
        QVERIFY(sheet->mapTo(s.frame.get(), QPoint(0, sheet->height())).y() <= s.frame->height());
        shoot(s.frame.get(), "payment_sheet_900x420.png");
        QTest::keyClicks(sheet->findChild<Input *>(), "300");
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(s.app.fake.count("POST", "/students/s2/fees/payment"), 1);
    }

    // Two writes on one card, the second started while the first is out:
    // two requests in all, each control busy for its own write only, the
    // first staying busy after the second and its reload have ended.
    void actionsKeepTheirOwnBusyMarks()
    {
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        s.app.fake.on("POST", "/students/s1/fees/payment").json(R"({})").delay(3500);
        s.app.fake.on("POST", "/students/s1/fees/pay-term").json(R"({})");
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        QTest::keyClicks(s.overlay()->findChild<Input *>(), "750");
        QTest::mouseClick(inPlace(s.overlay(), "RECORD PAYMENT"), Qt::LeftButton);
        QTRY_VERIFY(adhoc(card) && adhoc(card)->isBusy());
        QVERIFY(markPaid(card, "Term 4")->isAvailable());
        // A second press on the busy button opens nothing.
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        QTest::keyClick(adhoc(card), Qt::Key_Space);

        QVERIFY(s.answer([&] { return markPaid(card, "Term 4"); }, "MARK PAID"));
        QTRY_COMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 1);
        // The term's write and its reload end first: only its button frees.
        QTRY_VERIFY(s.loads() == 2 && markPaid(card, "Term 4") && markPaid(card, "Term 4")->isAvailable());
        QVERIFY(adhoc(card)->isBusy());
        QTRY_VERIFY(!card->isBusy());
        QCOMPARE(s.loads(), 3);
        QVERIFY(adhoc(card)->isAvailable());
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 1);
        QCOMPARE(s.app.fake.count("POST", "/students/s1/fees/payment"), 1);
    }

    // Closing the screen while a payment is out changes nothing later.
    void closedWhilePaymentHeld()
    {
        Screen s;
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        s.app.fake.on("POST", "/students/s1/fees/pay-term").json(R"({})").delay(400);
        QVERIFY(s.answer([&] { return markPaid(card, "Term 4"); }, "MARK PAID"));
        QTRY_COMPARE(s.app.fake.count("POST", "/students/s1/fees/pay-term"), 1);
        delete s.page;
        quietFor(800);
        QCOMPARE(s.loads(), 1);
    }

    // clang-format off
    void shots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("file");
        QTest::newRow("wide light") << 1100 << false << "fees_1100_light.png";
        QTest::newRow("wide dark") << 1100 << true << "fees_1100_dark.png";
        QTest::newRow("narrow light") << 460 << false << "fees_460_light.png";
        QTest::newRow("narrow dark") << 460 << true << "fees_460_dark.png";
        QTest::newRow("400 light") << 400 << false << "fees_400_light.png";
        QTest::newRow("400 dark") << 400 << true << "fees_400_dark.png";
        QTest::newRow("2400 light") << 2400 << false << "fees_2400_light.png";
        QTest::newRow("2400 dark") << 2400 << true << "fees_2400_dark.png";
    }
    // clang-format on
    // The payment sheet's button stays whole in view under "Enter an amount.".
    void shots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(QString, file);
        Screen s(feesReply(), kFilters, {width, 1500});
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        QVERIFY(s.ready());
        FeeCard *card = s.open("Asha Verma", "s1");
        QVERIFY(card);
        QVERIFY(settle(s.frame.get()));
        shoot(s.frame.get(), file);
        QTest::mouseClick(adhoc(card), Qt::LeftButton);
        QAbstractButton *submit = inPlace(s.overlay(), "RECORD PAYMENT");
        QVERIFY(submit);
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY(showsText(s.overlay(), "Enter an amount."));
        QVERIFY(settle(s.frame.get()));
        shoot(s.frame.get(), file.chopped(4) + "_sheet.png");
        QCOMPARE(submit->visibleRegion().boundingRect(), submit->rect());
    }
};

QTEST_MAIN(TstFeesPage)
#include "tst_fees_page.moc"

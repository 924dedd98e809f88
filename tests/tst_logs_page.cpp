// The logs screen against the scripted service, on a fixed clock: the
// header's ages, the tabs, the list grouped by day, rows that open to their
// details in reply order, failures, and screenshots in both themes.

#include "core/clock.h"
#include "core/json.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/admin/logs_page.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/common.h"
#include "ui/widgets/root_frame.h"

#include <QPointer>
#include <QSet>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Wednesday 4 March 2026, 15:00 local time.
const QDateTime kNow(QDate(2026, 3, 4), QTime(15, 0));

// Writes a local time as UTC in ISO form, ending in "Z". The page has to convert it back, so the
// local times expected in the tests hold in whichever zone they run. Fractions of a second are
// dropped.
QByteArray at(const QDateTime &t) { return t.toUTC().toString(Qt::ISODate).toUtf8(); }
// Counts calendar days, not spans of 24 hours: daysAgo(1, {18, 30}) is 18:30 on 3 March, just 20
// and a half hours before kNow.
QByteArray daysAgo(int days, QTime time) { return at(QDateTime(kNow.date().addDays(-days), time)); }

// The parts disagree on purpose for the tests: "areas" counts 5 trainers while the group lists 6
// entries, and counts 3 for "admin", which has no group at all. This shows which part of the reply
// feeds the tabs and which feeds the list. The trainers entries are also out of time order, and
// one has neither a time nor an action.
QByteArray logJson()
{
    return R"({"areas":{"trainers":5,"admin":3,"fees":1},"total":42,"actors":{"institute":30,"staff":12},
 "latest":")" +
           at(kNow.addSecs(-59)) + R"(",
 "groups":{
  "trainers":[
   {"id":"1","area":"trainers","action":"added","summary":"Added Meera Iyer","at":")" +
           daysAgo(0, {9, 5}) + R"(",
    "actor":{"name":"Oakvantry Public School","kind":"institute"},
    "target":{"kind":"staff","label":"Meera Iyer"},
    "details":{"role":"Teacher","joiningDate":"2021-06-01","monthlySalary":58000,"subjects":["Maths","Physics"],
               "note":null,"previous":[],"blank":""}},
   {"action":"updated","summary":"Updated Ravi Kumar","at":")" +
           daysAgo(1, {18, 30}) + R"(",
    "actor":{"name":"Meera Iyer","kind":"staff","staffId":"OAK-S-001"}},
   {"action":"removed","summary":"Removed Dev Rao","at":")" +
           daysAgo(0, {8, 0}) + R"(",
    "actor":{"name":"Meera","kind":"staff"},"target":{"label":"Dev Rao"}},
   {"action":"","summary":"Imported old records","actor":{"name":"","kind":""}},
   {"action":"reassigned","summary":"Reassigned Grade 2","at":")" +
           daysAgo(400, {11, 0}) + R"(",
    "actor":{"name":"Oakvantry Public School","kind":"institute"}},
   {"action":"noted","summary":"Noted a visit","at":")" +
           daysAgo(2, {10, 0}) + R"(",
    "actor":{"name":"Oakvantry Public School","kind":"institute"}}],
  "fees":[{"action":"payment","summary":"Recorded a term payment","at":")" +
           daysAgo(0, {12, 0}) + R"(",
    "actor":{"name":"Meera Iyer","kind":"staff","staffId":"OAK-S-001"},
    "details":{"amount":6750,"mode":"UPI","dueDate":"2025-06-30"}}]}})";
}

// Opens a logs page in a frame whose clock stands at kNow. The QPointer turns null when the page
// is destroyed, so a test that closes the page is not left with a dangling pointer.
struct Screen : FramedPage {
    QPointer<LogsPage> page;

    // An empty log leaves the path without a reply, so that a test can script its own failure,
    // delay or hold afterwards. The theme and the reply are otherwise set before the page is
    // shown, because the page loads by itself and no test asks it to.
    explicit Screen(const QByteArray &log = logJson(), QSize size = {1000, 900}, bool dark = false) : FramedPage(kNow)
    {
        if (dark)
            app.settings->setThemeMode(ThemeMode::Dark);
        if (!log.isEmpty())
            app.fake.on("GET", "/institute/logs").json(log);
        page = showPage<LogsPage>(size);
    }
    bool loaded()
    {
        // Succeeds once the page holds decoded data. After a failed load there is none, so
        // loadFails waits for the error instead.
        return exposedUntil([&] { return page && page->data(); });
    }
    RollModel *model() const { return page->list()->roll(); }
    // The list as read: "# LABEL" for a day, then each row's text.
    QStringList rows() const
    {
        // Built from the accessible text, the same text a screen reader gets, so the tests check
        // content without depending on how a row is painted. Rows that are neither a section nor a
        // record are skipped.
        QStringList out;
        RollModel *m = model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->kindAt(r) == RollModel::Kind::section)
                out << "# " + m->sectionAt(r).toUpper();
            else if (m->kindAt(r) == RollModel::Kind::record)
                out << m->data(m->index(r), Qt::AccessibleTextRole).toString();
        }
        return out;
    }
    QString rowText(int record) const
    {
        // Records are numbered without the day headings, while model rows include them, so rowOf
        // has to translate. In the default log record 2 comes after both the "Today" and the
        // "Yesterday" heading.
        return model()->data(model()->index(model()->rowOf(record)), Qt::AccessibleTextRole).toString();
    }
    void click(int record, int dy = 12)
    {
        // Scrolling comes first, because the rectangle is used in viewport coordinates and would
        // be out of date after a scroll. The click lands dy pixels below the top, by default 12,
        // which stays on the upper part of a row even when its details are open.
        LogRoll *list = page->list();
        list->scrollTo(model()->index(model()->rowOf(record)));
        const QRect r = list->toggleRect(record);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.center().x(), r.top() + dy));
    }
    // Gives null when no button shows this text or when the button is not a Chip. The text must be
    // the one displayed, in capitals.
    Chip *tab(const QString &shown) const { return qobject_cast<Chip *>(findButton(page, shown)); }
};

} // namespace

// The first four tests call the text functions directly, passing kNow where a time matters, and
// need no page. The others each build their own Screen, so the selected tab and the open rows
// never carry over from one test to the next.
class TstLogsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void ago_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<QDateTime>() << "never";
        QTest::newRow("59 s") << std::optional<QDateTime>(kNow.addSecs(-59)) << "just now";
        // A time ahead of the clock counts as less than a minute ago, so a small clock difference
        // does not show a negative age.
        QTest::newRow("future") << std::optional<QDateTime>(kNow.addSecs(3600)) << "just now";
        QTest::newRow("60 s") << std::optional<QDateTime>(kNow.addSecs(-60)) << "1m ago";
        // Ages are cut, not rounded: 3599 seconds is 59.98 minutes and shows as 59.
        QTest::newRow("59 min") << std::optional<QDateTime>(kNow.addSecs(-3599)) << "59m ago";
        QTest::newRow("61 min") << std::optional<QDateTime>(kNow.addSecs(-61 * 60)) << "1h ago";
        // A day here is 24 hours of elapsed time, unlike the calendar days of logDayLabel. 26
        // hours gives 1 day.
        QTest::newRow("26 h") << std::optional<QDateTime>(kNow.addSecs(-26 * 3600)) << "1d ago";
        // Days are the largest unit, so long ages are not turned into months or years.
        QTest::newRow("400 d") << std::optional<QDateTime>(kNow.addDays(-400)) << "400d ago";
    }
    // clang-format on
    void ago()
    {
        QFETCH(std::optional<QDateTime>, time);
        QFETCH(QString, text);
        QCOMPARE(logAgo(time, kNow), text);
    }

    // clang-format off
    void dayLabel_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("time");
        QTest::addColumn<QString>("label");
        // Counts back in calendar days from kNow, at midnight unless a time is given. A negative
        // number lies in the future.
        const auto day = [](int ago, QTime t = {0, 0}) {
            return std::optional<QDateTime>(QDateTime(kNow.date().addDays(-ago), t));
        };
        QTest::newRow("none") << std::optional<QDateTime>() << "Unknown";
        // An optional that holds an invalid date is treated like one that holds nothing.
        QTest::newRow("invalid") << std::optional<QDateTime>(QDateTime()) << "Unknown";
        // The calendar date decides, not the elapsed time. Midnight today is 15 hours before kNow
        // and 23:59 yesterday just one minute more, yet they get different labels.
        QTest::newRow("today, first minute") << day(0) << "Today";
        QTest::newRow("yesterday, last minute") << day(1, {23, 59}) << "Yesterday";
        QTest::newRow("two days") << day(2) << "Monday 02 Mar";
        // The year is added by age, not when the year changes: 5 March 2025 is 364 days back and
        // goes without it, while one day earlier, at 365 days, it appears.
        QTest::newRow("364 days") << day(364) << "Wednesday 05 Mar";
        QTest::newRow("365 days") << day(365) << "Tuesday 04 Mar 2025";
        // There is no special word for the future; a later day gets its plain date.
        QTest::newRow("tomorrow") << day(-1) << "Thursday 05 Mar";
    }
    // clang-format on
    void dayLabel()
    {
        QFETCH(std::optional<QDateTime>, time);
        QFETCH(QString, label);
        QCOMPARE(logDayLabel(time, kNow), label);
    }

    // clang-format off
    void actorTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("staffId");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("line");
        // The initials come from the first two words, not the first and last, which would give
        // "MR". The double space must not count as an empty word.
        QTest::newRow("staff") << "Meera  Iyer Rao" << "staff" << "OAK-S-001" << "MI" << "OAK-S-001 \u00b7 staff";
        QTest::newRow("staff without id") << "meera" << "staff" << "" << "M" << "staff";
        // An id on an actor that is not staff is ignored.
        QTest::newRow("institute") << "Oakvantry Public School" << "institute" << "x" << "OP" << "the institute";
        QTest::newRow("no name, no kind") << "" << "" << "" << "?" << "the institute";
        // The first letter lies outside the basic plane and takes two QChars, so cutting the name
        // after one would leave half a character. "Staff" with a capital is not recognised and
        // falls back to the institute.
        QTest::newRow("kind differs in case") << "\U0001D4D0lpha beta" << "Staff" << "" << "\U0001D4D0B"
                                              << "the institute";
    }
    // clang-format on
    void actorTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, staffId);
        QFETCH(QString, initials);
        QFETCH(QString, line);
        QCOMPARE(actorInitials(name), initials);
        QCOMPARE(actorLine(LogActor{name, kind, staffId}), line);
    }

    // clang-format off
    void detailValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        // Null, an empty list and an empty text share one dash, so a detail without a value still
        // shows its key.
        QTest::newRow("null") << QByteArray("null") << "\u2014";
        QTest::newRow("empty list") << QByteArray("[]") << "\u2014";
        QTest::newRow("empty text") << QByteArray("\"\"") << "\u2014";
        QTest::newRow("two texts") << QByteArray(R"(["Maths","Physics"])") << "Maths, Physics";
        // Inside a list null is written out as a word; the dash is for a whole value that is
        // empty.
        QTest::newRow("mixed list") << QByteArray(R"([1,null,true])") << "1, null, true";
        // The real number keeps its fraction and does not shrink to 5.
        QTest::newRow("real") << QByteArray("5.0") << "5.0";
        QTest::newRow("object") << QByteArray(R"({"a":1})") << "{a: 1}";
    }
    // clang-format on
    void detailValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(detailText(json::parse(value.toStdString())), text);
    }

    // The header, the tabs with the counts of "areas", and the list of the
    // first tab grouped by day in the order of each day's first entry.
    void opensOnTrainers()
    {
        Screen s;
        QVERIFY(s.loaded());
        QCOMPARE(s.app.fake.last("GET", "/institute/logs")->query, "per=25");
        QCOMPARE(s.page->current(), "trainers");
        QStringList header;
        // Reads the tiles in the order findChildren returns them: the total, the institute's
        // count, the staff's count and the age of the latest entry. That entry is 59 seconds old,
        // hence "just now".
        for (StatTile *t : s.page->findChild<QWidget *>("LogsHeader")->findChildren<StatTile *>())
            header << t->value();
        QCOMPARE(header, (QStringList{"42", "30", "12", "just now"}));

        QStringList tabs, counts;
        for (Chip *t : s.page->tabs()) {
            tabs << t->text();
            // The -1 tells a tab without a count apart from one that counts 0.
            counts << QString::number(t->count().value_or(-1));
        }
        QCOMPARE(tabs, (QStringList{"TRAINERS", "BATCHES", "STUDENTS", "SYLLABUS", "FEES", "EXAMS", "ADMIN PANEL",
                                    "INSTITUTE PROFILE"}));
        // The counts follow "areas" and not the length of the groups: trainers shows 5 although 6
        // entries are listed. Classes missing from "areas" show 0.
        QCOMPARE(counts, (QStringList{"5", "0", "0", "0", "1", "0", "3", "0"}));
        QVERIFY(s.tab("TRAINERS")->isSelected());

        // A day takes its place from its first entry in the reply, and later entries of that day
        // join it. "Removed Dev Rao" arrives third but goes under today, and the day 400 days back
        // stays ahead of 2 March because it came first; nothing is sorted by time. The imported
        // entry has no time, action or actor name, and those parts are left out of its text
        // without stray commas.
        QCOMPARE(s.rows(), (QStringList{
                               "# TODAY",
                               "09:05, Added Meera Iyer, added, Oakvantry Public School, the institute",
                               "08:00, Removed Dev Rao, removed, Meera, staff",
                               "# YESTERDAY",
                               "18:30, Updated Ravi Kumar, updated, Meera Iyer, OAK-S-001 \u00b7 staff",
                               "# UNKNOWN",
                               "Imported old records, the institute",
                               "# TUESDAY 28 JAN 2025",
                               "11:00, Reassigned Grade 2, reassigned, Oakvantry Public School, the institute",
                               "# MONDAY 02 MAR",
                               "10:00, Noted a visit, noted, Oakvantry Public School, the institute",
                           }));
    }

    // A click on the upper part of a row with more toggles its details, in
    // the reply's key order; a row without more never opens; a click on the
    // details leaves the row open.
    void rowsOpen()
    {
        Screen s;
        QVERIFY(s.loaded());
        LogRoll *list = s.page->list();
        s.click(0);
        // The chevron turns over 150 ms rather than jumping.
        QVERIFY(list->chevronTurn(list->rows()->record(0)) < 1.0);
        // Polls until the animation ends, since the turn reaches 1.0 some time after the click.
        QTRY_COMPARE(list->chevronTurn(list->rows()->record(0)), 1.0);
        // The target comes first, its label joined with its kind, and then the details under
        // readable names: "joiningDate" becomes "Joining Date". The null, the empty list and the
        // blank text each keep their line with a dash.
        QCOMPARE(s.rowText(0), "09:05, Added Meera Iyer, added, Oakvantry Public School, the institute"
                               "; On: Meera Iyer \u00b7 staff; Role: Teacher; Joining Date: 2021-06-01"
                               "; Monthly Salary: 58000; Subjects: Maths, Physics; Note: \u2014; Previous: \u2014"
                               "; Blank: \u2014");
        QVERIFY(s.page->list()->recordRect(0).height() > s.page->list()->recordRect(1).height());
        // On the details: stays open.
        const QRect open = s.page->list()->recordRect(0);
        // 20 pixels above the bottom of the open row falls on the details, well away from the part
        // that toggles.
        QTest::mouseClick(s.page->list()->viewport(), Qt::LeftButton, {},
                          QPoint(open.center().x(), open.bottom() - 20));
        QVERIFY(s.rowText(0).contains("; Role: Teacher"));
        s.click(0);
        QVERIFY(!s.rowText(0).contains("; Role"));
        QTRY_COMPARE(list->chevronTurn(list->rows()->record(0)), 0.0);

        // A target label alone is more; no target and no details is not.
        s.click(1);
        // This target has a label but no kind, so nothing is joined after the name.
        QVERIFY(s.rowText(1).endsWith("; On: Dev Rao"));
        // Record 2 has neither target nor details. Comparing its text before and after the click
        // shows that it did not open.
        const QString before = s.rowText(2);
        s.click(2);
        QCOMPARE(s.rowText(2), before);

        // Enter toggles the current row too.
        s.page->list()->setFocus();
        // The key acts on the current record of the focused list, so both are set first; the
        // clicks above ended on another row.
        s.page->list()->setCurrentRecord(0);
        QTest::keyClick(s.page->list(), Qt::Key_Return);
        QVERIFY(s.rowText(0).contains("; Role: Teacher"));
    }

    // An open row shows its whole summary, wrapped at any width; a closed
    // row cuts it to one line. Two rows alike but for the summary's length:
    // open, the long one is taller exactly where its summary wraps.
    // clang-format off
    void openSummaryWraps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("narrow") << 360 << true;
        QTest::newRow("wide") << 1000 << false;
    }
    // clang-format on
    void openSummaryWraps()
    {
        QFETCH(int, width);
        QFETCH(bool, wraps);
        // A template for one entry: "%1" stands for the summary. QByteArray::replace changes its
        // object in place, so each row below works on a fresh copy.
        const QByteArray entry = "{\"action\":\"changed\",\"summary\":\"%1\",\"at\":\"" + daysAgo(0, QTime(9, 5)) +
                                 "\",\"actor\":{\"name\":\"Meera Iyer\",\"kind\":\"staff\"},"
                                 "\"details\":{\"mode\":\"UPI\"}}";
        const QByteArray log = "{\"areas\":{\"trainers\":2},\"total\":2,\"groups\":{\"trainers\":[" +
                               QByteArray(entry).replace("%1", "Changed the fee plan of Grade 2") + "," +
                               QByteArray(entry).replace("%1", "Changed the fee plan of Grade 2 for the second term") +
                               "]}}";
        Screen s(log, {width, 900});
        QVERIFY(s.loaded());
        LogRoll *list = s.page->list();
        // Both rows have the same height while closed, although one summary is longer, since it is
        // cut to one line. This height is the baseline for the checks below.
        const int closed = list->recordRect(1).height();
        QCOMPARE(list->recordRect(0).height(), closed);
        s.click(0);
        s.click(1);
        // Waits until the opened row has its new height; comparing straight after the clicks could
        // still see the closed layout.
        QTRY_VERIFY(list->recordRect(1).height() > closed);
        // Both rows are open with the same details, so any difference in height can come just from
        // the summary. At 360 the longer one wraps; at 1000 both fit on one line.
        QCOMPARE(list->recordRect(1).height() > list->recordRect(0).height(), wraps);
        if (width == 360) {
            QVERIFY(settle(s.frame.get()));
            QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/logs/open_summary_360.png")));
        }
    }

    // A row that cannot open (no details, no target) shows its whole summary
    // wrapped where it does not fit; a click changes nothing.
    // clang-format off
    void plainRowWraps_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("narrow light") << 360 << false << true;
        QTest::newRow("narrow dark") << 360 << true << true;
        QTest::newRow("wide") << 1000 << false << false;
    }
    // clang-format on
    void plainRowWraps()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(bool, wraps);
        const QByteArray entry = "{\"action\":\"reassigned\",\"summary\":\"%1\",\"at\":\"" + daysAgo(0, QTime(9, 5)) +
                                 "\",\"actor\":{\"name\":\"Oakvantry\",\"kind\":\"institute\"}}";
        const QByteArray log = "{\"areas\":{\"trainers\":2},\"total\":2,\"groups\":{\"trainers\":[" +
                               QByteArray(entry).replace("%1", "Reassigned") + "," +
                               QByteArray(entry).replace("%1", "Reassigned Grade 2 Mathematics to Meera Iyer") + "]}}";
        Screen s(log, {width, 900}, dark);
        QVERIFY(s.loaded());
        LogRoll *list = s.page->list();
        // Rows have no height before the list is laid out, and a height of 0 would make the
        // comparisons meaningless.
        QTRY_VERIFY(list->recordRect(1).height() > 0);
        const int longRow = list->recordRect(1).height();
        QCOMPARE(longRow > list->recordRect(0).height(), wraps);
        s.click(1);
        // Delivers pending posted events, so that a layout change caused by the click would have
        // happened before the height is compared. Without it the check could pass merely because
        // nothing had run yet.
        flushPosted();
        QCOMPARE(list->recordRect(1).height(), longRow);
        if (width == 360) {
            QVERIFY(settle(s.frame.get()));
            QVERIFY(
                renderShot(s.frame.get(),
                           QStringLiteral(ILV_SCREENSHOTS "/logs/plain_row_360_%1.png").arg(dark ? "dark" : "light")));
        }
    }

    // Switching tabs shows that class; a class without entries shows its note
    // even when "areas" counts some.
    void tabs()
    {
        Screen s;
        QVERIFY(s.loaded());
        QTest::mouseClick(s.tab("FEES"), Qt::LeftButton);
        QCOMPARE(s.page->current(), "fees");
        QVERIFY(s.tab("FEES")->isSelected());
        QVERIFY(!s.tab("TRAINERS")->isSelected());
        // The rows are read without waiting, so switching tabs has to refill the model within the
        // click itself. No new reply is scripted either: the other class comes from the data
        // already loaded.
        QCOMPARE(
            s.rows(),
            (QStringList{"# TODAY", "12:00, Recorded a term payment, payment, Meera Iyer, OAK-S-001 \u00b7 staff"}));
        s.click(0);
        QVERIFY(s.rowText(0).endsWith("; Amount: 6750; Mode: UPI; Due Date: 2025-06-30"));

        // "areas" counts 3 for this class but the reply has no group for it, so the tab keeps its
        // 3 while the list gives way to the note. The note combines the class's label in lower
        // case with its description.
        QTest::mouseClick(s.tab("ADMIN PANEL"), Qt::LeftButton);
        QCOMPARE(s.tab("ADMIN PANEL")->count().value_or(-1), qint64(3));
        QVERIFY(showsText(s.page, "Nothing logged under admin panel yet"));
        QVERIFY(showsText(s.page, "Access granted and revoked."));
        QVERIFY(!s.page->list()->isVisible());
    }

    // clang-format off
    void loadFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // The service's own message is shown when there is one, otherwise a general text. A reply
        // with a successful status that cannot be decoded also counts as a failure, even though
        // the bad group belongs to a tab that is not open.
        QTest::newRow("refused") << 403 << QByteArray(R"({"message":"Institute accounts only"})")
                                 << "Institute accounts only";
        QTest::newRow("server error") << 502 << QByteArray("{}") << "Could not load the log.";
        QTest::newRow("bad group") << 200 << QByteArray(R"({"groups":{"fees":[1]}})") << "Could not load the log.";
    }
    // clang-format on
    void loadFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // The braces matter: with round brackets this would declare a function named s instead of
        // creating a screen.
        Screen s{QByteArray()};
        s.app.fake.on("GET", "/institute/logs").json(status, body);
        QVERIFY(waitUntil([&] { return s.page->error().has_value(); }));
        auto *failure = s.page->findChild<Callout *>("LoadFailure");
        // isVisibleTo asks whether the callout would show if the page did, so the result does not
        // depend on the window being exposed, which this test does not wait for.
        QVERIFY(failure->isVisibleTo(s.page));
        QCOMPARE(failure->text(), shown);
        QVERIFY(!s.page->list()->isVisibleTo(s.page));
    }

    void closeWhileLoading()
    {
        Screen s{QByteArray()};
        // The delay keeps the reply outstanding while the page closes. The request must have
        // reached the service first, or the test would close a page that is not loading yet.
        s.app.fake.on("GET", "/institute/logs").json(logJson()).delay(300);
        QVERIFY(s.app.fake.waitForRequests(1));
        QVERIFY(s.closeWhileLoading(s.page));
    }

    // Leaving the screen while its list is read hangs the read up.
    void leaveMidReadHangsUp()
    {
        Screen s{QByteArray()};
        s.app.fake.on("GET", "/institute/logs").json(logJson()).held();
        // Leaving before the request arrives would give the service no read to see hung up.
        QVERIFY(s.app.fake.waitForRequests(1));
        QVERIFY(s.leaveMidRead(s.page, "/institute/logs"));
    }

    // clang-format off
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light") << false << 1000;
        QTest::newRow("dark") << true << 1000;
        QTest::newRow("light narrow") << false << 480;
        QTest::newRow("dark narrow") << true << 480;
        QTest::newRow("light 400") << false << 400;
        QTest::newRow("dark 400") << true << 400;
        QTest::newRow("light 2400") << false << 2400;
        QTest::newRow("dark 2400") << true << 2400;
    }
    // clang-format on
    // Every header tile shows its label whole, four in a row or, where that
    // would cut a word, two rows of two.
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        Screen s(logJson(), {width, 900}, dark);
        QVERIFY(s.loaded());
        // Opens the first row, so the picture includes a full set of details.
        s.click(0);
        QVERIFY(settle(s.frame.get()));
        const QList<StatTile *> tiles = s.page->findChild<QWidget *>("LogsHeader")->findChildren<StatTile *>();
        QCOMPARE(tiles.size(), 4);
        QSet<int> rows;
        for (StatTile *t : tiles) {
            // Tiles side by side share the same y, so the number of different values is the number
            // of tile rows.
            rows << t->y();
            for (TextLabel *label : t->findChildren<TextLabel *>())
                QVERIFY2(!label->isElided(label->width()), qPrintable(label->text()));
        }
        // 400 is the one width here at which four tiles in a row would cut a label; at 480 and
        // above they stay in one row.
        QCOMPARE(rows.size(), width > 400 ? 1 : 2);
        const QString name = QStringLiteral("logs_%1_%2.png").arg(width).arg(dark ? "dark" : "light");
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/logs/") + name));
        // The second picture shows the note of a class without entries, saved under the same name
        // with "empty_" in front, such as empty_logs_480_dark.png.
        QTest::mouseClick(s.tab("ADMIN PANEL"), Qt::LeftButton);
        QVERIFY(settle(s.frame.get()));
        QVERIFY(renderShot(s.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/logs/empty_") + name));
    }
};

QTEST_MAIN(TstLogsPage)
#include "tst_logs_page.moc"

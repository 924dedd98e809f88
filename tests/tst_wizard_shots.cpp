// Renders every step of the auto-generate wizard and the trainer seats
// card, light and dark, to build/screenshots/wizard/ for a person to look
// at.

#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/schedule/trainers_card.h"
#include "ui/institute/schedule/wizard/auto_generate_sheet.h"
#include "ui/widgets/root_frame.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// The third teacher has an empty staffId and no subjects or grades, while the first carries four
// subjects and three grades, so both sparse and long entries reach the page.
const QByteArray kStaff = R"({"staff":[
 {"_id":"s1","staffId":"ST-01","fullName":"Meera Iyer","employeeType":"teaching","subjects":["Mathematics","Physics","Chemistry","Biology"],"grades":["Grade 1","Grade 2","Grade 3"]},
 {"_id":"s2","staffId":"ST-02","fullName":"Rahul Joshi","employeeType":"teaching","subjects":["English"],"grades":["Grade 1"]},
 {"_id":"s3","staffId":"","fullName":"Anita Rao","employeeType":"teaching"}]})";
// totalDays counts both end dates: one day for 2025-08-15 plus ten from 2025-12-24 to 2026-01-02
// gives 11.
const QByteArray kHolidays = R"({"holidays":[
 {"id":"h1","name":"Independence Day","category":"Government holiday","from":"2025-08-15","to":"2025-08-15"},
 {"id":"h2","name":"Winter break","category":"Vacation","from":"2025-12-24","to":"2026-01-02"}],"totalDays":11})";
const QByteArray kScope =
    R"({"counts":{"activities":2},"subjects":[{"kind":"subject","name":"Maths"},{"kind":"subject","name":"English"},{"kind":"extra","name":"Chess"}],"totals":{"chapters":24,"allHours":310}})";
const QByteArray kExams =
    R"({"exams":[{"name":"Unit Test 1","subjects":[{"name":"Maths","chapters":[{"name":"a"},{"name":"b"}]}]},{"name":"Half-yearly","subjects":[{"name":"Maths","chapters":[{"name":"a"},{"name":"b"},{"name":"c"}]}]}]})";
// Uneven on purpose of coverage: Grade 1 A has an empty fifth period on day 5 and only three
// periods on day 6, section B has a single period, and Grade 2 has an empty week with no chapter
// plan or exams.
const QByteArray kPlan = R"({"checks":{"teacherClashes":1},"totals":{"grades":2,"sections":3,"schoolDays":212},
 "warnings":[{"grade":"Grade 1","message":"No teacher for Art — it shows as a shortage."},{"grade":"Grade 2","message":"No teacher for Music — it shows as a shortage."},{"grade":"Grade 2","message":"x"}],
 "grades":[{"grade":"Grade 1","sections":[
   {"section":"A","weekly":{"1":["Mathematics","English","EVS","Hindi","Art","PE"],"2":["English","Mathematics","EVS","Hindi","Music","PE"],"3":["Mathematics","English","EVS","Hindi","Art","PE"],"4":["English","Mathematics","EVS","Hindi","Music","PE"],"5":["Mathematics","English","EVS","Hindi","","PE"],"6":["Mathematics","English","EVS"]}},
   {"section":"B","weekly":{"1":["English"]}}],
  "chapterPlan":[{"subject":"Mathematics","chapter":"Numbers up to 1000","startDate":"2025-06-02","endDate":"2025-06-27"},
   {"subject":"English","chapter":"A Happy Child","startDate":"2025-06-02","endDate":"2025-06-20"},
   {"subject":"EVS","chapter":"Plants around us and the long name of this chapter","startDate":"2025-06-02","endDate":"2025-07-11"}],
  "exams":[{"name":"Unit Test 1","date":"2025-07-21"},{"name":"Half-yearly","date":"2025-10-06"}]},
  {"grade":"Grade 2","sections":[{"section":"A","weekly":{}}]}]})";
// Keep these in step with kPlan: 3 timetables match its 3 sections, and 3816 equals 3 sections x
// 212 school days x 6 periods.
const QByteArray kCommit = R"({"timetables":3,"examsDated":4,"periodRecords":3816,"backup":{"count":1234}})";
// Three seat states: held by one person throughout, handed over (one holder ends on 2025-08-31,
// the next starts on 2025-09-01), and vacant with a null current. An empty "to" marks the holder
// who is still in the seat.
const QByteArray kSeats = R"({"session":{"from":"2025-06-02","to":"2026-04-30"},"seats":[
 {"id":"a","seatId":"MAT-01","current":{"staff":"s1","name":"Meera Iyer","from":"2025-06-02","to":"","note":""},"holders":[{"staff":"s1","name":"Meera Iyer","from":"2025-06-02","to":"","note":""}]},
 {"id":"b","seatId":"ENG-02","current":{"staff":"s2","name":"Rahul Joshi","from":"2025-09-01","to":"","note":""},"holders":[
  {"staff":"s9","name":"Kavya Menon","from":"2025-06-02","to":"2025-08-31","note":"Resigned"},{"staff":"s2","name":"Rahul Joshi","from":"2025-09-01","to":"","note":""}]},
 {"id":"c","seatId":"EVS-03","current":null,"holders":[]}]})";

// Polls for the button, since it may appear only after a reply or a page change. On timeout the
// check fails with the button's name and returns before the mouse event, so a null button is never
// clicked.
void click(const QWidget *root, const QString &name)
{
    QAbstractButton *b = nullptr;
    QVERIFY2(waitUntil([&] { return (b = findButton(root, name)) != nullptr; }), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// ILV_SCREENSHOTS must be a string literal, because it is joined to "/wizard/" at compile time.
// "seats_dark" ends up as wizard/seats_dark.png.
void shoot(QWidget *w, const QString &name)
{
    QVERIFY(settle(w));
    QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/wizard/") + name + QStringLiteral(".png")));
}

} // namespace

// Runs one long walk per theme row: seats card, wizard steps, failed and successful generation,
// confirmation, result. Each shot depends on the state left by the clicks before it, so steps
// can't be reordered alone.
class TstWizardShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void shots_data() { addThemeRows(); }
    // clang-format on
    void shots()
    {
        QFETCH(bool, dark);
        const QString suffix = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        FramedPage s;
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        s.app.fake.on("GET", "/staff").json(kStaff);
        s.app.fake.on("GET", "/holidays").json(kHolidays);
        s.app.fake.on("GET", "/batches/scope").json(kScope);
        s.app.fake.on("GET", "/exams/grade").json(kExams);
        // Two replies for one path, used in order: the first press of START GENERATING gets the
        // 400, the second gets kPlan.
        s.app.fake.on("GET", "/batches/generate").json(400, R"({"message":"Set the session dates of 2025-26 first."})");
        s.app.fake.on("GET", "/batches/generate").json(kPlan);
        s.app.fake.on("POST", "/batches/generate/commit").json(kCommit);
        s.app.fake.on("GET", "/seats").json(kSeats);
        s.makeFrame();
        auto *home = new QWidget;
        auto *hl = new QVBoxLayout(home);
        hl->setContentsMargins(16, 16, 16, 16);
        auto *card = new TrainersCard("2025-26", 1);
        hl->addWidget(card);
        hl->addStretch();
        s.showFrame({640, 900}, home);
        TestFrame &frame = *s.frame;
        QVERIFY(waitUntil([&] { return card->isLoaded(); }));
        QTest::mouseClick(card->header(), Qt::LeftButton);
        // ENG-02 is the seat with a past holder and a note, so its history has something to show.
        click(card, "ENG-02");
        shoot(&frame, "seats" + suffix);
        click(card, "Reassign this seat");
        click(card, "REASSIGN");
        shoot(&frame, "seats_form" + suffix);

        // The outer optional tells whether the callback has run, the inner one is what it passed.
        // A callback with nullopt thus stays distinct from no callback yet.
        std::optional<std::optional<bool>> answer;
        openAutoGenerate(home, "2025-26", {"Grade 1", "Grade 2"}, [&](std::optional<bool> a) { answer = a; });
        // The cast gives null if something else is on top, hence the check before the sheet is
        // used.
        auto *sheet = qobject_cast<AutoGenerateSheet *>(frame.topOverlayContent());
        QVERIFY(sheet);
        QVERIFY(waitUntil([&] { return !sheet->isLoading(); }));
        const QStringList names = AutoGenerateSheet::stepLabels();
        // Needs at least six labels. The last pass presses REVIEW instead of NEXT, which leaves
        // the sheet on step 7.
        for (int i = 0; i < 6; ++i) {
            shoot(&frame, QStringLiteral("step%1_%2").arg(i + 1).arg(names[i].toLower()) + suffix);
            click(sheet, i == 5 ? QStringLiteral("REVIEW \u2192") : QStringLiteral("NEXT \u2192"));
        }
        shoot(&frame, "step7_idle" + suffix);
        click(sheet, "START GENERATING");
        // The button was there before the press too, so its presence alone proves nothing; the
        // request count shows that the first attempt was really sent.
        QVERIFY(waitUntil([&] {
            return findButton(sheet, "START GENERATING") && s.app.fake.count("GET", "/batches/generate") == 1;
        }));
        shoot(&frame, "step7_failed" + suffix);
        click(sheet, "START GENERATING");
        QVERIFY(waitUntil([&] { return findButton(sheet, "ASSIGN TO RECORDS"); }));
        shoot(&frame, "step7_preview" + suffix);
        frame.resize(360, 900); // the chip rows scroll sideways
        shoot(&frame, "step7_preview_360" + suffix);
        frame.resize(640, 900);
        for (QScrollArea *a : sheet->findChildren<QScrollArea *>())
            a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
        shoot(&frame, "step7_preview_end" + suffix);
        click(sheet, "ASSIGN TO RECORDS");
        // This press only brings up a confirmation above the sheet. The sheet stays alive
        // underneath and is used again below.
        QVERIFY(waitUntil([&] { return frame.topOverlayContent() != sheet; }));
        shoot(&frame, "step7_confirm" + suffix);
        // ASSIGN is looked up in the confirmation, CLOSE afterwards in the sheet.
        click(frame.topOverlayContent(), "ASSIGN");
        QVERIFY(waitUntil([&] { return findButton(sheet, "CLOSE"); }));
        shoot(&frame, "step7_done" + suffix);
        click(sheet, "CLOSE");
        QVERIFY(waitUntil([&] { return answer.has_value(); }));
        // The first * unwraps only the outer optional, so this compares the value the callback
        // received.
        QCOMPARE(*answer, std::optional<bool>(true));
    }
};

QTEST_MAIN(TstWizardShots)
#include "tst_wizard_shots.moc"

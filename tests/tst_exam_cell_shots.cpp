// Renders the exam cell and the exam detail, light and dark, to
// build/screenshots/exams/ for a person to look at.

#include "state/exam_controller.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/examcell/exam_cell_page.h"
#include "ui/institute/examcell/exam_detail_page.h"
#include "ui/institute/hub_page.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/widgets/root_frame.h"

#include <QLineEdit>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Drives the real pages against a fake server and saves six screens for each theme and width. The
// replies are scripted first, then one pass runs from the closed exam list through busy rows, the
// other tab and the date picker to an exam's detail. Slow replies keep changes running while their
// shots are taken, and a refused one produces the error shown last. The data holds the awkward
// cases: an over-long name, a null date, a grade without exams.
const QByteArray kPlan = R"({"years":[{"year":"2025-26","grades":[
 {"name":"Grade 1","exams":[
  {"id":"e1","name":"Unit Test 1","date":"2025-07-21","subjects":[{"name":"Mathematics","chapters":[{"regulation":"CBSE","name":"Numbers up to 1000"},{"regulation":"CBSE","name":"Addition and Subtraction"}]},{"name":"Science","chapters":[{"regulation":"CBSE","name":"Plants Around Us"}]}]},
  {"id":"e2","name":"Half-yearly examination with a rather long name for the row, covering the first two terms of the year, written in the main hall","date":"2025-10-06","subjects":[]},
  {"id":"e3","name":"Annual","date":null,"subjects":[]}]},
 {"name":"Grade 2","exams":[]}]},
 {"year":"2026-27","grades":[{"name":"Grade 1","exams":[]}]}]})";

// Multiplication is here but not in exam e1 of the plan, which leaves a chapter to add. Olympiad
// has no chapters and English no regulations, so the empty cases are drawn too.
const QByteArray kSyllabus = R"({"grades":[{"id":"g1","name":"Grade 1","subjects":[
  {"id":"s1","name":"Mathematics","regulations":[{"id":"r1","name":"CBSE","chapters":[
    {"id":"c1","name":"Numbers up to 1000"},{"id":"c2","name":"Addition and Subtraction"},{"id":"c3","name":"Multiplication"},
    {"id":"c4","name":"Shapes and Patterns"},{"id":"c5","name":"Measurement of length, weight and capacity with everyday objects"},{"id":"c6","name":"Data Handling"}]},
    {"id":"r2","name":"Olympiad","chapters":[]}]},
  {"id":"s2","name":"Science","regulations":[{"id":"r3","name":"CBSE","chapters":[{"id":"c7","name":"Plants Around Us"},{"id":"c8","name":"Water"}]}]},
  {"id":"s3","name":"English","regulations":[]}]}]})";

void shoot(QWidget *w, const QString &name)
{
    // QVERIFY returns only from this helper: a failed shot fails the row, but the later screens
    // are still taken.
    QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/exams/") + name));
}

void click(const QWidget *root, const QString &name)
{
    QAbstractButton *b = nullptr;
    // The button may appear late, so the search repeats. On a timeout the function returns here,
    // before a null button could be clicked, and the message names the button.
    QVERIFY2(waitUntil([&] { return (b = findButton(root, name)) != nullptr; }), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TstExamCellShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void shots_data()
    {
        // The suffix goes into each file name and keeps the rows from overwriting one another, as
        // in exam_cell_closed_narrow_dark.png.
        addShotRows({{false, 1000, "light"}, {true, 1000, "dark"}, {false, 400, "narrow_light"},
                     {true, 400, "narrow_dark"}, {false, 2400, "wide_light"}, {true, 2400, "wide_dark"}});
    }
    // clang-format on
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, suffix);
        FramedPage s;
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        s.app.fake.on("GET", "/exams/plan").json(200, kPlan);
        s.app.fake.on("GET", "/syllabus").json(200, kSyllabus);
        // The long delay keeps the removal of Annual running while the open list is shot. The
        // answer is the unchanged plan, so Annual stays in it.
        s.app.fake.on("DELETE", "/exams/exams").json(200, kPlan).delay(3000);
        // This refusal is what sets the error awaited before the last shot.
        s.app.fake.on("POST", "/exams/chapters").json(409, "{}").delay(400);
        s.app.fake.on("POST", "/exams/exams").json(200, kPlan).delay(3000);
        s.showHome<HubPage>({width, 900});
        TestFrame &frame = *s.frame;
        QVERIFY(settle(&frame));
        ExamCellPage *cell =
            s.openPage<ExamCellPage>("Exam Cell", [](ExamCellPage *p) { return p->controller().years().has_value(); });
        QVERIFY(cell);
        QVERIFY(settle(&frame));
        shoot(&frame, "exam_cell_closed_" + suffix + ".png");
        click(cell, "2025-26");
        click(cell, "Grade 1");
        click(cell, "Grade 2");
        click(cell, "Remove Annual");
        // An addition under way: its row's button spins.
        AddRow *add = nullptr;
        // Each grade has its own add row, so the accessible name picks the one for Grade 2. It
        // must be visible, which is why that grade is clicked first.
        QVERIFY(waitUntil([&] {
            for (AddRow *row : cell->findChildren<AddRow *>())
                if (row->isVisible() && row->field()->accessibleName() == QLatin1String("Exam name, Grade 2, 2025-26"))
                    add = row;
            return add != nullptr;
        }));
        add->field()->setText(QStringLiteral("Unit Test 2"));
        add->submit();
        // No events run between the submit and this check, so the row has to turn busy at once.
        QVERIFY(add->isBusy());
        QVERIFY(settle(&frame));
        shoot(&frame, "exam_cell_open_" + suffix + ".png");
        click(cell, "QUESTION PAPERS");
        QVERIFY(settle(&frame));
        shoot(&frame, "exam_cell_web_" + suffix + ".png");
        click(cell, "EXAM MANAGEMENT");
        click(cell, "2025-26");
        click(cell, "Grade 1");

        click(cell, "SET DATE");
        QVERIFY(settle(&frame));
        shoot(&frame, "exam_date_picker_" + suffix + ".png");
        // The key goes to whatever holds the focus, not to the frame. No PATCH reply is scripted,
        // so the picker is left without choosing a date.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(settle(&frame));

        click(cell, "Unit Test 1");
        ExamDetailPage *detail = nullptr;
        // The cast gives null while another page is on top, and loaded() is then not called; each
        // retry looks at the stack afresh.
        QTRY_VERIFY((detail = qobject_cast<ExamDetailPage *>(frame.stack()->top())) && detail->loaded());
        click(detail, "Mathematics");
        click(detail, "Science");
        click(detail, "Multiplication");
        QVERIFY(settle(&frame));
        shoot(&frame, "exam_detail_" + suffix + ".png");
        // The refusal is read from the cell page's controller although the click was made on the
        // detail page.
        QTRY_VERIFY(cell->controller().error().has_value());
        QVERIFY(settle(&frame));
        shoot(&frame, "exam_detail_failed_" + suffix + ".png");
    }
};

QTEST_MAIN(TstExamCellShots)
#include "tst_exam_cell_shots.moc"

// Renders the syllabus editor and the regulation screen, light and dark, to
// build/screenshots/syllabus/ for a person to look at.

#include "services/syllabus_service.h"
#include "state/syllabus_controller.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/widgets/fields.h"
#include "ui/institute/hub_page.h"
#include "ui/institute/syllabus/regulation_page.h"
#include "ui/institute/syllabus/syllabus_page.h"
#include "ui/widgets/root_frame.h"

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

// Opens the syllabus editor over a fake service, clicks through it as a user would and stores a
// picture at each stage. The fake answers the load with this tree, whose names also serve as the
// labels the clicks look for, so renaming a record here breaks the walk below. The walk goes from
// the closed list to the open one, into a regulation and back, then through an edit and a change
// of scope. Each step waits for the window to settle before its picture. The long names are there
// to show wrapping and cutting in narrow cards.
const QByteArray kTree = R"({"grades":[
 {"id":"g1","name":"Grade 1","subjects":[
  {"id":"s1","name":"Mathematics","regulations":[
   {"id":"r1","name":"CBSE","chapters":[
    {"id":"c1","name":"Numbers up to 1000","topics":[{"name":"Counting in hundreds","hours":2},{"name":"Place value","hours":3}]},
    {"id":"c2","name":"Addition and Subtraction","topics":[]},
    {"id":"c3","name":"Shapes and Patterns with a rather long chapter name that goes on","topics":[{"name":"Triangles","hours":6}]}]},
   {"id":"r2","name":"Olympiad preparation paper with a long name that needs two lines to show in full on a narrow card","chapters":[]}]},
  {"id":"s2","name":"English","regulations":[]}]},
 {"id":"g2","name":"Grade 2","subjects":[{"name":"Science"}]},
 {"id":"g3","name":"Grade 3","subjects":[]}]})";

// A failing QVERIFY returns from this helper only, so the test is marked failed while the calling
// slot goes on to its next line.
void shoot(QWidget *w, const QString &name)
{
    QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/syllabus/") + name));
}

// Lets saves sent at the close end before the client goes.
void settleSaves()
{
    // Both scopes are checked because the walk edits a grade in each. The limit of 8000 ms leaves
    // room for the 1500 ms by which the fake delays a save.
    auto &service = lookup<SyllabusService>();
    waitUntil([&] { return !service.saving(SyllabusScope::curriculum) && !service.saving(SyllabusScope::extra); },
              8000);
    flushPosted();
}

void click(const QWidget *root, const QString &name)
{
    QAbstractButton *b = findButton(root, name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The editor opened from its hub tile, loaded, in a window of `size`.
SyllabusPage *openEditor(FramedPage &s, QSize size)
{
    // The hub has to be laid out before its tile can be opened. A null return means the window
    // never settled, so callers check the pointer before using it.
    s.showHome<HubPage>(size);
    if (!settle(s.frame.get()))
        return nullptr;
    return s.openPage<SyllabusPage>("Syllabus Management", [](SyllabusPage *p) { return p->controller().loaded(); });
}

} // namespace

class TstSyllabusPageShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void shots_data()
    {
        // The columns are the dark flag, the window width and the suffix that ends each file name,
        // so rows never overwrite each other's pictures.
        addShotRows({{false, 1000, "light"}, {true, 1000, "dark"}, {false, 460, "narrow"}});
    }
    // clang-format on
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, suffix);
        FramedPage s;
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        s.app.fake.on("GET", "/syllabus").json(200, kTree);
        s.app.fake.on("PUT", "/syllabus").json(200, "{}").delay(1500);
        SyllabusPage *page = openEditor(s, {width, 900});
        QVERIFY(page);
        RootFrame &frame = *s.frame;
        QVERIFY(settle(&frame));
        shoot(&frame, "syllabus_closed_" + suffix + ".png");
        // Under Mathematics lie one regulation with chapters and one without, while Grade 3 has no
        // subjects at all.
        click(page, "Grade 1");
        click(page, "Mathematics");
        click(page, "Grade 3");
        QVERIFY(settle(&frame));
        shoot(&frame, "syllabus_open_" + suffix + ".png");

        click(page, "CBSE");
        RegulationPage *reg = nullptr;
        // The assignment sits inside the macro so that each retry reads the top of the stack
        // again, until the regulation screen has arrived.
        QTRY_VERIFY((reg = qobject_cast<RegulationPage *>(frame.stack()->top())));
        QVERIFY(settle(&frame));
        shoot(&frame, "regulation_chapters_" + suffix + ".png");
        click(reg, "PROFILE");
        QVERIFY(settle(&frame));
        shoot(&frame, "regulation_profile_" + suffix + ".png");
        click(reg, "Back");
        QTRY_VERIFY(qobject_cast<SyllabusPage *>(frame.stack()->top()));

        // An edit under way reads SAVING… (its save answers late here).
        findChildOf(page, "Grade name (e.g. Grade 1)")->setText("Grade 4");
        QTest::keyClick(findChildOf(page, "Grade name (e.g. Grade 1)"), Qt::Key_Return);
        QVERIFY(settle(&frame));
        shoot(&frame, "syllabus_saving_" + suffix + ".png");

        // Set before the switch, so the extra scope loads with no grades and the "Grade 1" typed
        // below is the one that gets clicked.
        s.app.fake.on("GET", "/syllabus").json(200, R"({"grades":[]})");
        // The switch goes once that save is stored.
        click(page, "EXTRA-CURRICULAR");
        QTRY_VERIFY(page->controller().scope() == SyllabusScope::extra && page->controller().loaded());
        typeGrade(page, "Grade 1");
        click(page, "Grade 1");
        QVERIFY(settle(&frame));
        shoot(&frame, "syllabus_extra_" + suffix + ".png");
        // The window goes while the application objects still live, because settleSaves needs the
        // service to watch the last saves finish.
        s.frame.reset();
        settleSaves();
    }

    void failure()
    {
        FramedPage s;
        s.app.fake.on("GET", "/syllabus").json(500, "{}");
        QVERIFY(openEditor(s, {1000, 700}));
        QVERIFY(settle(s.frame.get()));
        shoot(s.frame.get(), "syllabus_failed_light.png");
    }

private:
    // Skips fields that carry the hint but are hidden in the window, and gives null when none is
    // left.
    static QLineEdit *findChildOf(const QWidget *root, const QString &hint)
    {
        for (Input *e : root->findChildren<Input *>())
            if (e->hint() == hint && e->isVisibleTo(root->window()))
                return e;
        return nullptr;
    }
    static void typeGrade(const QWidget *root, const QString &name)
    {
        QLineEdit *e = findChildOf(root, "Grade name (e.g. Grade 1)");
        QVERIFY(e);
        e->setText(name);
        QTest::keyClick(e, Qt::Key_Return);
    }
};

QTEST_MAIN(TstSyllabusPageShots)
#include "tst_syllabus_page_shots.moc"

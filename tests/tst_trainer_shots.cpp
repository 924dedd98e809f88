// Screenshots of the trainer's workspace, light and dark, wide and narrow:
// My Space, Institutes with the institute sheet, Library and Account.

#include "state/auth_controller.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/profile/store_dashboard_tab.h"
#include "ui/shell/floating_nav.h"
#include "ui/shell/nav_rail.h"
#include "ui/trainer/institutes_page.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/trainer/trainer_shell.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

const QByteArray kMe = R"({"user":{"name":"Meera Iyer","email":"meera.iyer@oakvantry.example","role":"trainer",
"trainerType":"individual","storeName":"Meera Iyer Maths"}})";
const QByteArray kDashboard = R"({"stats":{"visits":1840,"templates":18,"published":14,"drafts":4,"sold":212,
"earnings":48650,"ratingCount":57,"avgRating":4.6,"reviews":57},
"byCategory":[{"category":"Mathematics","count":11},{"category":"Olympiad","count":5}],
"recentReviews":[{"template":{"title":"Linear equations: 40 graded problems"},"user":{"name":"Arjun Nair"},
"comment":"The worked answers helped a lot.","rating":5}]})";
// The first record is current and has a slug, the second is past and has an empty one, so both
// kinds of card are in the picture. The dot in the detail makes it matter that this source is
// saved as UTF-8, which JSON expects.
const QByteArray kInstitutes = R"({"institutes":[
{"name":"Oakvantry Public School","slug":"oakvantry","current":true,"from":"June 2021","role":"Mathematics teacher",
"detail":"Grades 1 to 5 · class teacher of Grade 4 A"},
{"name":"Riverside Tutorials","slug":"","current":false,"from":"2016","to":"2021","role":"Tutor",
"detail":"Evening batches for Grades 9 and 10"}]})";
// The profile covers the variants worth seeing: subjects as objects and as plain text, a hidden
// job and a hidden award, and contact details that are set while showContact is false.
const QByteArray kProfile = R"({"name":"Meera Iyer","headline":"Mathematics teacher, Grades 1 to 5",
"about":"I teach mathematics through problems first and rules after. Olympiad coach on weekends.",
"qualification":"M.Sc. Mathematics, B.Ed.","experienceYears":9,"storeSlug":"meera-iyer","ilvaranId":"ILV-T-20417",
"subjects":["Mathematics","Statistics"],"languages":["English","Hindi","Marathi"],"targetExams":["NTSE"],
"city":"Pune","state":"Maharashtra","phone":"+91 98220 45678","website":"meeras-maths.example","showContact":false,
"workExperience":[{"institutionName":"Oakvantry Public School","fromYear":"2021","isCurrent":true,
"subjects":[{"subject":"Mathematics"},"Statistics"]},
{"institutionName":"Riverside Tutorials","fromYear":"2016","toYear":"2021","hidden":true,"subjects":["Mathematics"]}],
"achievements":[{"title":"Regional Mathematics Olympiad mentor","category":"Coaching","level":"State","year":"2024",
"description":"Four students reached the national round."},{"title":"Best teacher award","year":"2023","hidden":true}]})";
const QByteArray kSettings = R"({"storeName":"Meera Iyer Maths","storeSlug":"meera-iyer","upiId":"meera.iyer@okaxis",
"categories":["Mathematics","Olympiad","Worksheets"]})";
const QByteArray kTemplates = R"({"templates":[{"id":"t1","title":"Fractions drill","exam":"CBSE Class 10",
"subject":"Mathematics","questionCount":40,"price":0,"rating":{"average":4.5,"count":12},
"author":{"name":"Meera Iyer"}}],"total":1,"page":1,"pages":1})";

// The app and the frame come from FramedPage. The shell is only a borrowed pointer, set by
// showHome() and never deleted here.
struct Workspace : FramedPage {
    TrainerShell *shell = nullptr;

    Workspace(int width, bool dark)
    {
        // The theme is chosen before the shell is built, so every widget starts out in it.
        if (dark)
            app.settings->setThemeMode(ThemeMode::Dark);
        // Replies for all four destinations are scripted up front, so the test can move between
        // them without touching the service again.
        app.fake.on("GET", "/auth/me").json(kMe);
        app.fake.on("GET", "/store/dashboard").json(kDashboard);
        app.fake.on("GET", "/my-institutes").json(kInstitutes);
        app.fake.on("GET", "/profile").json(kProfile);
        app.fake.on("GET", "/store/settings").json(kSettings);
        app.fake.on("GET", "/templates").json(kTemplates);
        app.fake.on("GET", "/templates/filters").json(R"({"exams":["CBSE Class 10","NTSE"]})");
        // The shell is built only once the user is known, so that the first picture has the store
        // name in its header.
        QVERIFY(waitUntil([] { return lookup<AuthController>().user().has_value(); }));
        shell = showHome<TrainerShell>({width, 900});
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void go(const QString &label)
    {
        // The control depends on the width: at 1100 the rail is clicked, at 420 the bar.
        QWidget *bar = shell->showsRail() ? static_cast<QWidget *>(shell->findChild<NavRail *>())
                                          : static_cast<QWidget *>(shell->findChild<FloatingNav *>());
        QTest::mouseClick(findButton(bar, label), Qt::LeftButton);
    }
    void shoot(const QString &name)
    {
        // The picture is taken only after settle() has succeeded, so each call may follow straight
        // after a click or a scroll.
        QVERIFY(settle(frame.get()));
        // ILV_SCREENSHOTS has to expand to a string literal, since it is joined to "/trainer/" by
        // the compiler. The name "library_420_dark" ends up as library_420_dark.png in that
        // folder.
        QVERIFY(renderShot(frame.get(), QStringLiteral(ILV_SCREENSHOTS "/trainer/") + name + QStringLiteral(".png")));
    }
};

} // namespace

class TstTrainerShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void shots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        // 1100 and 420 lie on either side of the shell's 720 limit, so each theme is pictured with
        // the rail and with the bar.
        QTest::newRow("wide light") << 1100 << false;
        QTest::newRow("wide dark") << 1100 << true;
        QTest::newRow("narrow light") << 420 << false;
        QTest::newRow("narrow dark") << 420 << true;
    }
    // clang-format on
    void shots()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        Workspace w(width, dark);
        // Width and theme go into every file name, as in "_1100_light", so the four rows do not
        // overwrite each other's pictures.
        const QString suffix = QStringLiteral("_%1_%2").arg(width).arg(dark ? "dark" : "light");
        // The tab exists before its figures arrive, so the wait is for the dashboard itself.
        QVERIFY(waitUntil([&] {
            auto *tab = w.shell->findChild<StoreDashboardTab *>();
            return tab && tab->dashboard();
        }));
        w.shoot("myspace" + suffix);

        w.go("INSTITUTES");
        QVERIFY(waitUntil([&] {
            auto *page = w.shell->findChild<InstitutesPage *>();
            return page && page->institutes();
        }));
        w.shoot("institutes" + suffix);
        // The first card is the current school's.
        RollView *list = w.shell->findChild<InstitutesPage *>()->list();
        // The record's rectangle is not valid until the list has laid it out, and a click at its
        // centre would mean nothing before that.
        QTRY_VERIFY(list->recordRect(0).isValid());
        // The click goes to the viewport, which is the widget that receives mouse events in a
        // scrolling view, at the place the list gives for record 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->recordRect(0).center());
        QVERIFY(waitUntil([&] { return inPlace(w.frame.get(), "COPY PAGE LINK"); }));
        w.shoot("institute_sheet" + suffix);
        QAbstractButton *copyBtn = inPlace(w.frame.get(), "COPY PAGE LINK");
        QTest::mouseClick(copyBtn, Qt::LeftButton);
        // Copying closes the sheet. Waiting until it is gone leaves the page with its message for
        // the next picture.
        QTRY_VERIFY(!w.frame->findChild<QWidget *>("InstituteSheet"));
        w.shoot("institute_copied" + suffix);

        // The message goes at a tap, out of the later pictures.
        QTest::mouseClick(w.frame->messageBar(), Qt::LeftButton);
        w.go("LIBRARY");
        QVERIFY(waitUntil([&] { return w.app.fake.count("GET", "/templates") >= 1; }));
        w.shoot("library" + suffix);

        w.go("ACCOUNT");
        // The settings card appears only when both account reads have succeeded, so it also stands
        // for the profile being there.
        QVERIFY(waitUntil([&] { return w.shell->findChild<StoreSettingsCard *>(); }));
        w.shoot("account" + suffix);
        // Further down: the rest of the profile and the store settings.
        auto *scroll = w.shell->page()->findChild<QScrollArea *>();
        // The parts scroll to 800, 1600 and 2400 and are named account2 to account4, following the
        // first picture. A scroll bar limits the value to its maximum, so on a shorter page the
        // last parts show the bottom.
        for (int part = 1; part <= 3; ++part) {
            scroll->verticalScrollBar()->setValue(part * 800);
            w.shoot(QStringLiteral("account%1").arg(part + 1) + suffix);
        }
    }
};

// Widgets are shown and drawn here, so the test needs the full application that QTEST_MAIN
// creates.
QTEST_MAIN(TstTrainerShots)
#include "tst_trainer_shots.moc"

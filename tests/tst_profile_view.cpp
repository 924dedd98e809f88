// The institute's profile view: its four cards and the two chips.

#include "core/config.h"
#include "core/json.h"
#include "models/profile.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/profile/profile_view.h"
#include "ui/widgets/copy_chip.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPointer>
#include <QGuiApplication>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {
// Builds the view's input with the record's own decoder, so the tests state profiles as the JSON a
// service would send.
InstituteProfile profileOf(const QByteArray &json) { return InstituteProfile::fromJson(dec::parse(json).as_object()); }

// Every optional part is filled in, so each card has content. The single year is there for the
// singular wording of the note.
const QByteArray kFull = R"({"institutionName":"Oakvantry High School","storeSlug":"oakvantry","ilvaranId":"ILV-48213",
"about":"A day school.","board":"CBSE","founded":"1987","address":"14 Temple Road","city":"Kochi","state":"Kerala",
"pincode":"682011","phone":"0484 555","website":"oak.example","showContact":true,
"institute":{"academicYear":"2025-26","grades":12,"years":1,"students":1284,"staff":86,"teaching":61,"nonTeaching":25,"alumni":4310}})";

// Gives an empty string when the label is missing, so a comparison fails with a readable
// difference and not a crash.
QString glanceNote(const QWidget *view)
{
    auto *l = view->findChild<QLabel *>("GlanceNote");
    return l ? l->text() : QString();
}
} // namespace

// Builds the view from a decoded profile and reads it back as a user would: by shown text,
// accessible names, clicks, keys and the clipboard. The first three tests cover what appears for
// full, sparse and hidden data and how the tiles are arranged. The other three cover the chips,
// whose copied mark ends on a timer, so they depend on real time and on the event loop being
// blocked or run at the right moments.
class TstProfileView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cards()
    {
        // Declared before the view, so it is destroyed after it.
        TestApp app;
        ProfileView view(profileOf(kFull), [](InstituteProfile) {});
        view.resize(460, 1200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(showsText(&view, "Oakvantry High School"));
        // Only two initials are used, although the name has three words.
        QVERIFY(findByName(&view, "OH"));
        QVERIFY(showsText(&view, "CBSE · est. 1987 · Kochi, Kerala"));
        QVERIFY(showsText(&view, "Counted · 2025-26"));
        // Each tile's accessible name holds its count and its label together, so a count under the
        // wrong label fails. The tile's text is passed along as the failure message.
        for (const char *tile :
             {"1284 STUDENTS", "12 GRADES", "86 STAFF", "61 TEACHING", "25 NON-TEACHING", "4310 ON RECORD"})
            QVERIFY2(findByName(&view, tile), tile);
        // One year reads "1 academic year"; the plural is covered by the variants below.
        QCOMPARE(glanceNote(&view), QString("Counted from your roster and staff list — nothing here is typed in, so it "
                                            "can’t drift. 1 academic year on ilvaran."));
        for (const char *row : {"BOARD", "FOUNDED", "ADDRESS", "PHONE", "WEBSITE"})
            QVERIFY2(showsText(&view, row), row);
        // The four address fields are joined into one row.
        QVERIFY(showsText(&view, "14 Temple Road, Kochi, Kerala, 682011"));
        // Contact details are public in this profile, so there is nothing to warn about.
        QVERIFY(!view.findChild<QWidget *>("Callout"));
        QVERIFY(findButton(&view, "EDIT"));
        // Manage starts closed; its header opens it.
        QVERIFY(!showsText(&view, "1284 on the roll"));
        QTest::mouseClick(findButton(&view, "Manage"), Qt::LeftButton);
        QVERIFY(showsText(&view, "1284 on the roll"));
        QVERIFY(showsText(&view, "86 employed"));
        QVERIFY(showsText(&view, "12 grades this year"));
    }

    // clang-format off
    void glanceColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        // The six tiles fall into two rows in the narrow column and into a single row at 900.
        QTest::newRow("account column") << 460 << 2;
        QTest::newRow("wide") << 900 << 1;
    }
    // clang-format on
    void glanceColumns()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        TestApp app;
        ProfileView view(profileOf(kFull), [](InstituteProfile) {});
        view.resize(width, 1400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Distinct tops give the number of rows. y() is relative to the parent, so this works only
        // while all tiles share one.
        QSet<int> ys;
        QWidget *first = nullptr;
        for (QWidget *w : view.findChildren<QWidget *>("StatTile")) {
            ys.insert(w->y());
            first = w;
        }
        // With no tiles the set is empty and this fails, which returns before the pointer below is
        // used.
        QCOMPARE(ys.size(), rows);
        // Tiles keep a width to height ratio of about 1.3, as in 130 by 100. One tile is measured,
        // the last one the loop saw.
        QVERIFY(qAbs(first->width() / qreal(first->height()) - 1.3) < 0.05);
    }

    // clang-format off
    void variants_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("idChip");
        QTest::addColumn<bool>("linkChip");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("lockNote");
        QTest::addColumn<QString>("note");
        // The note without its closing sentence on years, which is expected only when the profile
        // has a number of years.
        const QString base = "Counted from your roster and staff list — nothing here is typed in, so it can’t drift.";
        QTest::newRow("bare") << QByteArray(R"({"name":"X"})") << false << false << QStringList{} << false << base;
        // A phone is saved but not public: no PHONE row, and the lock note says why. Four years
        // give the plural.
        QTest::newRow("contact hidden")
            << QByteArray(R"({"name":"X","ilvaranId":"I-1","phone":"12","showContact":false,"institute":{"years":4}})")
            << true << false << QStringList{} << true << base + " 4 academic years on ilvaran.";
        // Contact may be shown, but there is none: neither empty rows nor the lock note appear.
        // The slug alone brings the link chip.
        QTest::newRow("contact shown but empty")
            << QByteArray(R"({"name":"X","storeSlug":"x","showContact":true,"board":"ICSE"})") << false << true
            << QStringList{"BOARD"} << false << base;
    }
    // clang-format on
    void variants()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, idChip);
        QFETCH(bool, linkChip);
        QFETCH(QStringList, rows);
        QFETCH(bool, lockNote);
        QFETCH(QString, note);
        TestApp app;
        ProfileView view(profileOf(json), [](InstituteProfile) {});
        view.resize(460, 1000);
        view.show();
        QCOMPARE(view.findChild<QWidget *>("IlvaranId") != nullptr, idChip);
        QCOMPARE(view.findChild<QWidget *>("PublicLink") != nullptr, linkChip);
        // All five labels are checked in each case, so a row that should be missing is caught as
        // well.
        for (const char *row : {"BOARD", "FOUNDED", "ADDRESS", "PHONE", "WEBSITE"})
            QCOMPARE(showsText(&view, row), rows.contains(row));
        QCOMPARE(showsText(&view, "Your phone and website are saved but kept off your public page."), lockNote);
        QCOMPARE(glanceNote(&view), note);
        // Looks for the key in the JSON text itself, so a row added later with a description skips
        // this check.
        if (!QByteArray(json).contains("about"))
            QVERIFY(showsText(&view, "No description yet — tell students and teachers what your school is known for."));
        if (!QByteArray(json).contains("academicYear"))
            QVERIFY(showsText(&view, "Counted from your roster"));
    }

    // The mark lasts 1.6 s from the first tap; a second tap does not lengthen it
    // nor cut a later mark short.
    void copiedMark()
    {
        TestApp app;
        ProfileView view(profileOf(kFull), [](InstituteProfile) {});
        view.show();
        auto *chip = qobject_cast<QAbstractButton *>(view.findChild<QWidget *>("IlvaranId"));
        QVERIFY(chip);
        // The accessible name carries the chip's state, so the mark can be read without looking at
        // pixels.
        QCOMPARE(chip->accessibleName(), QString("ID ILV-48213 COPY"));
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ILV-48213"));
        QCOMPARE(chip->accessibleName(), QString("ID ILV-48213 COPIED"));
        // The second tap 0.7 s later, and the loop's next turn 1.8 s after
        // the first: the first tap's end has come due, a lengthened one not.
        stall(700);
        // If this tap restarted the mark, it would end at 700 + 1600 = 2300 ms, still ahead when
        // the check below runs at about 1800 ms.
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(chip->accessibleName().endsWith("COPIED"));
        stall(1100);
        // The stalls do not run the event loop, so the timer that came due meanwhile gets its turn
        // here.
        flushPosted();
        QCOMPARE(chip->accessibleName(), QString("ID ILV-48213 COPY"));
        // A tap right after the mark ended gets its whole 1.6 s: the second
        // tap above left no end behind. The clock starts before the tap; a
        // coarse timer may fire up to 5 % early.
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(chip, Qt::LeftButton);
        QVERIFY(chip->accessibleName().endsWith("COPIED"));
        // The long limit only keeps a slow machine from failing; the time that matters is the
        // lower bound below. "COPIED" does not end in "COPY", so the wait cannot finish early.
        QVERIFY(waitUntil([&] { return chip->accessibleName().endsWith("COPY"); }, 10000));
        // For a mark of 1600 ms the bound is 1520 ms. An end left over from the second tap would
        // come due about 500 ms into this mark and fail here.
        QVERIFY2(clock.elapsed() >= CopyChip::kMarkMs * 95 / 100, qPrintable(QString::number(clock.elapsed())));
    }

    void closedWhileCopied()
    {
        TestApp app;
        // On the heap so that it can be deleted while the mark is still showing.
        auto *view = new ProfileView(profileOf(kFull), [](InstituteProfile) {});
        view->show();
        // A QPointer turns null when its widget is destroyed, which shows below that the chip went
        // with the view.
        QPointer<QWidget> chip = view->findChild<QWidget *>("IlvaranId");
        QTest::mouseClick(qobject_cast<QAbstractButton *>(chip.data()), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ILV-48213"));
        delete view;
        QVERIFY(!chip);
        quietFor(1700); // the reset comes due with the chip gone
        // It touched nothing: the copied id stays, and no window came back.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ILV-48213"));
        // Needs the view to be gone and no other top-level widget left.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void publicLink()
    {
        FramedPage s;
        // The message appears at the bottom of the window's frame.
        auto *view = s.showHome<ProfileView>({460, 900}, profileOf(kFull), [](InstituteProfile) {});
        TestFrame &window = *s.frame;
        QAbstractButton *chip = findButton(view, "PUBLIC PAGE");
        QVERIFY(chip);
        // The chip is worked by keyboard here: it takes focus as if by Tab and is pressed with
        // Enter.
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, Qt::Key_Enter);
        // The link is the public site's base, "/s/" and the profile's storeSlug.
        QVERIFY(
            waitUntil([&] { return QGuiApplication::clipboard()->text() == AppConfig::publicWeb() + "/s/oakvantry"; }));
        // Searched from the window and not from the view, because the message belongs to the frame
        // around the page.
        QVERIFY(showsText(&window, "Public page link copied."));
        // The address itself is never shown.
        QVERIFY(!showsText(&window, AppConfig::publicWeb() + "/s/oakvantry"));
    }
};

QTEST_MAIN(TstProfileView)
#include "tst_profile_view.moc"

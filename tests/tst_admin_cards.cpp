// The admin panel's read-only cards: the percentage and sentence texts, who
// lands in which access tile, the meters and the activity list.

#include "ui/institute/admin/admin_cards.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <limits>

using namespace ilv;

namespace {

// Collects tags at any depth below the widget. Callers compare whole lists, so both the order and
// the absence of further tags are checked.
QStringList tagTexts(const QWidget *w)
{
    QStringList out;
    for (Tag *t : w->findChildren<Tag *>())
        out << t->text();
    return out;
}

QString labelText(const QWidget *in, const char *name)
{
    auto *l = in->findChild<QLabel *>(name);
    return l ? l->text() : QStringLiteral("<none>");
}

// Gives null while the tile hasn't been made. Callers that use the result directly must first wait
// for the tiles.
AccessTile *tile(const QWidget *card, const QString &label)
{
    for (AccessTile *t : card->findChildren<AccessTile *>())
        if (t->accessibleName() == label)
            return t;
    return nullptr;
}

QStringList tileValues(const QWidget *w)
{
    QStringList out;
    for (StatTile *t : w->findChildren<StatTile *>())
        out << t->value();
    return out;
}

} // namespace

// Each test fills plain summary structs, builds a card from them and reads back its child widgets
// by type or object name; no service is involved. Tests that need rows or tiles open and show the
// card first, since those are made only when they can be seen.
class TstAdminCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void percent_data()
    {
        QTest::addColumn<std::optional<double>>("pct");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::optional<double>() << "\u2014";
        // A whole number still gets one decimal, so 45 reads as 45.0%.
        QTest::newRow("whole") << std::optional<double>(45) << "45.0%";
        QTest::newRow("half") << std::optional<double>(62.5) << "62.5%";
        QTest::newRow("over a hundred") << std::optional<double>(150) << "150.0%";
        QTest::newRow("zero") << std::optional<double>(0) << "0.0%";
        // In doubles 0.1 + 0.2 is slightly more than 0.3. The text must carry enough digits to
        // read back as the same value, so it isn't rounded to 0.3.
        QTest::newRow("shortest that reads back") << std::optional<double>(0.1 + 0.2) << "0.30000000000000004%";
        QTest::newRow("a third") << std::optional<double>(100.0 / 3) << "33.333333333333336%";
        // Very small and very large values are written out in plain digits, with no exponent: 1e-7
        // has six zeros after the point before its 1.
        QTest::newRow("tiny") << std::optional<double>(1e-7) << "0.0000001%";
        QTest::newRow("huge") << std::optional<double>(1e22) << "10000000000000000000000.0%";
        // Infinity is treated like a missing percentage and shows the dash.
        QTest::newRow("not finite") << std::optional<double>(std::numeric_limits<double>::infinity()) << "\u2014";
    }
    // clang-format on
    void percent()
    {
        QFETCH(std::optional<double>, pct);
        QFETCH(QString, text);
        QCOMPARE(percentText(pct), text);
    }

    // clang-format off
    void feesSentence_data()
    {
        QTest::addColumn<qint64>("settled");
        QTest::addColumn<qint64>("students");
        QTest::addColumn<QString>("text");
        // The clause is expected only when there are students and none has settled: 0 of 5 gets
        // it, while 0 of 0 and 2 of 5 don't.
        const QString termly =
            " \u2014 fees here are termly, so a part-paid record is the normal state mid-year";
        QTest::newRow("nobody") << qint64(0) << qint64(0) << "0 of 0 students have paid in full.";
        QTest::newRow("none settled") << qint64(0) << qint64(5) << "0 of 5 students have paid in full" + termly + ".";
        QTest::newRow("some settled") << qint64(2) << qint64(5) << "2 of 5 students have paid in full.";
    }
    // clang-format on
    void feesSentence()
    {
        QFETCH(qint64, settled);
        QFETCH(qint64, students);
        QFETCH(QString, text);
        // The ilv:: is needed: inside this class the plain name finds the test slot, which hides
        // the function of the same name.
        QCOMPARE(ilv::feesSentence(settled, students), text);
        FeesSummary s;
        s.settled = settled;
        s.students = students;
        FeesControl card(s);
        // The card must show the same sentence as the free function for the same counts.
        QCOMPARE(labelText(&card, "FeesSentence"), text);
    }

    // Holders match the area's key exactly; an unheld area shows its
    // description; a key matching no area puts nobody anywhere.
    void accessTiles()
    {
        const QList<AccessArea> areas{{"fees", "Fees", "Collect payments.", true},
                                      {"students", "Students", "Enrol students.", false},
                                      {"store", "Store", "The public profile.", false}};
        // Ravi's "Fees" differs from the key "fees" in its capital and "nowhere" is no area, so he
        // appears in no tile. That leaves Meera under fees, Meera and Anu under students, and
        // nobody under store.
        const QList<AccessStaff> staff{
            {"Meera Iyer", {"fees", "students"}}, {"Ravi Kumar", {"Fees", "nowhere"}}, {"Anu Thomas", {"students"}}};
        StaffAccess card(areas, staff);
        QCOMPARE(card.badgeTag()->text(), "3");
        QVERIFY(!card.isOpen());
        // Tiles are made once they can be seen.
        QVERIFY(!tile(&card, "Fees"));
        card.resize(800, 900);
        card.show();
        QTest::mouseClick(card.header(), Qt::LeftButton);
        // Store is the last area, so the tiles before it are looked up only once it exists.
        QTRY_VERIFY(tile(&card, "Store"));

        AccessTile *fees = tile(&card, "Fees");
        QVERIFY(fees->isSensitive());
        QCOMPARE(labelText(fees, "HolderCount"), "1");
        // The sensitive mark comes before the holders, whose names the tile puts in capitals.
        // holdersOf, checked at the end, returns them as written.
        QCOMPARE(tagTexts(fees), (QStringList{"SENSITIVE", "MEERA IYER"}));
        QVERIFY(!fees->findChild<QLabel *>("AreaDesc"));

        AccessTile *students = tile(&card, "Students");
        QCOMPARE(labelText(students, "HolderCount"), "2");
        QCOMPARE(tagTexts(students), (QStringList{"MEERA IYER", "ANU THOMAS"}));

        AccessTile *store = tile(&card, "Store");
        QCOMPARE(labelText(store, "HolderCount"), "0");
        QCOMPARE(labelText(store, "AreaDesc"), "The public profile.");
        QVERIFY(tagTexts(store).isEmpty());

        QCOMPARE(holdersOf("fees", staff), QStringList{"Meera Iyer"});
        QVERIFY(holdersOf("nowhere-else", staff).isEmpty());
    }

    void feesTiles()
    {
        FeesSummary s;
        s.year = "2025-26";
        s.students = 48;
        s.billed = 2016000;
        s.collected = 1159500;
        s.outstanding = 856500;
        // With pct unset the last tile shows a dash and the meter stands at zero. Amounts use
        // Indian grouping, the last three digits and then pairs: 2016000 becomes 20,16,000.
        FeesControl none(s);
        QCOMPARE(none.badgeTag()->text(), "48");
        QVERIFY(none.isOpen());
        QCOMPARE(tileValues(&none), (QStringList{"\u20b920,16,000", "\u20b911,59,500", "\u20b98,56,500", "\u2014"}));
        QCOMPARE(none.findChild<Meter *>("FeesMeter")->fraction(), 0.0);
        // Only the meter is limited: 150 fills it to 1.0, while the tile still says 150.0%.
        s.pct = 150;
        FeesControl over(s);
        QCOMPARE(tileValues(&over).last(), "150.0%");
        QCOMPARE(over.findChild<Meter *>("FeesMeter")->fraction(), 1.0);
    }

    // clang-format off
    void salary_data()
    {
        QTest::addColumn<qint64>("month");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<std::optional<double>>("meter");
        // The meter is the paid share of paid plus pending: 300 / (300 + 100) gives 75.
        QTest::newRow("three quarters") << qint64(3) << qint64(300) << qint64(100) << "Payroll \u00b7 March 2026"
                                        << std::optional<double>(75);
        // With nothing paid or pending there is no total to divide by, so the meter has no
        // percentage at all, which differs from 0.
        QTest::newRow("nothing due") << qint64(12) << qint64(0) << qint64(0) << "Payroll \u00b7 December 2026"
                                     << std::optional<double>();
        // Months outside 1 to 12 have no name, and the empty name leaves two spaces before the
        // year.
        QTest::newRow("month 0") << qint64(0) << qint64(1) << qint64(0) << "Payroll \u00b7  2026"
                                 << std::optional<double>(100);
        QTest::newRow("month 13") << qint64(13) << qint64(0) << qint64(5) << "Payroll \u00b7  2026"
                                  << std::optional<double>(0);
        // Adding paid and pending as qint64 would overflow here. The expected 50 holds only if the
        // share is worked out without that sum.
        const qint64 big = std::numeric_limits<qint64>::max();
        QTest::newRow("sum beyond 64 bits") << qint64(1) << big << big << "Payroll \u00b7 January 2026"
                                            << std::optional<double>(50);
    }
    // clang-format on
    void salary()
    {
        QFETCH(qint64, month);
        QFETCH(qint64, paid);
        QFETCH(qint64, pending);
        QFETCH(QString, subtitle);
        QFETCH(std::optional<double>, meter);
        SalarySummary s;
        s.month = month;
        s.year = 2026;
        s.paid = paid;
        s.pending = pending;
        // The tags follow each person's own credit, not the totals: a "paid" credit reads
        // CREDITED, and no credit reads PENDING.
        s.staff = {SalaryStaff{"Meera Iyer", "OAK-S-001", "Maths teacher", 58000, SalaryCredit{"paid"}},
                   SalaryStaff{"Ravi Kumar", "", "", 52000, std::nullopt}};
        SalaryControl card(s);
        shownOpen(card);
        QVERIFY(showsSubtitle(&card, subtitle));
        QCOMPARE(card.badgeTag()->text(), "2");
        QCOMPARE(card.findChild<Meter *>("SalaryMeter")->percent(), meter);
        QCOMPARE(tagTexts(card.findChild<QWidget *>("SalaryList")), (QStringList{"CREDITED", "PENDING"}));
    }

    void activity()
    {
        Activity empty({});
        QCOMPARE(empty.badgeTag()->text(), "0");
        auto *note = qobject_cast<EmptyNote *>(empty.child());
        QVERIFY(note);
        QCOMPARE(note->text(), "Nothing recorded yet.");

        // Only "student" and "seat" match a known kind here. "Staff" with a capital and the empty
        // kind both fall back to the circle.
        const QList<ActivityEvent> events{{"student", "Student enrolled", "Arjun Nair", std::nullopt},
                                          {"seat", "Sections shuffled", "Grade 2", std::nullopt},
                                          {"Staff", "Case differs", "", std::nullopt},
                                          {"", "No kind", "", std::nullopt}};
        Activity card(events);
        shownOpen(card);
        QCOMPARE(card.badgeTag()->text(), "4");
        QList<Icon> icons;
        for (IlvIcon *i : card.findChildren<IlvIcon *>("ActivityIcon"))
            icons << i->icon();
        QCOMPARE(icons, (QList<Icon>{Icon::cap, Icon::crossingArrows, Icon::circle, Icon::circle}));
        // An event without a time keeps its age label, with empty text.
        QCOMPARE(labelText(&card, "ActivityAge"), "");
    }

    // A payroll of thousands: the rows near the list's view are made, in
    // order, the list stays within its cap, and scrolling to the end makes
    // the last entries (and drops the first).
    void longSalaryList()
    {
        SalarySummary s;
        s.month = 3;
        s.year = 2026;
        // Even numbers are credited and odd ones are not. The number in each name lets the checks
        // below tell which part of the list has been made.
        for (int i = 0; i < 5000; ++i)
            s.staff << SalaryStaff{
                QStringLiteral("Staff %1").arg(i), QStringLiteral("S-%1").arg(i), "Teacher", 1000 + i,
                i % 2 ? std::optional<SalaryCredit>() : std::optional<SalaryCredit>(SalaryCredit{"paid"})};
        SalaryControl card(s);
        shownOpen(card);
        QCOMPARE(card.badgeTag()->text(), "5000");
        auto *list = card.findChild<CappedScroll *>("SalaryList");
        QVERIFY(list);
        QCOMPARE(list->sizeHint().height(), SalaryControl::kListCap);
        // Looks the rows up afresh on each call, because scrolling makes and drops them and kept
        // pointers could go stale.
        const auto names = [&] {
            QStringList out;
            for (QWidget *row : card.findChildren<QWidget *>("SalaryEntry"))
                out << row->accessibleName();
            return out;
        };
        QStringList shown = names();
        QVERIFY(shown.contains("Staff 0"));
        // Far fewer rows than the 5000 entries may exist at once, both here and after scrolling.
        QVERIFY(shown.size() < 100);
        QVERIFY(!shown.contains("Staff 4999"));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QTRY_VERIFY(names().contains("Staff 4999"));
        QTRY_VERIFY(!names().contains("Staff 0"));
        QVERIFY(names().size() < 100);
    }

private:
    // Opens the card only if it is closed, since toggling an open one would shut it. A failed
    // QVERIFY here leaves only this helper, not the calling test.
    static void shownOpen(CollapseCard &card)
    {
        card.resize(600, 900);
        if (!card.isOpen())
            card.toggle();
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Delivers the pending layout requests now, so callers can check rows and sizes right away
        // without waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // The whole text must match, so the double space of a month without a name counts too.
    static bool showsSubtitle(const CollapseCard *card, const QString &text)
    {
        for (QLabel *l : card->findChildren<QLabel *>())
            if (l->text() == text)
                return true;
        return false;
    }
};

QTEST_MAIN(TstAdminCards)
#include "tst_admin_cards.moc"

// The text functions: amounts, ages and initials.

#include "ui/widgets/text_functions.h"

#include <QTest>

#include <limits>

using namespace ilv;

// Checks three text functions against fixed expected strings: rupee amounts with Indian digit
// grouping, the age of a time as a short phrase or a date, and one or two initials taken from a
// name. Qt Test pairs a slot with the slot of the same name plus _data: the data slot fills a
// table, then the test slot runs once per row and fetches that row's columns. The reference time
// is passed in as an argument, so results don't depend on the clock.
class TstKitText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void money_data()
    {
        // QFETCH finds a column by this name and checks its type, so the names and types here must
        // match those in money(). The qint64 casts on the rows are needed because a plain int
        // would not match the column type.
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("₹0");
        QTest::newRow("500") << qint64(500) << QStringLiteral("₹500");
        QTest::newRow("1000") << qint64(1000) << QStringLiteral("₹1,000");
        QTest::newRow("lakh") << qint64(100000) << QStringLiteral("₹1,00,000");
        // The last three digits form one group and the rest go in pairs: 1234567 splits into 12,
        // 34 and 567.
        QTest::newRow("1234567") << qint64(1234567) << QStringLiteral("₹12,34,567");
        QTest::newRow("crore") << qint64(10000000) << QStringLiteral("₹1,00,00,000");
        QTest::newRow("negative") << qint64(-2500) << QStringLiteral("-₹2,500");
        QTest::newRow("negative small") << qint64(-7) << QStringLiteral("-₹7");
        QTest::newRow("max") << std::numeric_limits<qint64>::max()
                             << QStringLiteral("₹92,23,37,20,36,85,47,75,807");
        // The magnitude of this value is one more than the qint64 maximum, so it can't be had by
        // negating within qint64.
        QTest::newRow("min") << std::numeric_limits<qint64>::min()
                             << QStringLiteral("-₹92,23,37,20,36,85,47,75,808");
    }
    // clang-format on
    void money()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        // The qualifier is needed because this slot's own name hides the namespace function.
        QCOMPARE(ilv::money(amount), text);
    }

    // clang-format off
    void since_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << QStringLiteral("0s ago");
        QTest::newRow("42s") << qint64(42) << QStringLiteral("42s ago");
        QTest::newRow("59s") << qint64(59) << QStringLiteral("59s ago");
        QTest::newRow("60s") << qint64(60) << QStringLiteral("1m ago");
        QTest::newRow("3599s") << qint64(3599) << QStringLiteral("59m ago");
        QTest::newRow("3600s") << qint64(3600) << QStringLiteral("1h ago");
        QTest::newRow("86399s") << qint64(86399) << QStringLiteral("23h ago");
        QTest::newRow("1d") << qint64(86400) << QStringLiteral("1d ago");
        // Units are whole and rounded down: 29 days and 23 hours is still under 30 days, so it
        // reads 29d.
        QTest::newRow("29d23h") << qint64(29 * 86400 + 23 * 3600) << QStringLiteral("29d ago");
        // From 30 days on, the text is a date: 30 days before 5 March 2025 is 3 February.
        QTest::newRow("30d") << qint64(30 * 86400) << QStringLiteral("3 Feb 2025");
        // A negative age puts the time after now, and it's clamped to zero.
        QTest::newRow("future") << qint64(-500) << QStringLiteral("0s ago");
        QTest::newRow("far future") << qint64(-10 * 86400) << QStringLiteral("0s ago");
    }
    // clang-format on
    void since()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
        QCOMPARE(ilv::since(now.addSecs(-secondsAgo), now), text);
    }

    void sinceEdges()
    {
        const QDateTime now(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
        QCOMPARE(ilv::since(std::nullopt, now), QString());
        QCOMPARE(ilv::since(QDateTime(), now), QString());
        // Part seconds are truncated, not rounded.
        QCOMPARE(ilv::since(now.addMSecs(-59999), now), QStringLiteral("59s ago"));
        // The date is the time's own, in its own zone.
        const QDateTime late(QDate(2025, 3, 5), QTime(23, 30), Qt::OffsetFromUTC, 5 * 3600);
        // 23:30 at five hours ahead is 18:30 UTC, so conversion to a zone six hours ahead would
        // give 6 March.
        QCOMPARE(ilv::since(late, late.addDays(40)), QStringLiteral("5 Mar 2025"));
    }

    // clang-format off
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("spaces") << QStringLiteral("   \t  ") << QStringLiteral("?");
        QTest::newRow("spaced") << QStringLiteral("   mary    ann  ") << QStringLiteral("MA");
        // The first two words count, not the first and last.
        QTest::newRow("three words") << QStringLiteral("ada lovelace king") << QStringLiteral("AL");
        QTest::newRow("one") << QStringLiteral("x") << QStringLiteral("X");
        QTest::newRow("tab and newline") << QStringLiteral("ravi\n\tkumar") << QStringLiteral("RK");
        QTest::newRow("non-breaking space") << QStringLiteral("ravi\u00a0kumar") << QStringLiteral("RK");
        QTest::newRow("devanagari") << QStringLiteral("अमित शर्मा") << QStringLiteral("अश");
        // A character outside the basic plane stays whole.
        QTest::newRow("astral") << QStringLiteral("\U0001D49Cb c") << QStringLiteral("\U0001D49CC");
        QTest::newRow("emoji") << QStringLiteral("😀 smile") << QStringLiteral("😀S");
        // The accent is a separate code point, and it must stay with its letter when that is cut
        // out and upper-cased.
        QTest::newRow("combining") << QStringLiteral("e\u0301mile zola") << QStringLiteral("E\u0301Z");
    }
    // clang-format on
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(initialsOf(name), initials);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstKitText)
#include "tst_kit_text.moc"

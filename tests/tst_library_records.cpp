// Library records: templates and pages as the reply carries them.

#include "core/json.h"
#include "models/template.h"

#include <QTest>

using namespace ilv;

namespace {
// Returns the object by value, so it outlives the temporary that dec::parse gives. The text must
// have an object at its top, or as_object() has nothing to yield.
json::object obj(const QByteArray &text) { return dec::parse(text).as_object(); }
} // namespace

class TestLibraryRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void numbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("price");
        QTest::addColumn<double>("rating");
        // Plain JSON numbers pass through: a price of 499 as a whole number, a rating of 4.26 as a
        // real one.
        QTest::newRow("numbers") << QByteArray(R"({"price":499,"ratingAverage":4.26})") << qint64(499)
                                 << 4.26;
        QTest::newRow("whole text, real text")
            << QByteArray(R"({"price":"350","ratingAverage":"4.5"})") << qint64(350) << 4.5;
        // A fractional number loses its fraction instead of being rounded: 499.9 gives 499, not
        // 500. A whole 4 still reads as the real 4.0.
        QTest::newRow("fraction cut")
            << QByteArray(R"({"price":499.9,"ratingAverage":4})") << qint64(499) << 4.0;
        // Text is stricter than a number. "350" above reads as 350, but "499.5" is not a whole
        // number and gives 0, not 499.
        QTest::newRow("fractional price text") << QByteArray(R"({"price":"499.5"})") << qint64(0) << 0.0;
        QTest::newRow("missing") << QByteArray("{}") << qint64(0) << 0.0;
        // A value of an unfitting kind falls back to zero without throwing: true does not become
        // 1, and "high" is no number.
        QTest::newRow("other kinds") << QByteArray(R"({"price":true,"ratingAverage":"high"})") << qint64(0)
                                     << 0.0;
    }
    // clang-format on
    void numbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, price);
        QFETCH(double, rating);
        const Template t = Template::fromJson(obj(json));
        QCOMPARE(t.price, price);
        QCOMPARE(t.ratingAverage, rating);
    }

    void fieldsAndTexts()
    {
        const Template t = Template::fromJson(
            obj(R"({"_id":"x","slug":"s","title":"JEE Physics","exam":null,"subjects":[5,"Maths","",null,2.5],)"
                R"("questionCount":"120","ratingCount":8,"salesCount":3.7,"category":"c"})"));
        QCOMPARE(t.title, QStringLiteral("JEE Physics"));
        // QCOMPARE takes a null and an empty QString as equal, so this accepts either form for a
        // null exam.
        QCOMPARE(t.exam, QString());
        // Each element's text form, empty ones and null included.
        QCOMPARE(t.subjects, (QStringList{"5", "Maths", "", "null", "2.5"}));
        QCOMPARE(t.questionCount, qint64(120));
        QCOMPARE(t.ratingCount, qint64(8));
        // The counts follow the same rule as the price: 3.7 is cut to 3, and the text "120" above
        // reads as 120.
        QCOMPARE(t.salesCount, qint64(3));
        // A null list reads as an empty one, while a text in its place throws; see the "subjects a
        // text" row of page_data().
        QVERIFY(Template::fromJson(obj(R"({"subjects":null})")).subjects.isEmpty());
    }

    // clang-format off
    void page_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("pages");
        // Empty objects still count as templates, so two of them give a count of 2. The number of
        // pages may come as text.
        QTest::newRow("full")
            << QByteArray(R"({"templates":[{},{}],"pagination":{"page":1,"pages":"3","total":30}})") << false
            << 2 << qint64(3);
        QTest::newRow("no pagination") << QByteArray(R"({"templates":[{}]})") << false << 1 << qint64(0);
        QTest::newRow("null pagination")
            << QByteArray(R"({"pagination":null,"templates":null})") << false << 0 << qint64(0);
        // Null is let through as if the member were missing, but a value of another kind, such as
        // this list, must throw.
        QTest::newRow("pagination a list") << QByteArray(R"({"pagination":[]})") << true << 0 << qint64(0);
        QTest::newRow("templates an object") << QByteArray(R"({"templates":{}})") << true << 0 << qint64(0);
        QTest::newRow("template not an object")
            << QByteArray(R"({"templates":["t"]})") << true << 0 << qint64(0);
        // One bad template fails the whole page; it is not skipped.
        QTest::newRow("subjects a text")
            << QByteArray(R"({"templates":[{"subjects":"Maths"}]})") << true << 0 << qint64(0);
    }
    // clang-format on
    void page()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(int, count);
        QFETCH(qint64, pages);
        try {
            const TemplatePage p = TemplatePage::fromJson(obj(json));
            // Reached only if fromJson() returned, so a row that should have thrown fails here.
            // The catch below makes the opposite check.
            QVERIFY(!fails);
            QCOMPARE(p.templates.size(), count);
            QCOMPARE(p.pages, pages);
            // Zero pages in the table means the reply had no pagination, or a null one, so the
            // other numbers must be zero too.
            if (!pages) {
                QCOMPARE(p.page, qint64(0));
                QCOMPARE(p.total, qint64(0));
            }
        } catch (const DecodeError &) {
            QVERIFY(fails);
        }
    }
};

QTEST_GUILESS_MAIN(TestLibraryRecords)
#include "tst_library_records.moc"

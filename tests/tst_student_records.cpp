// Decoding of the student records, the academic history and what is derived
// from them.

#include "core/clock.h"
#include "core/json.h"
#include "models/student.h"

#include <QTest>

using namespace ilv;

namespace {
// Decodes short JSON texts into the student, preview, filter, exam and history models and compares
// the fields and what is derived from them, then checks the body that a draft sends back. obj()
// parses a text and returns its object, the form the fromJson calls take. The cases mark the line
// between lenient reading, such as a number taken as text or a missing list as empty, and a
// DecodeError for a list or object of the wrong JSON type. The tests share no state but the clock,
// which a Clock::Fixed pins while it lives.
json::object obj(const QByteArray &text) { return dec::parse(text).as_object(); }
} // namespace

// The data rows write a missing result as a stand-alone value: -1 for no percentage, an empty text
// for no label or a key left out.
class TstStudentRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Roll number and class come as JSON numbers and must end up as text, since the model also has
    // to hold values such as "15A".
    void fields()
    {
        const Student s = Student::fromJson(obj(R"({"_id":"st1","instituteId":"OAK-7","rollNo":15,
            "className":10,"section":"A","academicYear":"2024-2025","status":"active",
            "dateOfBirth":"2010-02-03T00:00:00.000Z","admissionDate":"2019-6-1","exitDate":null,
            "aadhaar":"123456789012","photo":"p.png","nationality":"Indian","account":{}})"));
        QCOMPARE(s.id, QString("st1"));
        QCOMPARE(s.rollNo, QString("15"));
        QCOMPARE(s.className, QString("10"));
        // The date part is kept as written. Converting the midnight UTC time to a zone west of it
        // would give the day before.
        QCOMPARE(s.dateOfBirth, QString("2010-02-03"));
        // "2019-6-1" lacks the two-digit month and day, so it is dropped to empty instead of being
        // kept half valid. A null date ends up empty too.
        QCOMPARE(s.admissionDate, QString());
        QCOMPARE(s.exitDate, QString());
        QVERIFY(s.active());
        QCOMPARE(s.classLabel(), QString("Class 10-A"));
        QCOMPARE(s.aadhaarMasked(), QString("XXXX XXXX 9012"));
        QVERIFY(!Student::fromJson(obj(R"({"status":"inactive"})")).active());
    }

    // clang-format off
    void aadhaar_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("masked");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no digits") << QString("n/a") << QString();
        // With fewer than four digits, showing the "last four" would show the whole number, so
        // dots stand in for it.
        QTest::newRow("two digits") << QString("12") << QString("••••");
        // The dashes do not count: five characters are typed, but just three digits.
        QTest::newRow("three digits") << QString("1-2-3") << QString("••••");
        QTest::newRow("four digits") << QString("1234") << QString("XXXX XXXX 1234");
        // The blanks are skipped before the last four digits are taken, so all ways of grouping
        // give the same mask.
        QTest::newRow("twelve with blanks") << QString("1234 5678 9012") << QString("XXXX XXXX 9012");
        QTest::newRow("twelve with dashes") << QString("1234-5678-9012") << QString("XXXX XXXX 9012");
    }
    // clang-format on
    void aadhaar()
    {
        QFETCH(QString, typed);
        QFETCH(QString, masked);
        QCOMPARE(maskAadhaar(typed), masked);
    }

    // clang-format off
    void labels_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("label");
        QTest::newRow("both") << QString("10") << QString("A") << QString("Class 10-A");
        QTest::newRow("class") << QString("10") << QString() << QString("Class 10");
        // A section alone follows the word directly, without the dash that joins it to a class.
        QTest::newRow("section") << QString() << QString("B") << QString("Class B");
        // With nothing to name, the word "Class" must not be left standing alone.
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    // clang-format on
    void labels()
    {
        QFETCH(QString, className);
        QFETCH(QString, section);
        QFETCH(QString, label);
        Student s;
        s.className = className;
        s.section = section;
        QCOMPARE(s.classLabel(), label);
    }

    // clang-format off
    void tenure_data()
    {
        QTest::addColumn<QString>("admission");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("tenure");
        QTest::newRow("ongoing") << QString("2019-06-01") << QString() << QString("since 2019");
        QTest::newRow("left") << QString("2019-06-01") << QString("2023-03-31") << QString("2019 – 2023");
        // An exit without an admission gives no text, as there is no year to start from.
        QTest::newRow("exit alone") << QString() << QString("2023-03-31") << QString();
    }
    // clang-format on
    void tenure()
    {
        QFETCH(QString, admission);
        QFETCH(QString, exit);
        QFETCH(QString, tenure);
        Student s;
        s.admissionDate = admission;
        s.exitDate = exit;
        QCOMPARE(s.tenure(), tenure);
        // In "2019 – 2023" the year takes places 0 to 3 and a blank place 4, so the dash is at 5.
        // The other rows have no dash, and the empty text has no character at 5 to read.
        if (!exit.isEmpty() && !admission.isEmpty())
            QCOMPARE(s.tenure().at(5), QChar(0x2013)); // an en dash between blanks
    }

    // clang-format off
    void preview_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("already");
        QTest::newRow("plain") << QByteArray(R"({"account":{"ilvaranId":"asha.rao1001","name":"Asha"}})") << false;
        // Either flag is enough: "exists" counts without the other one, and the next row shows
        // that a false "exists" does not cancel "alreadyStudent".
        QTest::newRow("exists alone") << QByteArray(R"({"exists":true})") << true;
        QTest::newRow("alreadyStudent") << QByteArray(R"({"alreadyStudent":true,"exists":false})") << true;
        // Just a JSON boolean counts. The text "true" is read as not set and does not throw.
        QTest::newRow("text flag") << QByteArray(R"({"alreadyStudent":"true"})") << false;
    }
    // clang-format on
    void preview()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, already);
        QCOMPARE(StudentPreview::fromJson(obj(body)).alreadyStudent, already);
    }

    // A wrong type for a whole part, such as a text for the account, throws, unlike the wrong flag
    // type above. The good case takes the id from the account and the phone and state from the
    // profile.
    void previewShape()
    {
        QVERIFY_THROWS_EXCEPTION(DecodeError, StudentPreview::fromJson(obj(R"({"account":"asha"})")));
        QVERIFY_THROWS_EXCEPTION(DecodeError, StudentPreview::fromJson(obj(R"({"profile":3})")));
        const StudentPreview p = StudentPreview::fromJson(obj(
            R"({"account":{"ilvaranId":"asha.rao1001","name":"Asha","email":"a@x"},"profile":{"city":"Pune","state":"MH","phone":98}})"));
        QCOMPARE(p.ilvaranId, QString("asha.rao1001"));
        QCOMPARE(p.phone, QString("98"));
        QCOMPARE(p.state, QString("MH"));
    }

    // The empty class is dropped, the number 9 becomes "9", and the missing sections give an empty
    // list. The total is accepted as text, while a text in place of a list throws.
    void filters()
    {
        const StudentFilters f = StudentFilters::fromJson(
            obj(R"({"classes":["10","",9],"years":["2024-2025"],"total":"300","active":280.6})"));
        QCOMPARE(f.classes, (QStringList{"10", "9"}));
        QVERIFY(f.sections.isEmpty());
        QCOMPARE(f.total, qint64(300));
        // 280.6 is cut to 280; rounding would give 281.
        QCOMPARE(f.active, qint64(280));
        QVERIFY_THROWS_EXCEPTION(DecodeError, StudentFilters::fromJson(obj(R"({"sections":"A"})")));
    }

    // clang-format off
    void marks_data()
    {
        QTest::addColumn<QByteArray>("subjects");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<double>("pct"); // -1 for none
        // Sums over the subjects: 45 + 30 = 75 of 50 + 50 = 100.
        QTest::newRow("two of fifty")
            << QByteArray(R"([{"marks":45,"maxMarks":50},{"marks":30,"maxMarks":50}])") << qint64(75) << qint64(100)
            << 75.0;
        QTest::newRow("numeric texts") << QByteArray(R"([{"marks":"45","maxMarks":"60"}])") << qint64(45)
                                       << qint64(60) << 75.0;
        // A text that is not a whole number counts as 0 marks, but its maximum still counts, so
        // the result is 0% of 50 and not "none".
        QTest::newRow("fraction text") << QByteArray(R"([{"marks":"45.5","maxMarks":50}])") << qint64(0)
                                       << qint64(50) << 0.0;
        // The marks still add up to 5, but without a maximum there is no percentage.
        QTest::newRow("no maximum") << QByteArray(R"([{"marks":5,"maxMarks":0}])") << qint64(5) << qint64(0)
                                    << -1.0;
        // The model keeps 66.5; it does not round to a whole percent.
        QTest::newRow("unrounded") << QByteArray(R"([{"marks":133,"maxMarks":200}])") << qint64(133)
                                   << qint64(200) << 66.5;
        QTest::newRow("none") << QByteArray("[]") << qint64(0) << qint64(0) << -1.0;
    }
    // clang-format on
    void marks()
    {
        QFETCH(QByteArray, subjects);
        QFETCH(qint64, total);
        QFETCH(qint64, max);
        QFETCH(double, pct);
        const marks::Exam e = marks::Exam::fromJson(obj(R"({"name":"Mid-term","subjects":)" + subjects + "}"));
        QCOMPARE(e.total(), total);
        QCOMPARE(e.max(), max);
        QCOMPARE(e.pct().value_or(-1.0), pct);
    }

    void history()
    {
        // The first grade is a number and the second a text, and the second record has no exams
        // key at all; both must decode.
        const AcademicHistory h = AcademicHistory::fromJson(obj(R"({"institutions":[
            {"institutionName":"Oak School","isCurrent":true,"records":[
              {"grade":9,"academicYear":"2023-2024","exams":[{"name":"Final","subjects":[{"subject":"Maths","marks":45,"maxMarks":50}]}]},
              {"grade":"10","academicYear":"2024-2025"}]}]})"));
        QCOMPARE(h.institutions.size(), 1);
        QVERIFY(h.institutions[0].isCurrent);
        QCOMPARE(h.institutions[0].records[0].grade, QString("9"));
        QCOMPARE(h.institutions[0].records[0].exams[0].subjects[0].subject, QString("Maths"));
        QVERIFY(h.institutions[0].records[1].exams.isEmpty());
        QVERIFY(!h.isEmpty());

        QVERIFY(AcademicHistory::fromJson(obj("{}")).isEmpty());
        // Coaching alone makes the history count as not empty, even without institutions.
        QVERIFY(!AcademicHistory::fromJson(obj(R"({"coaching":[{"institutionName":"Ace"}]})")).isEmpty());
        QVERIFY(
            !AcademicHistory::fromJson(obj(R"({"institutions":[{"isCurrent":"true"}]})")).institutions[0].isCurrent);
        QVERIFY_THROWS_EXCEPTION(DecodeError, AcademicHistory::fromJson(obj(R"({"coaching":{}})")));
        // The bad entry sits three lists deep. The error must come out of the whole decoding
        // instead of the exam being skipped.
        QVERIFY_THROWS_EXCEPTION(DecodeError,
                                 AcademicHistory::fromJson(obj(R"({"institutions":[{"records":[{"exams":[7]}]}]})")));
    }

    // clang-format off
    void draftAadhaar_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // null: left out
        QTest::newRow("groups of four") << QString("1234 5678 9012") << QString("123456789012");
        // Blanks and tabs are taken out before sending, but dashes stay, unlike in the mask, which
        // looks at digits alone.
        QTest::newRow("dashes kept") << QString("1234-5678-9012") << QString("1234-5678-9012");
        QTest::newRow("tab and blanks") << QString("1234\t5678 ") << QString("12345678");
        QTest::newRow("blanks only") << QString("   ") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    // clang-format on
    void draftAadhaar()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        StudentDraft d;
        d.aadhaar = typed;
        const json::object b = d.body();
        // True for a null as well as an empty text, so both such rows check that the key itself is
        // absent and not merely sent empty.
        if (sent.isEmpty())
            QVERIFY(!b.contains("aadhaar"));
        else
            QCOMPARE(dec::text(b, "aadhaar"), sent);
    }

    // Checks both kinds of draft: one for a new student made from a preview, and one for editing a
    // stored student.
    void draftBody()
    {
        // Pinned to the last evening of May, so the default year is still 2025-2026. It stays
        // pinned to the end of the test.
        Clock::Fixed fixed(QDateTime(QDate(2026, 5, 31), QTime(23, 0)));
        StudentPreview p;
        p.ilvaranId = "asha.rao1001";
        p.name = "Asha Rao";
        StudentDraft d = StudentDraft::fromPreview(p);
        QCOMPARE(d.academicYear, QString("2025-2026"));
        d.rollNo = "15A";
        const json::object b = d.body();
        QStringList keys;
        for (const auto &kv : b)
            keys << QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
        // The order is compared too. Fields that this test leaves unset are in the list, while
        // "aadhaar" is not, because nothing was typed for it.
        QCOMPARE(keys,
                 (QStringList{
                     "fullName",         "rollNo",         "className",  "section",    "academicYear", "gender",
                     "category",         "bloodGroup",     "status",     "email",      "phone",        "dateOfBirth",
                     "admissionDate",    "previousSchool", "fatherName", "motherName", "guardianName", "guardianPhone",
                     "emergencyContact", "address",        "city",       "state",      "pincode",      "notes",
                     "ilvaranId"}));
        // Looks at the raw JSON, where the quotes show that the roll number goes out as text.
        QCOMPARE(dec::serialize(b.at("rollNo")), QByteArray(R"("15A")"));

        Student s;
        s.aadhaar = "123456789012";
        const StudentDraft edit = StudentDraft::fromStudent(s);
        QVERIFY(edit.aadhaar.isEmpty()); // the stored number never enters the form
        // An edit does not fill in the default year, so saving a student without one does not
        // quietly set it.
        QVERIFY(edit.academicYear.isEmpty());
        // The id belongs to the draft made from a preview, where it is the last key; an edit must
        // not send it.
        QVERIFY(!edit.body().contains("ilvaranId"));
        QVERIFY(!edit.body().contains("aadhaar"));
    }

    // The academic year turns at midnight on 1 June: one second earlier gives 2025-2026, and the
    // first moment of June gives 2026-2027.
    void defaultYear()
    {
        {
            // The braces end this fixed clock before the next one starts, so the two do not
            // overlap.
            Clock::Fixed fixed(QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)));
            QCOMPARE(StudentDraft::defaultYear(), QString("2025-2026"));
        }
        Clock::Fixed fixed(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
        QCOMPARE(StudentDraft::defaultYear(), QString("2026-2027"));
    }
};

// Starts a QCoreApplication without a GUI, so the tests run without a display; a test that creates
// a widget would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TstStudentRecords)
#include "tst_student_records.moc"

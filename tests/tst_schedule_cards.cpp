// The schedule's grades and syllabus-portion cards, through the widgets and
// against the scripted service.

#include "core/unsure_writes.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "core/json.h"
#include "support/waits.h"
#include "theme/app_theme.h"
#include "ui/institute/schedule/grades_card.h"
#include "ui/institute/schedule/portion_card.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/common.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// Builds a model object the way a service answer would, by parsing JSON text and passing the
// object to the type's own fromJson, so fixtures run through the same reading code. The JSON must
// be an object at the top, since as_object() is called on it unconditionally.
template <typename R> R record(const QByteArray &json)
{
    return R::fromJson(json::parse(json.toStdString()).as_object());
}

// One card on a home screen.
struct Host : FramedColumn {
    // Tall enough at 1400 that a card with open rows fits; placeKept shrinks the frame again
    // because it needs something to scroll.
    Host() { showColumn({760, 1400}); }
    // Hands back the pointer with its own type, so a test can create a card and keep using its
    // methods in one line.
    template <typename W> W *add(W *w) { return addAtTop(w); }
};

// Two grades whose totals add up to the 57 students the card's subtitle must show (40 + 17). Grade
// 1 has two sections and Grade 2 has one, which covers both the plural and the singular wording.
QList<BatchGrade> grades()
{
    return {record<BatchGrade>(
                R"({"grade":"Grade 1","total":40,"sections":[{"section":"A","count":20},{"section":"B","count":20}]})"),
            record<BatchGrade>(R"({"grade":"Grade 2","total":17,"sections":[{"section":"A","count":17}]})")};
}

// Counts and student lists differ on purpose: section A counts 2 but lists one student, and B
// counts 1 but lists none. A test can thus tell a tag taken from the count from one taken from the
// length of the list.
const QByteArray kDetail = R"({"year":"2025-26","grade":"Grade 1","sections":[
 {"section":"A","count":2,"students":[{"instituteId":"OAK-1","fullName":"Ann Rao","rollNo":"1","section":"A"}]},
 {"section":"B","count":1,"students":[]}]})";

// Polls for up to 10 seconds, because rows appear only once an answer has been handled. Returns
// null when the time runs out, and the result is looked up afresh on each call, so it stays right
// after rows are rebuilt.
QAbstractButton *tapArea(const QWidget *root, const QString &name)
{
    QAbstractButton *b = nullptr;
    waitUntil([&] { return (b = findButton(root, name)) != nullptr; }, 10000);
    return b;
}

// The portion: Mathematics with 7 of 10 included (one of 0 hours), English
// with two regulations, and an extra activity without regulations.
QByteArray scopeJson(bool firstIncluded = true, const QByteArray &grade = "Grade 1")
{
    // Ten chapters M1 to M10 of 4 hours each, except M2 with 0; M1 to M7 are included, M1 only if
    // firstIncluded. That gives the Mathematics totals below: 6 x 4 = 24 hours included, 9 x 4 =
    // 36 in all.
    QByteArray maths;
    for (int i = 1; i <= 10; ++i)
        maths += QByteArray(i > 1 ? "," : "") + R"({"name":"M)" + QByteArray::number(i) + R"(","hours":)" +
                 (i == 2 ? "0" : "4") + R"(,"included":)" +
                 (i == 1   ? (firstIncluded ? "true" : "false")
                  : i <= 7 ? "true"
                           : "false") +
                 "}";
    // The top totals are the sums of the subjects: 10 + 7 = 17 chapters, 7 + 4 = 11 included, 24 +
    // 16 = 40 of 36 + 26 = 62 hours. With firstIncluded false only M1 and the top included count
    // (10) change; the hours and the Mathematics totals stay as they are, so a test can see that
    // the card shows the totals it was sent.
    return R"({"year":"2025-26","grade":")" + grade + R"(","totals":{"chapters":17,"included":)" +
           (firstIncluded ? "11" : "10") + R"(,"hours":40,"allHours":62},"subjects":[
 {"kind":"subject","name":"Mathematics","totals":{"chapters":10,"included":7,"hours":24,"allHours":36},
  "regulations":[{"name":"CBSE","totals":{"chapters":10,"included":7,"hours":24,"allHours":36},"chapters":[)" +
           maths + R"(]}]},
 {"kind":"subject","name":"English","totals":{"chapters":7,"included":4,"hours":16,"allHours":26},
  "regulations":[{"name":"CBSE","totals":{"chapters":5,"included":3,"hours":12,"allHours":20},
                  "chapters":[{"name":"Reading","hours":4},{"name":"Poems","hours":4,"included":false}]},
                 {"name":"Grammar","totals":{"chapters":2,"included":1,"hours":4,"allHours":6},
                  "chapters":[{"name":"Nouns","hours":4},{"name":"Tenses","hours":2,"included":false}]}]},
 {"kind":"extra","name":"Art","totals":{"chapters":0,"included":0,"hours":0,"allHours":0},"regulations":[]}]})";
}

// Finds a subject row by its header text, skipping rows that are hidden under root. Look the row
// up again after any new answer or reopening, since the card then builds new rows and an older
// pointer no longer counts.
SubjectPortion *subject(const QWidget *root, const QString &name)
{
    for (auto *s : root->findChildren<SubjectPortion *>())
        if (s->isVisibleTo(root) && s->findChild<QAbstractButton *>("SubjectHeader")->text() == name)
            return s;
    return nullptr;
}

// Renders the visible chapter pills as text that can be compared: a leading "-" marks a chapter
// left out, and the hours follow if there are any. An included M1 of 4 hours gives "M1 4h", a
// dropped M10 gives "-M10 4h", and M2 without hours gives just "M2".
QStringList pills(const QWidget *root)
{
    QStringList out;
    for (auto *p : root->findChildren<Chip *>(QStringLiteral("ChapterPill")))
        if (p->isVisibleTo(root))
            out << (p->isSelected() ? "" : "-") + p->text() + (p->detail().isEmpty() ? "" : " " + p->detail());
    return out;
}

// Lists the visible chips with "*" before the checked one. Grade chips and regulation chips carry
// the same object name, so root decides which are meant: the card with its subjects closed gives
// the grades, one subject gives its regulations.
QStringList chipTexts(const QWidget *root)
{
    QStringList out;
    for (auto *c : root->findChildren<QAbstractButton *>("GradeChip"))
        if (c->isVisibleTo(root))
            out << (c->isChecked() ? "*" : "") + c->text();
    return out;
}

// Waits up to 3 seconds for a visible chip with exactly this label, and gives null if none turns
// up. Regulation labels include their counts, as in "Grammar (1/2)".
QAbstractButton *chip(const QWidget *root, const QString &label)
{
    QAbstractButton *b = nullptr;
    waitUntil(
        [&] {
            // Cleared on every poll, so a chip found in an earlier round can't be returned after
            // the chips have been made anew.
            b = nullptr;
            for (auto *c : root->findChildren<QAbstractButton *>("GradeChip"))
                if (c->text() == label && c->isVisibleTo(root))
                    b = c;
            return b != nullptr;
        },
        3000);
    return b;
}

// The patient form of showsText, for texts that depend on an answer. Use showsText directly to
// check that a text is absent, as waiting for it would only run out the 10 seconds.
bool shows(const QWidget *root, const QString &text)
{
    return waitUntil([&] { return showsText(root, text); }, 10000);
}

// Tag texts visible under w, in the order findChildren gives them; a tag that exists but is hidden
// doesn't count.
QStringList tags(const QWidget *w)
{
    QStringList out;
    for (Tag *t : w->findChildren<Tag *>())
        if (t->isVisibleTo(w))
            out << t->text();
    return out;
}

} // namespace

// Each test builds its own Host, so scripted answers and request counts start from nothing.
// Answers registered for the same method and path are used up in the order they were added, which
// is why the tests queue them just before the step that needs them. A slot ending in _data
// supplies the rows its namesake runs through.
class TstScheduleCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function and data row. The brand tokens are shared by
    // the whole process and portion() leaves them dark, so without the reset the later tests would
    // start in the dark theme.
    void init() { BrandContext::setCurrent(BrandTokens::lightSet()); }

    // An empty list of grades still gives a subtitle and a badge of 0 while closed; the note about
    // the missing grades is looked for only after the header has opened the card.
    void gradesCardEmpty()
    {
        Host h;
        auto *card = h.add(new GradesCard("2027-28", {}, 2));
        QVERIFY(shows(card, "0 grades \u00b7 0 students"));
        QCOMPARE(card->badgeTag()->text(), QStringLiteral("0"));
        card->header()->click();
        QVERIFY(waitUntil([&] { return showsText(card, "No grades in this year yet."); }));
    }

    // A grade reads its detail once, also when opened again while the read
    // runs; its sections list the students they have.
    void gradeDetailReadOnce()
    {
        Host h;
        // The delay keeps the read running long enough for the spinner to be seen and for the row
        // to be closed and opened in the meantime.
        h.app.fake.on("GET", "/batches/grade").json(kDetail).delay(300);
        auto *card = h.add(new GradesCard("2025-26", grades(), 2));
        QVERIFY(shows(card, "2 grades \u00b7 57 students"));
        card->header()->click();
        // Both wordings are checked: Grade 2 has a single section and says "1 section", Grade 1
        // says "2 sections".
        QVERIFY(waitUntil([&] { return showsText(card, "1 section \u00b7 17 students"); }));
        QVERIFY(shows(card, "2 sections \u00b7 40 students"));
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return card->findChild<Spinner *>() != nullptr; }));
        // These two clicks close the row and open it again while the first read is still out. The
        // spinner must come back and the same read must fill the row, which the count of 1 further
        // down confirms.
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return card->findChild<Spinner *>() != nullptr; }));
        QVERIFY(waitUntil([&] { return tapArea(card, "Section A") != nullptr; }));
        QCOMPARE(h.app.fake.count("GET", "/batches/grade"), 1);
        QCOMPARE(h.app.fake.last("GET", "/batches/grade")->queryItems(),
                 (QList<QPair<QString, QString>>{{"year", "2025-26"}, {"grade", "Grade 1"}}));
        // The tag sits beside the tap area rather than in it, so the search starts from their
        // common parent. It must say 2, the count sent by the service, although only one student
        // is listed.
        auto *rowA = tapArea(card, "Section A")->parentWidget();
        QCOMPARE(tags(rowA), QStringList({"2 STUDENTS"}));
        QTest::mouseClick(tapArea(card, "Section A"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(card, "Ann Rao"); }));
        QTest::mouseClick(tapArea(card, "Section B"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(card, "No students in this section."); }));
        QCOMPARE(tags(tapArea(card, "Section B")->parentWidget()), QStringList({"1 STUDENTS"}));

        // Closed and opened: kept detail, sections closed again.
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        // Section A was open before, so the missing student name shows that the sections closed,
        // while the unchanged request count shows that the detail was kept.
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return tapArea(card, "Section A") != nullptr; }));
        QVERIFY(!showsText(card, "Ann Rao"));
        QCOMPARE(h.app.fake.count("GET", "/batches/grade"), 1);

        // The card closed drops its rows: the next opening reads again.
        card->header()->click();
        // Unlike closing a single grade, closing the whole card throws its rows away along with
        // the detail they held, so opening Grade 1 now brings a second request.
        card->header()->click();
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/batches/grade") == 2; }));
    }

    // A failed read shows "No sections yet." and the next opening reads
    // again; a detail without sections shows the same note.
    void gradeDetailFailed()
    {
        Host h;
        // Three answers for three reads: the first opening fails, the reopening fails, and TRY
        // AGAIN gets a grade that really has no sections. Only the last may show "No sections
        // yet."
        h.app.fake.on("GET", "/batches/grade").json(500, "{}");
        h.app.fake.on("GET", "/batches/grade").json(500, "{}");
        h.app.fake.on("GET", "/batches/grade").json(R"({"sections":[]})");
        auto *card = h.add(new GradesCard("2025-26", grades(), 2));
        card->header()->click();
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        // A failed read is a failure with TRY AGAIN, never a grade without sections.
        FailureNote *note = nullptr;
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) != nullptr; }));
        QCOMPARE(note->text(), QStringLiteral("Could not load the sections."));
        QVERIFY(!showsText(card, "No sections yet."));
        // Closed and opened again, the row reads again.
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        QTest::mouseClick(tapArea(card, "Grade 1"), Qt::LeftButton);
        // Waits for the second request before looking for the note, so that what is found belongs
        // to the new read. The pointer is fetched again because the earlier note may have gone
        // with the closed row.
        QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/batches/grade") == 2; }));
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) != nullptr; }));
        QTest::mouseClick(note->retryButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.app.fake.count("GET", "/batches/grade") == 3; }));
        QVERIFY(waitUntil([&] { return showsText(card, "No sections yet."); }));
        // A successful retry must take the failure note away, not just add the text about the
        // empty grade.
        QVERIFY(!card->findChild<FailureNote *>());
        // The host's message must be empty: a failed read is told inside the row and never at the
        // bottom of the window.
        QVERIFY(!h.message().size());
    }

    // The dropped tag only for a part of the chapters.
    // clang-format off
    void droppedTag_data()
    {
        // Ten chapters in each row: 7 included leaves 10 - 7 = 3 dropped and a tag. With all 10
        // included nothing is dropped, and with 0 included the tag stays away too, although ten
        // are missing.
        QTest::addColumn<int>("included");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("7 of 10") << 7 << QStringList{"3 DROPPED"};
        QTest::newRow("all") << 10 << QStringList{};
        QTest::newRow("none") << 0 << QStringList{};
    }
    // clang-format on
    void droppedTag()
    {
        QFETCH(int, included);
        QFETCH(QStringList, shown);
        Host h;
        // A subject with totals but no regulations is enough here, as the header's tag and
        // subtitle come from the totals alone. The row is tested without a card around it.
        const auto s = record<ScopeSubject>(R"({"name":"Mathematics","totals":{"chapters":10,"included":)" +
                                            QByteArray::number(included) + R"(,"hours":3,"allHours":9}})");
        auto *row = h.add(new SubjectPortion(s, {}));
        QCOMPARE(tags(row), shown);
        QVERIFY(shows(row, QString::number(included) + " of 10 chapters \u00b7 3 of 9 hrs"));
    }

    // Subtitle, regulation chips, pills, the extra tag and the notes.
    void portion()
    {
        Host h;
        h.app.fake.on("GET", "/batches/scope").json(scopeJson()).delay(200);
        auto *card = h.add(new PortionCard("2025-26", {"Grade 1", "Grade 2"}, 3));
        QVERIFY(shows(card, "Loading\u2026"));
        // The badge counts the grades passed to the card, so it is right before any answer has
        // come.
        QCOMPARE(card->badgeTag()->text(), QStringLiteral("2"));
        QVERIFY(waitUntil([&] { return showsText(card, "11 of 17 chapters in the portion \u00b7 40 of 62 hrs"); }));
        // The first grade in the list is read as soon as the card is there, without its header
        // having been opened.
        QCOMPARE(h.app.fake.last("GET", "/batches/scope")->queryItems(),
                 (QList<QPair<QString, QString>>{{"year", "2025-26"}, {"grade", "Grade 1"}}));
        card->header()->click();
        QVERIFY(waitUntil([&] { return subject(card, "Mathematics"); }));
        QVERIFY(shows(card, "Open a subject and tap a chapter to drop it from this year's portion."));
        QCOMPARE(chipTexts(card), QStringList({"*Grade 1", "Grade 2"}));

        QTest::mouseClick(tapArea(card, "Mathematics"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return pills(card).size() == 10; }));
        // Pills keep the order of the answer. M2 has 0 hours and therefore shows no hours at all,
        // not "0h".
        QCOMPARE(pills(card).mid(0, 3), QStringList({"M1 4h", "M2", "M3 4h"}));
        QCOMPARE(pills(card).last(), QStringLiteral("-M10 4h"));
        QCOMPARE(chipTexts(subject(card, "Mathematics")), QStringList()); // one regulation: no chips
        QVERIFY(shows(card, "CBSE \u2014 7 of 10 chapters, 24 hrs to teach."));

        auto *english = subject(card, "English");
        QTest::mouseClick(tapArea(card, "English"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return chipTexts(english).size() == 2; }));
        // The numbers on the chips come from each regulation's totals, not from counting its
        // chapters: CBSE says 3/5 though the fixture lists only two chapters for it.
        QCOMPARE(chipTexts(english), QStringList({"*CBSE (3/5)", "Grammar (1/2)"}));
        QTest::mouseClick(chip(english, "Grammar (1/2)"), Qt::LeftButton);
        // Choosing a regulation replaces the pills of that subject only; Grammar's two chapters
        // take the place of the ones under CBSE.
        QVERIFY(waitUntil([&] { return pills(english) == QStringList({"Nouns 4h", "-Tenses 2h"}); }));
        QCOMPARE(english->regulationIndex(), 1);

        auto *art = subject(card, "Art");
        QCOMPARE(tags(art), QStringList({"EXTRA"}));
        QTest::mouseClick(tapArea(card, "Art"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(art, "No chapters under this regulation."); }));
        QVERIFY(settle(h.frame.get())); // the chevrons turned all the way
        QVERIFY(renderShot(h.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/portion_light.png")));
        // The tokens are switched under a card already on screen, so the second picture shows the
        // same widgets painted again, not a card built in the dark theme.
        BrandContext::setCurrent(BrandTokens::darkSet());
        h.frame->update();
        QVERIFY(renderShot(h.frame.get(), QStringLiteral(ILV_SCREENSHOTS "/schedule/portion_dark.png")));

        // The chosen grade again: old totals in the subtitle, the spinner
        // in the body until the answer; the rows it brings start closed at
        // the first regulation.
        h.app.fake.on("GET", "/batches/scope").json(scopeJson()).delay(300);
        QTest::mouseClick(chip(card, "Grade 1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return card->isLoading(); }));
        QVERIFY(shows(card, "11 of 17 chapters in the portion \u00b7 40 of 62 hrs"));
        // While the read runs the old rows are gone from the body, though the subtitle still has
        // the old totals.
        QVERIFY(card->findChild<Spinner *>() && !subject(card, "English"));
        QVERIFY(waitUntil([&] { return !card->isLoading() && subject(card, "English"); }));
        QCOMPARE(h.app.fake.count("GET", "/batches/scope"), 2);
        QVERIFY(!subject(card, "English")->isOpen());
        QCOMPARE(subject(card, "English")->regulationIndex(), 0);

        // So do those of another grade.
        QTest::mouseClick(tapArea(card, "English"), Qt::LeftButton);
        // Opens English and moves it to its second regulation first; otherwise the checks for a
        // closed row at index 0 would pass even if the state were carried over.
        QTest::mouseClick(chip(subject(card, "English"), "Grammar (1/2)"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return subject(card, "English")->regulationIndex() == 1; }));
        h.app.fake.on("GET", "/batches/scope").json(scopeJson(true, "Grade 2"));
        QTest::mouseClick(chip(card, "Grade 2"), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            // The request count comes first in the condition: until the third read has gone out,
            // the card could still look finished with the rows of Grade 1.
            return h.app.fake.count("GET", "/batches/scope") == 3 && !card->isLoading() && subject(card, "English");
        }));
        QVERIFY(!subject(card, "English")->isOpen());
        QCOMPARE(subject(card, "English")->regulationIndex(), 0);

        // Closed and opened: rows start closed at the first regulation.
        card->header()->click();
        card->header()->click();
        QVERIFY(waitUntil([&] { return subject(card, "English"); }));
        QVERIFY(!subject(card, "English")->isOpen());
        QCOMPARE(subject(card, "English")->regulationIndex(), 0);
    }

    // A pill sends the opposite of the state the card holds, once while
    // the switch runs; the pill changes with the answer; a refusal shows at the bottom; an answer for
    // a grade no longer chosen is dropped.
    void toggleChapter()
    {
        Host h;
        h.app.fake.on("GET", "/batches/scope").json(scopeJson());
        auto *card = h.add(new PortionCard("2025-26", {"Grade 1", "Grade 2"}, 3));
        card->header()->click();
        QVERIFY(waitUntil([&] { return subject(card, "Mathematics"); }));
        QTest::mouseClick(tapArea(card, "Mathematics"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return pills(card).size() == 10; }));

        // The delay leaves time to check the state between sending and answer: the pill still
        // unchanged, the chapter marked as switching, and a second tap ignored.
        h.app.fake.on("PATCH", "/batches/scope").json(scopeJson(false)).delay(200);
        QTest::mouseClick(findButton(card, "M1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.app.fake.count("PATCH", "/batches/scope") == 1; }));
        // The whole body is compared as bytes, so the order of the keys counts too. M1 is included
        // at this point, hence "included":false is sent.
        QCOMPARE(h.app.fake.last("PATCH", "/batches/scope")->body,
                 QByteArray(R"({"year":"2025-26","grade":"Grade 1","kind":"subject","subject":"Mathematics",)"
                            R"("regulation":"CBSE","name":"M1","included":false})"));
        QCOMPARE(pills(card).first(), QStringLiteral("M1 4h"));
        // Tapped again while the switch runs: nothing more is sent.
        QVERIFY(card->isSwitching("subject", "Mathematics", "CBSE", "M1"));
        QTest::mouseClick(findButton(card, "M1"), Qt::LeftButton);
        // value(0) gives an empty string if no pill is there at that moment, where first() would
        // need a list that isn't empty; the pills are rebuilt while this polls.
        QVERIFY(waitUntil([&] { return pills(card).value(0) == "-M1 4h"; }));
        // Lets any outstanding request finish before counting, so a second PATCH sent late would
        // still be noticed.
        QVERIFY(h.app.fake.waitUntilIdle());
        QCOMPARE(h.app.fake.count("PATCH", "/batches/scope"), 1);
        QVERIFY(!card->isSwitching("subject", "Mathematics", "CBSE", "M1"));
        // The subtitle takes all its numbers from the PATCH answer: 10 chapters, and still 40
        // hours because the fixture sends 40. Working it out in the card would have given 36.
        QVERIFY(shows(card, "10 of 17 chapters in the portion \u00b7 40 of 62 hrs"));
        // An answer to a switch keeps the subject open, whereas the rows from a newly read grade
        // start closed.
        QVERIFY(subject(card, "Mathematics")->isOpen());

        h.app.fake.on("PATCH", "/batches/scope").json(404, R"({"message":"No chapter M1 in Mathematics."})");
        QTest::mouseClick(findButton(card, "M1"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.message() == "No chapter M1 in Mathematics."; }));
        // M1 is dropped by now, so this tap asks for true. The refusal leaves the pill as it was,
        // since it changes only with a successful answer.
        QCOMPARE(h.app.fake.last("PATCH", "/batches/scope")->json().at("included").as_bool(), true);
        QCOMPARE(pills(card).first(), QStringLiteral("-M1 4h"));

        // Switched in Grade 1, answered after Grade 2 is on show.
        h.app.fake.on("PATCH", "/batches/scope").json(scopeJson(true)).delay(300);
        h.app.fake.on("GET", "/batches/scope").json(scopeJson(true, "Grade 2"));
        QTest::mouseClick(findButton(card, "M1"), Qt::LeftButton);
        // The third PATCH must be on its way before the grade changes; the two before it were the
        // accepted switch and the refused one.
        QVERIFY(waitUntil([&] { return h.app.fake.count("PATCH", "/batches/scope") == 3; }));
        QTest::mouseClick(chip(card, "Grade 2"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !card->isLoading() && card->scope()->grade == "Grade 2"; }));
        // Outlasts the 300 ms delay of the PATCH, so the late Grade 1 answer has come in by the
        // time the grade is checked again.
        quietFor(500);
        QCOMPARE(card->scope()->grade, QStringLiteral("Grade 2"));
    }

    // A switch whose answer was lost says it may have gone through; the
    // chapter stays busy until the portion read again tells which it was.
    // clang-format off
    void toggleAnswerLost_data()
    {
        // Says whether the service carried out the switch before its answer was lost. The card
        // can't know this and has to learn it from the next read.
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("not stored") << false;
    }
    // clang-format on
    void toggleAnswerLost()
    {
        QFETCH(bool, stored);
        Host h;
        h.app.fake.on("GET", "/batches/scope").json(scopeJson());
        auto *card = h.add(new PortionCard("2025-26", {"Grade 1", "Grade 2"}, 3));
        card->header()->click();
        QVERIFY(waitUntil([&] { return subject(card, "Mathematics"); }));
        QTest::mouseClick(tapArea(card, "Mathematics"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return pills(card).size() == 10; }));
        h.app.fake.on("PATCH", "/batches/scope").drop();
        // The portion read after the loss has M1 dropped if the switch was stored, and included if
        // not. It is held back so that the uncertain state lasts until release().
        h.app.fake.on("GET", "/batches/scope").json(scopeJson(!stored)).held();
        QTest::mouseClick(findButton(card, "M1"), Qt::LeftButton);
        // A held request shows that the card reads the portion again by itself; nothing in the
        // test asks for it.
        QVERIFY(waitUntil([&] { return h.app.fake.heldCount() == 1; }));
        QVERIFY(waitUntil([&] { return h.message() == unsure::text(); }));
        QVERIFY(card->isSwitching("subject", "Mathematics", "CBSE", "M1"));
        // A tap on the busy chapter while the outcome is open; the single PATCH counted at the end
        // shows that it sent nothing.
        QTest::mouseClick(findButton(card, "M1"), Qt::LeftButton);
        h.app.fake.release();
        QVERIFY(waitUntil([&] { return !card->isSwitching("subject", "Mathematics", "CBSE", "M1"); }));
        // Once the chapter is free again the message must already have changed from uncertain to
        // the outcome the read has shown.
        QCOMPARE(h.message(), stored ? unsure::recordedText() : unsure::notShownText());
        QVERIFY(waitUntil([&] { return pills(card).value(0) == (stored ? "-M1 4h" : "M1 4h"); }));
        QCOMPARE(h.app.fake.count("PATCH", "/batches/scope"), 1);
    }

    // The card's chips and pills are made anew on each answer: the focused
    // one (a chapter switched by Space, a grade chosen by Space) keeps the
    // focus with its keyboard reason, and the view around the card stays.
    // clang-format off
    void placeKept_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("method");
        // Two ways of getting new controls: switching M1 rebuilds the pills after a PATCH, and
        // choosing Grade 2 rebuilds the chips after a GET. The method tells the wait further down
        // which request to look for.
        QTest::newRow("chapter pill") << "M1" << QByteArray("PATCH");
        QTest::newRow("grade chip") << "Grade 2" << QByteArray("GET");
    }
    // clang-format on
    void placeKept()
    {
        QFETCH(QString, control);
        QFETCH(QByteArray, method);
        Host h;
        // Lower than the Host's usual height, and with 900 pixels of space above and below the
        // card, so the view can scroll both ways and any jump would show in the scroll value.
        h.frame->resize(760, 700);
        h.app.fake.on("GET", "/batches/scope").json(scopeJson());
        auto *scroll = h.add(new QScrollArea);
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus); // as a screen's scroll column: no Tab stop of its own
        auto *column = new QWidget;
        auto *cl = new QVBoxLayout(column);
        cl->addSpacing(900);
        auto *card = new PortionCard("2025-26", {"Grade 1", "Grade 2"}, 3);
        cl->addWidget(card);
        cl->addSpacing(900);
        scroll->setWidget(column);
        // Keyboard focus only reaches a widget in an active window, so without this the focus
        // checks would depend on the window system.
        QVERIFY(QTest::qWaitForWindowActive(h.frame.get()));
        card->header()->click();
        QVERIFY(waitUntil([&] { return subject(card, "Mathematics"); }));
        QTest::mouseClick(tapArea(card, "Mathematics"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return pills(card).size() == 10; }));
        h.app.fake.on("PATCH", "/batches/scope").json(scopeJson(false)).delay(200);
        h.app.fake.on("GET", "/batches/scope").json(scopeJson(true, "Grade 2")).delay(200);

        // A QPointer turns null when the button is deleted, so it can still be asked about after
        // the rebuild.
        QPointer<QAbstractButton> before = findButton(card, control);
        QVERIFY(before);
        scroll->ensureWidgetVisible(before, 0, 100);
        QVERIFY(settle(h.frame.get()));
        const int value = scroll->verticalScrollBar()->value();
        // A view resting at 0 would make the later comparison worthless, as a jump to the top
        // could not be told from staying in place.
        QVERIFY(value > 0);
        const int y = before->mapTo(scroll->viewport(), QPoint()).y();
        QTest::keyClick(h.frame.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        before->setFocus(Qt::TabFocusReason);
        // Taken as a starting count because the card has already read its first grade; the grade
        // row then waits for exactly one read more.
        const int reads = h.app.fake.count("GET", "/batches/scope");
        QTest::keyClick(before, Qt::Key_Space);
        QVERIFY(waitUntil([&] {
            return method == "PATCH"
                       ? h.app.fake.count("PATCH", "/batches/scope") == 1 && pills(card).value(0) == "-M1 4h"
                       : h.app.fake.count("GET", "/batches/scope") == reads + 1 && !card->isLoading();
        }));
        QVERIFY(h.app.fake.waitUntilIdle());
        QVERIFY(settle(h.frame.get()));
        // Makes sure the control was really replaced. If the old button were still on show,
        // keeping the focus would prove nothing.
        QVERIFY(before.isNull() || !before->isVisible());
        auto *now = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        QVERIFY(now && now->isVisible());
        QCOMPARE(now->text(), control);
        // The new control must hold the focus for the keyboard reason, not merely hold it.
        QCOMPARE(focusReasonOf(now), Qt::TabFocusReason);
        QCOMPARE(scroll->verticalScrollBar()->value(), value);
        // Checked besides the scroll value, because the same scroll position would still move the
        // control if the content above it changed height.
        QCOMPARE(now->mapTo(scroll->viewport(), QPoint()).y(), y);
    }

    // A failed read reads as an empty portion.
    void portionFailed()
    {
        Host h;
        // The first read fails and the retry gets a portion without subjects, so the failure and
        // the true empty state are seen one after the other in the same card.
        h.app.fake.on("GET", "/batches/scope").json(500, "{}");
        h.app.fake.on("GET", "/batches/scope").json(R"({"subjects":[]})");
        auto *card = h.add(new PortionCard("2025-26", {"Grade 3"}, 3));
        QVERIFY(waitUntil([&] { return showsText(card, "Not loaded"); }));
        card->header()->click();
        FailureNote *note = nullptr;
        QVERIFY(waitUntil([&] { return (note = card->findChild<FailureNote *>()) != nullptr; }));
        QCOMPARE(note->text(), QStringLiteral("Could not load the portion."));
        // The hint to add a curriculum would be misleading after a failure, so it may appear only
        // once a read has succeeded without subjects.
        QVERIFY(!showsText(card, "No curriculum drafted for Grade 3 \u2014 add it in Syllabus Management."));
        QTest::mouseClick(note->retryButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] {
            return showsText(card, "No curriculum drafted for Grade 3 \u2014 add it in Syllabus Management.");
        }));
        // The second answer has no totals, and the missing numbers read as 0.
        QVERIFY(showsText(card, "0 of 0 chapters in the portion \u00b7 0 of 0 hrs"));
        QCOMPARE(h.app.fake.count("GET", "/batches/scope"), 2);
    }
};

// Supplies main() with an application object and runs the private slots. The class is declared in
// this source file, so its moc output has to be included after it.
QTEST_MAIN(TstScheduleCards)
#include "tst_schedule_cards.moc"

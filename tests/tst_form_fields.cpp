// The form kit: inputs by line count, the pick field and its sheet, the date
// field with its picker, and the sheet forms of a staff member's history.

#include "core/clock.h"
#include "core/json.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "theme/app_theme.h"
#include "ui/institute/people/history_sheets.h"
#include "ui/widgets/date_picker.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// A frame holding one column, so sheets and dialogs open.
struct Host : FramedColumn {
    Host()
    {
        showColumn({600, 900});
        if (!activate())
            qWarning("the frame did not become active");
    }
    bool closed() const
    {
        return waitUntil([&] { return overlay() == nullptr; });
    }
};

// Holds the answer of a sheet form opened by a test.
struct Answer {
    bool done = false;
    std::optional<form::Values> values;
};

void open(QWidget *from, QCoro::Task<std::optional<form::Values>> task, std::shared_ptr<Answer> into)
{
    within(from).run(std::move(task), [into](Outcome<std::optional<form::Values>> r) {
        into->done = true;
        if (r.ok())
            into->values = r.value();
    });
}

Input *inputNamed(const QWidget *root, const QString &name) { return qobject_cast<Input *>(findByName(root, name)); }

} // namespace

class TstFormFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::light().apply(); }

    // clang-format off
    void inputsByLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("given"); // -1: none
        QTest::addColumn<int>("keyboard");
        QTest::newRow("one line") << 1 << -1 << int(Keyboard::Text);
        QTest::newRow("three lines") << 3 << -1 << int(Keyboard::MultiLine);
        QTest::newRow("one line, phone") << 1 << int(Keyboard::Phone) << int(Keyboard::Phone);
        QTest::newRow("two lines, number") << 2 << int(Keyboard::Number) << int(Keyboard::Number);
    }
    // clang-format on
    void inputsByLines()
    {
        QFETCH(int, lines);
        QFETCH(int, given);
        QFETCH(int, keyboard);
        std::unique_ptr<QWidget> w(
            form::makeInput(QStringLiteral("hint"), lines, given < 0 ? std::nullopt : std::optional(Keyboard(given))));
        if (lines == 1) {
            auto *input = qobject_cast<Input *>(w.get());
            QVERIFY(input);
            QCOMPARE(int(input->keyboard()), keyboard);
            QCOMPARE(input->hint(), QString("hint"));
            // The hint is the input's own, never Qt's placeholder, and is
            // drawn in the body face even over the input's monospace font.
            QVERIFY(input->placeholderText().isEmpty());
            const QFont drawn = inputHintFont().resolve(input->font());
            QCOMPARE(drawn.family(), QApplication::font().family());
            QVERIFY(!QFontInfo(drawn).fixedPitch() || QFontInfo(QApplication::font()).fixedPitch());
        } else {
            auto *area = qobject_cast<InputArea *>(w.get());
            QVERIFY(area);
            QCOMPARE(area->lines(), lines);
            QCOMPARE(int(area->keyboard()), keyboard);
            QVERIFY(area->placeholderText().isEmpty());
        }
        // Any text is taken, untouched.
        form::setTextOf(w.get(), QStringLiteral(" Ünïcødé 名前 "));
        QCOMPARE(form::textOf(w.get()), QStringLiteral(" Ünïcødé 名前 "));
    }

    // Return walks the inputs in order, skips hidden ones and submits on
    // the last.
    void returnMovesThenSubmits()
    {
        QWidget w;
        auto *l = new QVBoxLayout(&w);
        auto *a = new Input;
        auto *hidden = new Input;
        auto *b = new Input;
        l->addWidget(a);
        l->addWidget(hidden);
        l->addWidget(b);
        int submits = 0;
        form::chainReturn({a, hidden, b}, [&] { ++submits; });
        w.show();
        hidden->hide();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(submits, 0);
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(submits, 1);
    }

    void pickField()
    {
        Host h;
        const Labels labels{{"male", "Male"}, {"female", "Female"}};
        auto *field =
            h.add(new PickField({.options = {"male", "female", "other"}, .labels = labels, .sheet = PickSheet::plain}));
        QSignalSpy changed(field, &PickField::changed);
        QCOMPARE(field->shownText(), QString("Choose\u2026"));

        // The sheet lists the options alone, labelled, in order, no title.
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() != nullptr; }));
        QStringList rows;
        for (QAbstractButton *b : h.overlay()->findChildren<QAbstractButton *>())
            rows << b->text();
        QCOMPARE(rows, QStringList({"Male", "Female", "other"}));
        QVERIFY(!showsText(h.overlay(), "CHOOSE\u2026"));
        // Dismissing answers nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(h.closed());
        quietFor(20);
        QCOMPARE(changed.count(), 0);

        // A value outside the options shows as itself; no row is current.
        field->setValue(QStringLiteral("unknown"));
        QCOMPARE(field->shownText(), QString("unknown"));
        field->setValue(QStringLiteral("female"));
        QCOMPARE(field->shownText(), QString("Female"));
        QCOMPARE(field->accessibleDescription(), QString("Female"));
        // Picking the current row still tells.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::mouseClick(inPlace(h.overlay(), "Female"), Qt::LeftButton);
        QVERIFY(h.closed());
        QVERIFY(waitUntil([&] { return changed.count() == 1; }));
        QCOMPARE(changed.at(0).at(0).toString(), QString("female"));
        QCOMPARE(field->value(), QString("female")); // the owner sets it
    }

    // A field whose screen picks the value opens no sheet: the tap is the
    // screen's. Named on its own, it is heard by that name, the value (or
    // the hint) describing it; disabled, it takes no tap.
    void pickFieldOfItsOwn()
    {
        Host h;
        auto *field = h.add(new PickField(
            {.labels = {{"s1", "Asha Verma"}}, .hint = "Taking over", .sheet = PickSheet::none, .name = "Taker"}));
        QSignalSpy clicked(field, &QAbstractButton::clicked);
        QSignalSpy changed(field, &PickField::changed);
        QCOMPARE(field->accessibleName(), QString("Taker"));
        QCOMPARE(field->accessibleDescription(), QString("Taking over"));
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        quietFor(20);
        QVERIFY(!h.overlay());
        field->setValue("s1");
        QCOMPARE(field->accessibleName(), QString("Taker"));
        QCOMPARE(field->accessibleDescription(), QString("Asha Verma"));
        field->setEnabled(false);
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(changed.count(), 0);

        // Named by its text, it is heard as what it shows.
        auto *topic = h.add(new PickField({.hint = "No topic", .sheet = PickSheet::none, .namedByText = true}));
        QCOMPARE(topic->accessibleName(), QString("No topic"));
        topic->setValue("Shapes");
        QCOMPARE(topic->accessibleName(), QString("Shapes"));
    }

    // clang-format off
    void pickerStart_data()
    {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("start");
        // Today is 10 March 2026.
        QTest::newRow("a date") << true << "2012-07-15" << QDate(2012, 7, 15);
        QTest::newRow("with a time") << true << "2012-07-15T09:30:00.000Z" << QDate(2012, 7, 15);
        QTest::newRow("another form") << true << "15/07/2012" << QDate(2001, 1, 1);
        QTest::newRow("empty") << true << "" << QDate(2001, 1, 1);
        QTest::newRow("no such day") << true << "2012-02-30" << QDate(2001, 1, 1);
        QTest::newRow("blank before") << true << " 2012-07-15" << QDate(2001, 1, 1);
        QTest::newRow("before the range") << true << "1935-05-01" << QDate(1940, 1, 1);
        QTest::newRow("after the range") << true << "2040-01-01" << QDate(2031, 1, 1);
        QTest::newRow("student, empty") << false << "" << QDate(2016, 1, 1);
        QTest::newRow("student, early") << false << "1985-06-01" << QDate(1990, 1, 1);
        QTest::newRow("student, late") << false << "2029-01-01" << QDate(2028, 1, 1);
    }
    // clang-format on
    void pickerStart()
    {
        QFETCH(bool, staff);
        QFETCH(QString, text);
        QFETCH(QDate, start);
        const form::DateRange range = staff ? form::DateRange{25, 1940, 5} : form::DateRange{10, 1990, 2};
        form::DateField field(range);
        field.setText(text);
        QCOMPARE(field.pickerStart(QDate(2026, 3, 10)), start);
    }

    // The calendar opens at the start inside the range; a pick writes the
    // padded day, a cancel leaves the text alone.
    void datePicker()
    {
        Host h;
        Clock::Fixed today(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        auto *field = h.add(new form::DateField({25, 1940, 5}));
        field->setAccessibleName(QStringLiteral("Date of birth")); // a Field's label names it on a screen
        QCOMPARE(field->hint(), QString("YYYY-MM-DD"));
        field->setText(QStringLiteral("2012-07-15"));
        QTest::mouseClick(field->calendarButton(), Qt::LeftButton);
        DatePicker *cal = nullptr;
        QVERIFY(waitUntil([&] { return h.overlay() && (cal = h.overlay()->findChild<DatePicker *>()); }));
        QCOMPARE(cal->selected(), QDate(2012, 7, 15));
        QCOMPARE(cal->first(), QDate(1940, 1, 1));
        QCOMPARE(cal->last(), QDate(2031, 1, 1));
        cal->setSelected(QDate(1995, 1, 9));
        QTest::keyClick(cal->dayButton(QDate(1995, 1, 9)), Qt::Key_Return);
        QVERIFY(h.closed());
        QVERIFY(waitUntil([&] { return field->text() == "1995-01-09"; }));

        field->setText(QStringLiteral("sometime in May"));
        QTest::mouseClick(field->calendarButton(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return h.overlay() && (cal = h.overlay()->findChild<DatePicker *>()); }));
        QCOMPARE(cal->selected(), QDate(2001, 1, 1));
        // The dialog has no buttons of its own: Esc dismisses it.
        QVERIFY(waitUntil([&] { return cal->isAncestorOf(QApplication::focusWidget()); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(h.closed());
        quietFor(20);
        QCOMPARE(field->text(), QString("sometime in May"));
    }

    // The required field: blank or blanks show the message of the first
    // field's label and keep the sheet; a save answers every key trimmed.
    void sheetFormAnswers()
    {
        Host h;
        auto answer = std::make_shared<Answer>();
        open(h.home, showActivityForm(h.home), answer);
        QVERIFY(waitUntil([&] { return h.overlay() != nullptr; }));
        QWidget *sheet = h.overlay();
        QVERIFY(showsText(sheet, "Add activity"));
        QCOMPARE(inputNamed(sheet, "Category")->hint(), QString("Sports / Arts / Music"));
        Input *activity = inputNamed(sheet, "Activity");
        QCOMPARE(QApplication::focusWidget(), activity);
        QTest::keyClicks(activity, "   ");
        QTest::mouseClick(inPlace(sheet, "SAVE"), Qt::LeftButton);
        QVERIFY(showsText(sheet, "Activity is required."));
        QCOMPARE(h.overlay(), sheet);

        activity->setText(QStringLiteral("  Table  tennis "));
        // Return walks the fields and saves on the last.
        activity->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(h.closed());
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(answer->values);
        const form::Values expected{
            {"activity", "Table  tennis"}, {"category", ""}, {"role", ""}, {"institutionName", ""}};
        QCOMPARE(*answer->values, expected);
        QCOMPARE(dec::serialize(form::toJson(*answer->values)),
                 QByteArray(R"({"activity":"Table  tennis","category":"","role":"","institutionName":""})"));
    }

    // clang-format off
    void sheetFormCloses_data()
    {
        QTest::addColumn<int>("way"); // 0 the close button, 1 Esc, 2 the scrim
        QTest::newRow("close button") << 0;
        QTest::newRow("escape") << 1;
        QTest::newRow("scrim") << 2;
    }
    // clang-format on
    void sheetFormCloses()
    {
        QFETCH(int, way);
        Host h;
        auto answer = std::make_shared<Answer>();
        open(h.home, showExperienceForm(h.home), answer);
        QVERIFY(waitUntil([&] { return h.overlay() != nullptr; }));
        QWidget *sheet = h.overlay();
        inputNamed(sheet, "From year")->setText(QStringLiteral("2018"));
        QTest::mouseClick(inPlace(sheet, "SAVE"), Qt::LeftButton);
        QVERIFY(showsText(sheet, "Institution is required."));
        if (way == 0)
            QTest::mouseClick(findButton(sheet, "Close"), Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->parentWidget()->parentWidget(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(h.closed());
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(!answer->values);
    }

    // The achievement sheet: five keys, the multi-line description kept.
    void achievementSheet()
    {
        Host h;
        auto answer = std::make_shared<Answer>();
        open(h.home, showAchievementForm(h.home), answer);
        QVERIFY(waitUntil([&] { return h.overlay() != nullptr; }));
        QWidget *sheet = h.overlay();
        inputNamed(sheet, "Title")->setText(QStringLiteral("Best Teacher Award"));
        inputNamed(sheet, "Year")->setText(QStringLiteral(" 2024 "));
        auto *description = qobject_cast<InputArea *>(findByName(sheet, "Description"));
        QVERIFY(description);
        QCOMPARE(description->lines(), 3);
        description->setPlainText(QStringLiteral("\nFor the science fair\nand more\n"));
        QTest::mouseClick(inPlace(sheet, "SAVE"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answer->done; }));
        const form::Values expected{{"title", "Best Teacher Award"},
                                    {"category", ""},
                                    {"level", ""},
                                    {"year", "2024"},
                                    {"description", "For the science fair\nand more"}};
        QCOMPARE(*answer->values, expected);
    }
};

QTEST_MAIN(TstFormFields)
#include "tst_form_fields.moc"

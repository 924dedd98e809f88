// Renders the add flows, the two forms and the form kit's sheets, light and
// dark, to build/screenshots/add-people/ for a person to look at.

#include "core/clock.h"
#include "core/json.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/institute/people/add_person_flow.h"
#include "ui/institute/people/history_sheets.h"
#include "ui/institute/people/staff_form.h"
#include "ui/institute/people/student_form.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/root_frame.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// Serves twice: as the scripted answer to the staff lookup, and parsed straight into the
// StaffPreview that prefills the staff form. City is left empty, so the form is drawn with filled
// and blank details side by side.
const QByteArray kStaffPreview =
    R"({"account":{"ilvaranId":"ILV-TR-20003","name":"Kavya Iyer","email":"kavya.iyer@mail.example"},
 "profile":{"qualification":"M.Sc, B.Ed","phone":"+91 90000 10001","city":"","state":"Karnataka",
 "experienceYears":4,"subjects":["Physics","Chemistry","Mathematics"]}})";
// Also used both as a lookup answer and as a form's starting data. The alreadyStudent flag is what
// makes the flow's shot the enrolled case.
const QByteArray kStudentOnRoll =
    R"({"account":{"ilvaranId":"aarav.menon2012","name":"Aarav Menon","email":"aarav@mail.example"},
 "profile":{"phone":"","city":"Mysuru","state":"Karnataka"},"alreadyStudent":true})";

// QVERIFY returns from this helper only. A shot that can't be rendered marks the row as failed,
// but shots() carries on with its next step.
void shoot(QWidget *w, const QString &name)
{
    QVERIFY(renderShot(w, QStringLiteral(ILV_SCREENSHOTS "/add-people/") + name));
}

// Scrolls the page's list to its end.
void scrollDown(QWidget *page)
{
    // The maximum depends on the current layout, so the page must have settled before this is
    // called. Nested scroll areas are moved to their end too.
    for (QScrollArea *a : page->findChildren<QScrollArea *>())
        a->verticalScrollBar()->setValue(a->verticalScrollBar()->maximum());
}

} // namespace

// One data-driven slot walks through all the screens in a single sequence, and each theme row
// builds its own app, scripted service and frame. The steps depend on one another: a page or sheet
// is closed before the next one opens over the same home page.
class TstAddPeopleShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void shots_data() { addThemeRows(); }
    // clang-format on
    void shots()
    {
        QFETCH(bool, dark);
        // The theme goes into the file name, so the dark row doesn't overwrite the pictures of the
        // light one.
        const QString suffix = dark ? QStringLiteral("_dark.png") : QStringLiteral("_light.png");
        // A fixed date keeps whatever is drawn from the clock the same from one run to the next.
        Clock::Fixed today(QDateTime(QDate(2026, 7, 1), QTime(10, 0)));
        FramedColumn s;
        s.app.settings->setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        s.app.fake.on("GET", "/staff/lookup").json(kStaffPreview);
        s.app.fake.on("GET", "/students/lookup").json(kStudentOnRoll);
        // The staff form's save() below runs into this 409, which gives the refused shot its
        // message.
        s.app.fake.on("POST", "/staff").json(409, R"({"message":"Kavya Iyer is already on your staff roll."})");
        s.showColumn({640, 1000});
        auto &frame = s.frame;
        QWidget *home = s.home;
        QVERIFY(settle(frame.get()));

        auto *staffFlow = new AddStaffFlow;
        nav::show(home, staffFlow);
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "staff_flow_empty" + suffix);
        staffFlow->idField()->setText(QStringLiteral("ILV-TR-20003"));
        staffFlow->find();
        // The answer comes through the event loop, so the preview has to be waited for before the
        // frame is drawn.
        QTRY_VERIFY(staffFlow->preview().has_value());
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "staff_flow_found" + suffix);
        // Scripted only after the first lookup has been answered, so the second find() on the same
        // path meets the 404.
        s.app.fake.on("GET", "/staff/lookup").json(404, R"({"message":"No ilvaran account has the id ILV-NOBODY."})");
        staffFlow->find();
        QTRY_VERIFY(!staffFlow->error().isEmpty());
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "staff_flow_refused" + suffix);
        staffFlow->back();

        auto *studentFlow = new AddStudentFlow;
        nav::show(home, studentFlow);
        studentFlow->idField()->setText(QStringLiteral("aarav.menon2012"));
        studentFlow->find();
        QTRY_VERIFY(studentFlow->preview().has_value());
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "student_flow_enrolled" + suffix);
        studentFlow->back();

        // The form is built from the parsed JSON directly, without going through the flow. Of the
        // person's three subjects only Physics is also in the list passed here.
        auto *staff = new StaffForm(StaffPreview::fromJson(dec::parse(kStaffPreview).as_object()), std::nullopt,
                                    {"Physics", "Biology", "English", "Computer Science"});
        nav::show(home, staff);
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "staff_form_top" + suffix);
        staff->save();
        QTRY_VERIFY(!staff->error().isEmpty());
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "staff_form_refused" + suffix);
        scrollDown(staff);
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "staff_form_end" + suffix);
        staff->back();

        auto *student = new StudentForm(StudentPreview::fromJson(dec::parse(kStudentOnRoll).as_object()), std::nullopt);
        nav::show(home, student);
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "student_form_top" + suffix);
        scrollDown(student);
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "student_form_end" + suffix);

        // The kit's sheets over the student form.
        auto *gender = qobject_cast<QAbstractButton *>(findByName(student, "Gender"));
        // The cast gives null when the name isn't found or isn't a button, and the row stops here
        // instead of clicking on null.
        QVERIFY(gender);
        // The last shot left the form at its end; this brings its top back before the sheet is
        // opened.
        student->findChildren<QScrollArea *>().first()->verticalScrollBar()->setValue(0);
        QTest::mouseClick(gender, Qt::LeftButton);
        QTRY_VERIFY(frame->topOverlayContent());
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "pickers_sheet" + suffix);
        dismissOverlay(frame->topOverlayContent());
        // Wait until the sheet has gone, or the next check for an overlay could be met by this old
        // one.
        QTRY_VERIFY(!frame->topOverlayContent());
        student->back();

        // This form starts with no preview, no existing record and no subjects, unlike the
        // prefilled one above.
        auto *staffAgain = new StaffForm(std::nullopt, std::nullopt, {});
        nav::show(home, staffAgain);
        QVERIFY(settle(frame.get()));
        QTest::mouseClick(findByName(staffAgain, "Role / designation"), Qt::LeftButton);
        QTRY_VERIFY(frame->topOverlayContent());
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "staff_pick_sheet" + suffix);
        dismissOverlay(frame->topOverlayContent());
        QTRY_VERIFY(!frame->topOverlayContent());
        auto *dob = qobject_cast<form::DateField *>(findByName(staffAgain, "Date of birth"));
        QVERIFY(dob);
        dob->pick();
        QTRY_VERIFY(frame->topOverlayContent());
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "date_picker" + suffix);
        dismissOverlay(frame->topOverlayContent());
        QTRY_VERIFY(!frame->topOverlayContent());

        // The outcome is ignored because only the sheet's looks matter here.
        within(staffAgain).run(showAchievementForm(staffAgain), [](Outcome<std::optional<form::Values>>) {});
        QTRY_VERIFY(frame->topOverlayContent());
        QVERIFY(settle(frame.get()));
        QAbstractButton *save = findButton(frame->topOverlayContent(), "SAVE");
        QVERIFY(save);
        // Nothing has been filled in, so the shot shows the sheet's response to saving an empty
        // form.
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(settle(frame.get()));
        shoot(frame.get(), "achievement_sheet" + suffix);
        dismissOverlay(frame->topOverlayContent());
        QTRY_VERIFY(!frame->topOverlayContent());
        flushPosted(); // the dismissed sheet's answer arrives // the dismissed sheet's answer arrives
        // Destroys the frame while the app and the fixed clock still exist. The page pointers
        // above must not be used after this.
        frame.reset();
    }
};

QTEST_MAIN(TstAddPeopleShots)
#include "tst_add_people_shots.moc"

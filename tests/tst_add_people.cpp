// Adding people through the real screens against the scripted service: the
// look-up flows, the staff form and the student form, and the whole road
// from "+ ADD" to the new record first in its list.

#include "core/clock.h"
#include "core/json.h"
#include "core/unsure_writes.h"
#include "support/bar_room.h"
#include "support/framed_page.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "theme/app_theme.h"
#include "ui/institute/people/add_people.h"
#include "ui/institute/people/add_person_flow.h"
#include "ui/institute/people/staff_form.h"
#include "ui/institute/people/student_form.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/root_frame.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

namespace {

// Serves both as a scripted look-up reply and, through staffPreview(), as a form's starting data.
// The expected texts and the full body in staffBody_data repeat its values, so a change here has
// to be made there too.
const QByteArray kStaffPreview = R"({"account":{"ilvaranId":"ILV-482913","name":"Asha Verma","email":"asha@example.in"},
 "profile":{"qualification":"M.Sc, B.Ed","phone":"98450 12345","city":"Pune","state":"Maharashtra",
 "experienceYears":6,"subjects":["Maths","Physics"]},"alreadyStaff":false})";
// The city is empty on purpose: the location row must then read "Kerala" alone, and the enrolment
// must send the city as an empty string.
const QByteArray kStudentPreview =
    R"({"account":{"ilvaranId":"riya.nair2011","name":"Riya Nair","email":"riya@example.in"},
 "profile":{"phone":"90000 11111","city":"","state":"Kerala"}})";

// A frame whose home is a stand-in for a roll, so pages and sheets open.
struct Host : FramedColumn {
    // Focus and key tests need an active window. A failure only warns here, which leaves a hint in
    // the log when a later focus check fails.
    Host()
    {
        showColumn({600, 900});
        if (!activate())
            qWarning("the frame did not become active");
    }
    FakeService &fake() { return app.fake; }
    QWidget *top() const { return frame->stack()->top(); }
    // Waits for a page of type P to be on top of the stack and returns it, or null once the wait
    // times out, so callers check the result before use. The cast is tried afresh on each turn:
    // while AddStaffFlow is on top, wait<StaffForm>() keeps getting null and goes on until the
    // form replaces it.
    template <typename P> P *wait() const
    {
        P *p = nullptr;
        waitUntil([&] { return (p = dynamic_cast<P *>(top())) != nullptr; });
        return p;
    }
    // Waits until the home widget is on top again, that is, until the pages above it have gone.
    // The underscore sets it apart from the `home` member it compares with.
    bool home_() const
    {
        return waitUntil([&] { return top() == home; });
    }
};

// What a pushed page answered.
template <typename T> struct Answer {
    // Kept apart from `value` because a page closed without a result also answers: done with an
    // empty value means closed, not done means still open.
    bool done = false;
    std::optional<T> value;
};

// T can't be deduced from the arguments, so callers name it, as in push<Staff>(h.home, form). The
// cast to ResultPage<T> fixes which result type the callback receives.
template <typename T, typename P> std::shared_ptr<Answer<T>> push(QWidget *from, P *page)
{
    // Shared between the caller and the callback, so the callback still has somewhere valid to
    // write if it runs after the test has returned early on a failed check.
    auto a = std::make_shared<Answer<T>>();
    nav::push(from, static_cast<ResultPage<T> *>(page), [a](std::optional<T> r) {
        a->done = true;
        a->value = std::move(r);
    });
    return a;
}

// Logs the missing name before returning null, so that a renamed label can be told from a wrong
// value when a test fails.
QWidget *named(const QWidget *root, const QString &name)
{
    QWidget *w = findByName(root, name);
    if (!w)
        qWarning("no control named %s", qPrintable(name));
    return w;
}

// Types into the input named `name` as a person would, replacing its text.
void type(const QWidget *root, const QString &name, const QString &text)
{
    QWidget *w = named(root, name);
    if (!w)
        return;
    // Focus stays on this input afterwards. Callers rely on that when they send Return to
    // QApplication::focusWidget() next.
    w->setFocus(Qt::TabFocusReason);
    // The old text is cleared directly, then the new one arrives key by key through the input's
    // own handling. An empty `text` therefore just empties the field, which is how staffEdit
    // removes the salary.
    form::setTextOf(w, QString());
    QTest::keyClicks(w, text);
}

// The path is matched as it was sent, percent-encoding included ("/staff/s%2F1"). Without such a
// request the result is an empty object, which would satisfy any "absent" expectation, so callers
// first wait for the save to be answered.
json::object lastBody(const FakeService &fake, const QByteArray &method, const QByteArray &path)
{
    const std::optional<Request> r = fake.last(method, path);
    return r ? r->json().as_object() : json::object();
}

// Each key of `expect` with its value in `body`; a null value: the key is
// absent.
bool bodyHas(const json::object &body, const QByteArray &expect)
{
    // Walks the expected keys only, so extra keys in the body go unnoticed; staffBody adds a full
    // comparison where that matters. It stops at the first mismatch and logs that key.
    const json::object want = dec::parse(expect).as_object();
    for (const auto &kv : want) {
        const json::value *got = body.if_contains(kv.key());
        // A null expectation means the key itself must be missing: a body holding
        // "monthlySalary":null fails it. Other values must match in type too, so 32000 does not
        // equal "32000".
        const bool ok = kv.value().is_null() ? got == nullptr : got && *got == kv.value();
        if (!ok) {
            qWarning("key %s: got %s", std::string(kv.key()).c_str(),
                     got ? dec::serialize(*got).constData() : "(absent)");
            return false;
        }
    }
    return true;
}

// Parsed anew on each call, so that a test can hand its copy to a form without sharing it with
// another.
StaffPreview staffPreview() { return StaffPreview::fromJson(dec::parse(kStaffPreview).as_object()); }
StudentPreview studentPreview() { return StudentPreview::fromJson(dec::parse(kStudentPreview).as_object()); }

} // namespace

// Apart from defaultYear, each test builds a Host of its own with a fresh scripted service, then
// drives the pages by their visible labels. The labels are thus part of what is checked, and
// renaming one breaks the tests that look it up.
class TstAddPeople : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Applied once before the first test rather than by Host, since defaultYear builds its forms
    // without one.
    void initTestCase() { AppTheme::light().apply(); }

    // The look-up's outcomes: found, already on the roll, refused, failed.
    // clang-format off
    void lookupOutcomes_data()
    {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("canContinue");
        // The expected texts are derived from the reply, not copied: 6 becomes "6 years", city and
        // state are joined by a comma, and the subject "Maths" appears as the tag "MATHS".
        QTest::newRow("staff found") << true << 200 << kStaffPreview
                                     << QStringList{"Asha Verma", "ILV-482913", "6 years", "Pune, Maharashtra",
                                                    "MATHS", "STEP 2 — CONFIRM"}
                                     << true;
        // Being on the roll can be told by "exists" as well as by the "alreadyStaff" key in the
        // usual reply; either one has to block the next step. The enrolled student below uses
        // "alreadyStudent".
        QTest::newRow("staff on the roll, by exists")
            << true << 200 << QByteArray(R"({"account":{"ilvaranId":"ILV-1","name":"Dev Rao"},"exists":true})")
            << QStringList{"ON ROLL", "Dev Rao is already on your staff roll."} << false;
        QTest::newRow("student found") << false << 200 << kStudentPreview
                                       << QStringList{"Riya Nair", "riya.nair2011", "Kerala", "90000 11111"} << true;
        QTest::newRow("student enrolled")
            << false << 200
            << QByteArray(R"({"account":{"ilvaranId":"x.y1","name":"Kiran"},"alreadyStudent":true})")
            << QStringList{"ENROLLED", "Kiran is already enrolled here."} << false;
        // A refusal shows the service's own message. The 503 below has none to show and falls back
        // to a general sentence.
        QTest::newRow("refused") << true << 404 << QByteArray(R"({"message":"No ilvaran account with that id."})")
                                 << QStringList{"No ilvaran account with that id."} << false;
        QTest::newRow("server fault") << false << 503 << QByteArray("{}") << QStringList{"Could not reach ilvaran."}
                                      << false;
        // The status is 200, but the account is an array where an object belongs. It must end in
        // the same message as a failed connection, not in an empty card.
        QTest::newRow("unreadable") << true << 200 << QByteArray(R"({"account":[1]})")
                                    << QStringList{"Could not reach ilvaran."} << false;
    }
    // clang-format on
    void lookupOutcomes()
    {
        QFETCH(bool, staff);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QFETCH(bool, canContinue);
        Host h;
        const QByteArray path = staff ? "/staff/lookup" : "/students/lookup";
        h.fake().on("GET", path).json(status, reply);
        if (staff)
            nav::show(h.home, new AddStaffFlow);
        else
            nav::show(h.home, new AddStudentFlow);
        QWidget *page = nullptr;
        // The page is taken to be whatever replaces home on top, which lets one body serve both
        // flows.
        QVERIFY(waitUntil([&] { return (page = h.top()) != h.home; }));
        QVERIFY(showsText(page, staff ? "Add staff" : "Enrol student"));
        QCOMPARE(qobject_cast<Input *>(named(page, "ilvaran id"))->hint(),
                 staff ? QString("ILV-XXXXXX") : QString("name.surname####"));
        // Typed with blanks around it on purpose. The request must carry the trimmed "ID-7", while
        // the field keeps "  ID-7 " just as typed; both are checked below.
        type(page, "ilvaran id", "  ID-7 ");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (const QString &text : shown)
            QVERIFY2(waitUntil([&] { return showsText(page, text); }), qPrintable(text));
        // The button must be missing, not merely disabled, when the look-up gave nobody who can be
        // added.
        QCOMPARE(findButton(page, "CONTINUE TO DETAILS") != nullptr, canContinue);
        const auto sent = h.fake().last("GET", path);
        QVERIFY(sent);
        // The whole list of query items is compared, so an additional parameter would fail as
        // well.
        QCOMPARE(sent->queryItems(), (QList<QPair<QString, QString>>{{"ilvaranId", "ID-7"}}));
        // Whatever the outcome, the look-up has ended and another one can be started.
        QVERIFY(findButton(page, "FIND")->isEnabled());
        QCOMPARE(qobject_cast<Input *>(named(page, "ilvaran id"))->text(), QString("  ID-7 "));
    }

    // Blank does nothing; a new look-up clears the last error at once and
    // a second press while it runs sends nothing more.
    void lookupStartsClean()
    {
        Host h;
        h.fake().on("GET", "/staff/lookup").json(404, R"({"message":"Unknown id."})");
        auto *flow = new AddStaffFlow;
        nav::show(h.home, flow);
        type(flow, "ilvaran id", "   ");
        QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
        quietFor(50);
        // Counts requests to any path. The flow must not have gone busy either, or a blank id
        // would lock it with no answer to release it.
        QCOMPARE(h.fake().requests().size(), 0);
        QVERIFY(!flow->isBusy());

        type(flow, "ilvaran id", "ILV-9");
        QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(flow, "Unknown id."); }));
        // Takes the place of the 404 scripted above. The 300 ms delay holds the look-up open while
        // the busy state and the repeated presses are tried.
        h.fake().on("GET", "/staff/lookup").json(kStaffPreview).delay(300);
        QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
        QVERIFY(flow->isBusy());
        QVERIFY(qobject_cast<Button *>(findButton(flow, "FIND"))->isBusy());
        // The old refusal has to go when the new look-up starts, not when its answer comes; the
        // delayed reply can't have cleared it yet.
        QVERIFY(!showsText(flow, "Unknown id."));
        QTest::keyClick(flow->idField(), Qt::Key_Return);
        QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(flow, "Asha Verma"); }));
        // One for the refused look-up and one for this one: the blank attempt, the Return key and
        // the extra click have added nothing.
        QCOMPARE(h.fake().count("GET", "/staff/lookup"), 2);
        // The preview stays while the field is edited, and is what goes on.
        type(flow, "ilvaran id", "someone else");
        QVERIFY(showsText(flow, "Asha Verma"));

        // A refusal after a preview: the message takes its own height, not
        // the room the card left.
        h.fake().on("GET", "/staff/lookup").json(404, R"({"message":"Unknown id."})");
        QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
        Callout *failure = nullptr;
        // findChildren also returns hidden callouts, so both visibility and text are checked to
        // pick out the one that shows the refusal.
        QVERIFY(waitUntil([&] {
            for (Callout *c : flow->findChildren<Callout *>())
                if (c->isVisible() && c->text() == "Unknown id.")
                    failure = c;
            return failure != nullptr;
        }));
        // Heights are final only once animations have stopped and posted layout requests are
        // handled; measured earlier, the callout could still have an interim size.
        QVERIFY(settle(flow));
        QCOMPARE(failure->height(), failure->heightForWidth(failure->width()));
    }

    // The card's rows: each only when it has a value.
    // clang-format off
    void previewRows_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<bool>("rule");
        // A single year still reads "1 years", as the label has no singular form. The state stands
        // alone without a comma, and the account in this reply has no e-mail, hence no EMAIL row.
        QTest::newRow("one year") << QByteArray(R"({"experienceYears":1,"state":"Goa"})")
                                  << QStringList{"1 years", "Goa", "EXPERIENCE", "LOCATION"} << QStringList{"EMAIL"}
                                  << true;
        // Zero years and empty strings count as no value, so their rows are left out, and with no
        // rows the dividing rule has to go too.
        QTest::newRow("nothing") << QByteArray(R"({"experienceYears":0,"city":"","state":""})") << QStringList{}
                                 << QStringList{"EXPERIENCE", "LOCATION", "SUBJECTS"} << false;
    }
    // clang-format on
    void previewRows()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(bool, rule);
        Host h;
        // The row's profile is spliced into a fixed account, and the last "}" closes the outer
        // object, so `profile` must be a complete JSON object itself.
        h.fake()
            .on("GET", "/staff/lookup")
            .json(R"({"account":{"ilvaranId":"ILV-2","name":"Noor"},"profile":)" + profile + "}");
        auto *flow = new AddStaffFlow;
        nav::show(h.home, flow);
        type(flow, "ilvaran id", "ILV-2");
        QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return flow->preview().has_value() && showsText(flow, "Noor"); }));
        for (const QString &t : shown)
            QVERIFY2(showsText(flow, t), qPrintable(t));
        for (const QString &t : hidden)
            QVERIFY2(!showsText(flow, t), qPrintable(t));
        QVERIFY(showsText(flow, "Read from their own ilvaran profile — the institute doesn’t edit it here."));
        QWidget *card = flow->findChild<QWidget *>("PreviewCard");
        QVERIFY(card);
        bool hasRule = false;
        // isVisibleTo(card) asks whether the rule is hidden within the card, whatever the state of
        // the widgets above it, for example a page not yet on screen.
        for (Rule *r : card->findChildren<Rule *>())
            hasRule = hasRule || r->isVisibleTo(card);
        QCOMPARE(hasRule, rule);
    }

    // Closing while the look-up runs: no result, and no form is opened.
    void closeWhileLooking()
    {
        Host h;
        h.fake().on("GET", "/staff/lookup").json(kStaffPreview).delay(400);
        // Counts the members handed to the list, which must stay at zero when the flow is left
        // early.
        int put = 0;
        addStaff(
            h.home, {}, [&](Staff) { ++put; }, [] {});
        auto *flow = h.wait<AddStaffFlow>();
        QVERIFY(flow);
        type(flow, "ilvaran id", "ILV-482913");
        QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
        // The request must have reached the service before the flow is closed; otherwise this
        // would only test closing an idle page.
        QVERIFY(h.fake().waitForRequests(1));
        flow->back();
        QVERIFY(h.home_());
        // Longer than the reply's 400 ms, so the late answer falls due within this window and
        // would have its chance to open a form.
        quietFor(600);
        QCOMPARE(h.top(), h.home);
        QCOMPARE(put, 0);
    }

    // The flows and forms are full-screen dialogs: a cross "Close" where a
    // page has its back arrow, and closing answers nothing.
    // clang-format off
    void closedByTheirCross_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("staff flow") << 0;
        QTest::newRow("student flow") << 1;
        QTest::newRow("staff form") << 2;
        QTest::newRow("student form") << 3;
    }
    // clang-format on
    void closedByTheirCross()
    {
        QFETCH(int, which);
        Host h;
        bool done = false;
        bool answered = false;
        // Generic because the four pages answer with four different types; it needs only
        // has_value() of the optional it is given.
        const auto hear = [&](auto r) {
            done = true;
            answered = r.has_value();
        };
        // Assigned inside each cast below, so the test keeps a plain Page pointer to compare with
        // the top of the stack while nav::push sees the right result type.
        Page *page = nullptr;
        switch (which) {
        case 0: nav::push(h.home, static_cast<ResultPage<StaffPreview> *>(page = new AddStaffFlow), hear); break;
        case 1: nav::push(h.home, static_cast<ResultPage<StudentPreview> *>(page = new AddStudentFlow), hear); break;
        case 2:
            nav::push(h.home, static_cast<ResultPage<Staff> *>(page = new StaffForm(staffPreview(), {}, {})), hear);
            break;
        default:
            nav::push(h.home, static_cast<ResultPage<Student> *>(page = new StudentForm(studentPreview(), {})), hear);
        }
        QVERIFY(waitUntil([&] { return h.top() == page; }));
        QVERIFY(!findButton(page, "Back"));
        QAbstractButton *close = findButton(page, "Close");
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(h.home_());
        // The answer is waited for separately, since it need not have arrived by the time home is
        // on top. It must come, and must come empty.
        QVERIFY(waitUntil([&] { return done; }));
        QVERIFY(!answered);
    }

    // The flows and forms keep their fields' place and width whether or not
    // their scroll bar shows: the bar stands in the column's right margin,
    // both where the column is at its widest (centred) and where the window
    // narrows it.
    // clang-format off
    void fieldsStayWhenTheBarComes_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("width");
        // Gives eight rows, the four pages at two widths, so both column layouts are tried with
        // each page.
        for (const int width : {520, 1000}) {
            const QByteArray at = " at " + QByteArray::number(width);
            QTest::newRow("staff flow" + at) << 0 << width;
            QTest::newRow("student flow" + at) << 1 << width;
            QTest::newRow("staff form" + at) << 2 << width;
            QTest::newRow("student form" + at) << 3 << width;
        }
    }
    // clang-format on
    void fieldsStayWhenTheBarComes()
    {
        QFETCH(int, which);
        QFETCH(int, width);
        Host h;
        Page *page = nullptr;
        switch (which) {
        case 0: nav::show(h.home, page = new AddStaffFlow); break;
        case 1: nav::show(h.home, page = new AddStudentFlow); break;
        case 2: nav::show(h.home, page = new StaffForm(staffPreview(), {}, {})); break;
        default: nav::show(h.home, page = new StudentForm(studentPreview(), {}));
        }
        QVERIFY(waitUntil([&] { return h.top() == page; }));
        Input *first = nullptr;
        // Takes the first input the page does not hide; a hidden one would have no meaningful
        // place to compare.
        for (Input *e : page->findChildren<Input *>())
            if (!first && e->isVisibleTo(page))
                first = e;
        QVERIFY(first);
        QScrollArea *area = nullptr;
        // Climbs from the field to the nearest scroll area around it, which is the one whose bar
        // could push the field aside. The loop stops at the first match because `area` is then
        // set.
        for (QWidget *w = first->parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        QVERIFY(area);
        // A flow's first step is short: a lower window scrolls it.
        const AcrossTheBar at =
            acrossTheBar(h.frame.get(), first, area->verticalScrollBar(), width, which < 2 ? 150 : 260);
        // Makes sure the bar really appeared. Without this the two measurements could be alike
        // simply because nothing had changed.
        QVERIFY(at.came());
        QCOMPARE(at.with.left(), at.without.left());
        QCOMPARE(at.with.width(), at.without.width());
    }

    // What the staff form sends for typical, blank and odd input.
    // clang-format off
    void staffBody_data()
    {
        QTest::addColumn<bool>("fromPreview");
        QTest::addColumn<QStringList>("typed"); // field name, text, ...
        QTest::addColumn<QByteArray>("expect"); // null: absent
        // Lists the complete body, empty strings included, because this row is compared whole and
        // not just key by key. A field added to the form has to be added here as well.
        QTest::newRow("from the preview")
            << true << QStringList{"Monthly salary", "32000"}
            << QByteArray(R"({"fullName":"Asha Verma","role":"Teacher","employeeType":"teaching","gender":"",
               "status":"active","email":"asha@example.in","phone":"98450 12345","subjects":["Maths","Physics"],
               "qualification":"M.Sc, B.Ed","dateOfBirth":"","joiningDate":"","address":"","city":"Pune",
               "state":"Maharashtra","pincode":"","emergencyContact":"","notes":"","experienceYears":6,
               "monthlySalary":32000,"ilvaranId":"ILV-482913"})");
        // Only the ends of the name are trimmed, so its inner double blank stays. The subjects are
        // split at commas, trimmed and freed of empty pieces: "Maths, , Physics ," gives two. The
        // date is sent as typed, without conversion.
        QTest::newRow("blanks and pieces")
            << false
            << QStringList{"Full name", "  Ravi  Kumar ", "Subjects", "Maths, , Physics ,", "Total experience (years)",
                           "   ", "Date of birth", "15/07/1990"}
            << QByteArray(R"({"fullName":"Ravi  Kumar","subjects":["Maths","Physics"],"experienceYears":null,
               "monthlySalary":null,"ilvaranId":null,"city":"","dateOfBirth":"15/07/1990"})");
        // Neither "4.5" nor "5 years" is a whole number. The key is left out rather than rounded
        // or cut to 4 or 5, and the save still goes through.
        QTest::newRow("not whole numbers")
            << false << QStringList{"Full name", "Ravi", "Total experience (years)", "4.5", "Monthly salary", "5 years"}
            << QByteArray(R"({"experienceYears":null,"monthlySalary":null})");
        // "007" is read as the number 7, and a typed 0 is a value of its own: it is sent, unlike
        // an empty field.
        QTest::newRow("padded and zero")
            << false << QStringList{"Full name", "Ravi", "Total experience (years)", "007", "Monthly salary", "0"}
            << QByteArray(R"({"experienceYears":7,"monthlySalary":0})");
        QTest::newRow("duplicates as typed")
            << false << QStringList{"Full name", "Ravi", "Subjects", "Maths, Maths"}
            << QByteArray(R"({"subjects":["Maths","Maths"]})");
    }
    // clang-format on
    void staffBody()
    {
        QFETCH(bool, fromPreview);
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, expect);
        Host h;
        h.fake().on("POST", "/staff").json(R"({"staff":{"_id":"s9","fullName":"Asha Verma"}})");
        auto *form = new StaffForm(fromPreview ? std::optional(staffPreview()) : std::nullopt, std::nullopt, {});
        auto answer = push<Staff>(h.home, form);
        // The list holds name and text in turn. The bound i + 1 keeps typed.at(i + 1) within the
        // list.
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
            type(form, typed.at(i), typed.at(i + 1));
        QTest::mouseClick(findButton(form, "ADD STAFF MEMBER"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(answer->value);
        QCOMPARE(answer->value->id, QString("s9"));
        const json::object body = lastBody(h.fake(), "POST", "/staff");
        QVERIFY(bodyHas(body, expect));
        // bodyHas ignores extra keys, so the preview row is also compared as a whole. Parsing and
        // serialising `expect` first removes its line breaks; key order still counts.
        if (fromPreview)
            QCOMPARE(dec::serialize(body), dec::serialize(dec::parse(expect)));
    }

    // An edit starts from the member, sends the same keys and never the
    // platform id; emptied numbers are left out.
    void staffEdit()
    {
        Host h;
        // The id contains a slash on purpose: it has to be encoded as "s%2F1" in the path, or it
        // would read as two path segments.
        const Staff member = Staff::fromJson(dec::parse(R"({"_id":"s/1","fullName":"Meera Rao","role":"",
            "employeeType":"non-teaching","gender":"female","status":"inactive","experienceYears":0,
            "monthlySalary":30000,"subjects":["Chemistry"],"joiningDate":"2019-06-01T00:00:00.000Z"})")
                                                 .as_object());
        h.fake().on("PATCH", "/staff/s%2F1").json(R"({"staff":{"_id":"s/1","fullName":"Meera Rao"}})");
        // Gets a preview as well as a member, and the member must win: the title is "Edit staff",
        // the "Adding" line is missing and no platform id is sent.
        auto *form = new StaffForm(staffPreview(), member, {"Chemistry", "Biology"});
        auto answer = push<Staff>(h.home, form);
        QVERIFY(showsText(form, "Edit staff"));
        QVERIFY(!showsText(form, "Adding Asha Verma · ILV-482913"));
        QCOMPARE(qobject_cast<PickField *>(named(form, "Role / designation"))->shownText(), QString("Choose…"));
        QCOMPARE(qobject_cast<PickField *>(named(form, "Staff type"))->shownText(), QString("Non-teaching"));
        // A stored 0 years is shown as an empty field and so is left out of the save, whereas the
        // salary of 30000 is shown in full. The joining date below loses its time part.
        QCOMPARE(form::textOf(named(form, "Total experience (years)")), QString());
        QCOMPARE(form::textOf(named(form, "Monthly salary")), QString("30000"));
        QCOMPARE(form::textOf(named(form, "Joining date")), QString("2019-06-01"));
        type(form, "Monthly salary", "");
        QTest::mouseClick(findButton(form, "SAVE CHANGES"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(answer->value);
        const json::object body = lastBody(h.fake(), "PATCH", "/staff/s%2F1");
        // Role is expected as an empty string, not as absent: text fields are sent even when
        // blank, while emptied numbers are omitted.
        QVERIFY(bodyHas(body, R"({"role":"","employeeType":"non-teaching","gender":"female","status":"inactive",
            "subjects":["Chemistry"],"experienceYears":null,"monthlySalary":null,"ilvaranId":null})"));
    }

    // Picks and suggestions change only the form; the save sends them.
    void staffPicksAndSuggestions()
    {
        Host h;
        h.fake().on("POST", "/staff").json(R"({"staff":{"_id":"s2"}})");
        auto *form = new StaffForm(std::nullopt, std::nullopt, {"Chemistry", "maths"});
        auto answer = push<Staff>(h.home, form);
        QVERIFY(showsText(form, "New staff"));
        QVERIFY(showsText(form, "FROM YOUR SYLLABUS — TAP TO ADD"));
        type(form, "Full name", "Ravi");
        // The stray commas are there to be tidied: tapping a suggestion rebuilds the list from its
        // non-empty pieces, so "Maths,,Physics," plus Chemistry becomes "Maths, Physics,
        // Chemistry". The comparison is case-sensitive, which is why "maths" can later join
        // "Maths".
        type(form, "Subjects", "Maths,,Physics,");
        QTest::mouseClick(findButton(form, "Chemistry"), Qt::LeftButton);
        QCOMPARE(form::textOf(named(form, "Subjects")), QString("Maths, Physics, Chemistry"));
        QTest::mouseClick(findButton(form, "Chemistry"), Qt::LeftButton); // already there
        QCOMPARE(form::textOf(named(form, "Subjects")), QString("Maths, Physics, Chemistry"));
        QTest::mouseClick(findButton(form, "maths"), Qt::LeftButton); // another case
        QCOMPARE(form::textOf(named(form, "Subjects")), QString("Maths, Physics, Chemistry, maths"));

        QTest::mouseClick(named(form, "Role / designation"), Qt::LeftButton);
        QWidget *sheet = nullptr;
        // The choices open as an overlay in the frame, not as a page on the stack, so the wait
        // looks at topOverlayContent() and not at top().
        QVERIFY(waitUntil([&] { return (sheet = h.frame->topOverlayContent()) != nullptr; }));
        QTest::mouseClick(inPlace(sheet, "Librarian"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return form->role() == "Librarian"; }));
        // Neither the suggestions nor the pick may have sent anything; the first request belongs
        // to the save below.
        QCOMPARE(h.fake().requests().size(), 0);
        QTest::mouseClick(findButton(form, "ADD STAFF MEMBER"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(bodyHas(lastBody(h.fake(), "POST", "/staff"),
                        R"({"role":"Librarian","subjects":["Maths","Physics","Chemistry","maths"]})"));
    }

    // The name check, refusals and failures: nothing typed is lost.
    void staffFailures()
    {
        Host h;
        auto *form = new StaffForm(std::nullopt, std::nullopt, {});
        auto answer = push<Staff>(h.home, form);
        type(form, "Full name", "   ");
        type(form, "Email", "ravi@example.in");
        QTest::mouseClick(findButton(form, "ADD STAFF MEMBER"), Qt::LeftButton);
        // Checked without waiting: the name is tested before anything is sent, so the message is
        // there as soon as the click returns.
        QVERIFY(showsText(form, "A name is required."));
        QVERIFY(!form->isSaving());
        quietFor(50);
        QCOMPARE(h.fake().requests().size(), 0);

        h.fake().on("POST", "/staff").json(409, R"({"message":"That e-mail is already on the roll."})");
        type(form, "Full name", "Ravi");
        QTest::mouseClick(findButton(form, "ADD STAFF MEMBER"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return showsText(form, "That e-mail is already on the roll."); }));
        // The earlier complaint must give way to the new one, not stand beside it.
        QVERIFY(!showsText(form, "A name is required."));
        h.fake().on("POST", "/staff").json(500, "{}");
        QTest::mouseClick(findButton(form, "ADD STAFF MEMBER"), Qt::LeftButton);
        // A 500 without a message falls back to the form's own sentence. The button must be
        // enabled again so that the save can be repeated.
        QVERIFY(waitUntil([&] { return showsText(form, "Could not save."); }));
        QVERIFY(findButton(form, "ADD STAFF MEMBER")->isEnabled());
        QCOMPARE(form::textOf(named(form, "Email")), QString("ravi@example.in"));
        QCOMPARE(form::textOf(named(form, "Full name")), QString("Ravi"));
        QVERIFY(!answer->done);
        // One for the 409 and one for the 500; the attempt with a blank name never reached the
        // service.
        QCOMPARE(h.fake().count("POST", "/staff"), 2);
    }

    // While a save runs, SAVE and Return send nothing more; closing then
    // gives no result, even though the service stored the member.
    void oneSaveAtATime()
    {
        Host h;
        // The delay keeps the save open while further presses are tried and the form is closed.
        h.fake().on("POST", "/students").json(R"({"student":{"_id":"t1","fullName":"Riya Nair"}})").delay(300);
        auto *form = new StudentForm(studentPreview(), std::nullopt);
        auto answer = push<Student>(h.home, form);
        QAbstractButton *save = findButton(form, "ENROL STUDENT");
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(form->isSaving());
        // Four more tries while the first save runs: a click, Return on the button, Return in a
        // field and a direct call. The last one shows that save() itself holds back, not just the
        // busy button.
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::keyClick(save, Qt::Key_Return);
        named(form, "Pincode")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        form->save();
        // Makes sure the create has reached the service before the form closes, so that a stored
        // member with no result is really what is tested.
        QVERIFY(h.fake().waitForRequests(1));
        form->back();
        QVERIFY(h.home_());
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(!answer->value);
        // Outlasts the 300 ms reply, so the late answer meets the closed form and a held-back
        // second save would be seen in the count.
        quietFor(500);
        QCOMPARE(h.fake().count("POST", "/students"), 1);
    }

    // A create whose outcome is unknown (accepted without a readable
    // record, or its answer lost) closes the form without a result, says it
    // may have gone through and reloads the list, rather than inviting a
    // second create.
    // clang-format off
    void uncertainCreateReloads_data()
    {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("student, reply unreadable") << false << false;
        QTest::newRow("student, answer lost") << false << true;
        QTest::newRow("staff, answer lost") << true << true;
    }
    // clang-format on
    void uncertainCreateReloads()
    {
        QFETCH(bool, staff);
        QFETCH(bool, dropped);
        Host h;
        const QByteArray path = staff ? "/staff" : "/students";
        h.fake().on("GET", staff ? "/staff/lookup" : "/students/lookup").json(staff ? kStaffPreview : kStudentPreview);
        if (dropped)
            h.fake().on("POST", path).drop();
        else
            h.fake().on("POST", path).json(201, R"({"ok":true})");
        // `put` counts records handed to the list and `reloads` counts requests to fetch it again.
        // An unclear outcome must lead to the second and not the first.
        int put = 0, reloads = 0;
        QWidget *form = nullptr;
        if (staff) {
            addStaff(
                h.home, {}, [&](Staff) { ++put; }, [&] { ++reloads; });
            auto *flow = h.wait<AddStaffFlow>();
            QVERIFY(flow);
            type(flow, "ilvaran id", "ILV-482913");
            QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
            QTest::mouseClick(inPlace(flow, "CONTINUE TO DETAILS"), Qt::LeftButton);
            form = h.wait<StaffForm>();
            QVERIFY(form);
            QTest::mouseClick(findButton(form, "ADD STAFF MEMBER"), Qt::LeftButton);
        } else {
            enrolStudent(
                h.home, [&](Student) { ++put; }, [&] { ++reloads; });
            auto *flow = h.wait<AddStudentFlow>();
            QVERIFY(flow);
            type(flow, "ilvaran id", "riya.nair2011");
            QTest::mouseClick(findButton(flow, "FIND"), Qt::LeftButton);
            QTest::mouseClick(inPlace(flow, "CONTINUE TO DETAILS"), Qt::LeftButton);
            form = h.wait<StudentForm>();
            QVERIFY(form);
            QTest::mouseClick(findButton(form, "ENROL STUDENT"), Qt::LeftButton);
        }
        // Nothing here closes the form: it has to leave by itself, since staying open would invite
        // another press.
        QVERIFY(h.home_());
        QVERIFY(waitUntil([&] { return reloads == 1; }));
        QCOMPARE(put, 0);
        // The lost or unreadable answer must not be met with a silent retry, which could store the
        // same person twice.
        QCOMPARE(h.fake().count("POST", path), 1);
        QCOMPARE(h.message(), unsure::text());
    }

    // What the student form sends: the identity number without white space
    // and only when given, the roll number as text.
    // clang-format off
    void studentBody_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArray>("expect");
        // White space inside the number goes, so "1234 5678 9012" is sent as "123456789012", and "
        // 10 " becomes "10". The roll number "15A" shows why that field has to stay text.
        QTest::newRow("enrol, groups of four")
            << false << QStringList{"Aadhaar", "1234 5678 9012", "Roll", "15A", "Class", " 10 "}
            << QByteArray(R"({"fullName":"Riya Nair","rollNo":"15A","className":"10","aadhaar":"123456789012",
               "ilvaranId":"riya.nair2011","status":"active","category":"","bloodGroup":"","city":"",
               "state":"Kerala","phone":"90000 11111"})");
        // Dashes are not white space, so the number goes out with them as typed.
        QTest::newRow("dashes kept") << false << QStringList{"Aadhaar", "1234-5678-9012"}
                                     << QByteArray(R"({"aadhaar":"1234-5678-9012"})");
        // Four blanks leave nothing once white space is removed, so the key is omitted, not sent
        // as an empty string.
        QTest::newRow("blanks not sent") << false << QStringList{"Aadhaar", "    "}
                                         << QByteArray(R"({"aadhaar":null})");
        // The number was left blank, so its key is missing from the update and the stored one
        // isn't overwritten. Fields that weren't touched, such as the blood group, are still sent.
        QTest::newRow("edit, left empty")
            << true << QStringList{"Full name", "Riya  N."}
            << QByteArray(R"({"fullName":"Riya  N.","aadhaar":null,"ilvaranId":null,"academicYear":"",
               "bloodGroup":"O+","rollNo":"7"})");
        QTest::newRow("edit, new number") << true << QStringList{"Aadhaar (leave blank to keep)", " 9999 8888 7777 "}
                                          << QByteArray(R"({"aadhaar":"999988887777"})");
    }
    // clang-format on
    void studentBody()
    {
        QFETCH(bool, edit);
        QFETCH(QStringList, typed);
        QFETCH(QByteArray, expect);
        Host h;
        // Carries an identity number so that the check after opening means something: the field
        // must be empty even though the record has one.
        const Student stored = Student::fromJson(dec::parse(R"({"_id":"st1","fullName":"Riya Nair","rollNo":"7",
            "academicYear":"","bloodGroup":"O+","aadhaar":"123456789012","status":"active"})")
                                                     .as_object());
        h.fake().on("POST", "/students").json(R"({"student":{"_id":"st2"}})");
        h.fake().on("PATCH", "/students/st1").json(R"({"student":{"_id":"st1"}})");
        // The preview comes first and the stored student second. Passing the student makes it an
        // edit, which changes the button, the number's label and the request from POST to PATCH.
        auto *form = edit ? new StudentForm(std::nullopt, stored) : new StudentForm(studentPreview(), std::nullopt);
        auto answer = push<Student>(h.home, form);
        QCOMPARE(form::textOf(named(form, edit ? "Aadhaar (leave blank to keep)" : "Aadhaar")), QString());
        for (qsizetype i = 0; i + 1 < typed.size(); i += 2)
            type(form, typed.at(i), typed.at(i + 1));
        QTest::mouseClick(findButton(form, edit ? "SAVE CHANGES" : "ENROL STUDENT"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return answer->done; }));
        QVERIFY(answer->value);
        QVERIFY(bodyHas(lastBody(h.fake(), edit ? "PATCH" : "POST", edit ? "/students/st1" : "/students"), expect));
    }

    // The year offered to a new student turns over on 1 June.
    // clang-format off
    void defaultYear_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("year");
        // Up to 31 May the year that began last June still counts: May 2026 gives 2025-2026. From
        // 1 June it is 2026-2027, and that holds into January 2027, when the calendar year has
        // changed but the school year hasn't.
        QTest::newRow("31 May") << QDate(2026, 5, 31) << "2025-2026";
        QTest::newRow("1 June") << QDate(2026, 6, 1) << "2026-2027";
        QTest::newRow("January") << QDate(2027, 1, 1) << "2026-2027";
    }
    // clang-format on
    void defaultYear()
    {
        QFETCH(QDate, today);
        QFETCH(QString, year);
        // Set before the forms are built so that they take their default year from it. At 23:59
        // the 31 May row is one minute short of the change, which would expose a date that moves
        // on too early.
        Clock::Fixed fixed(QDateTime(today, QTime(23, 59)));
        // Neither form is shown or pushed; they are built on the stack just to read their starting
        // values, so no Host is needed.
        StudentForm fromPreview(studentPreview(), std::nullopt);
        QCOMPARE(form::textOf(findByName(&fromPreview, "Academic year")), year);
        StudentForm bare(std::nullopt, std::nullopt);
        QCOMPARE(form::textOf(findByName(&bare, "Academic year")), year);
        QVERIFY(showsText(&fromPreview, "Enrolling Riya Nair · riya.nair2011"));
        QCOMPARE(qobject_cast<PickField *>(findByName(&bare, "Category"))->shownText(), QString("Choose…"));
    }

    // The whole road: "+ ADD", find, continue, fill, save; the member is
    // handed to the list.
    void addStaffEndToEnd()
    {
        Host h;
        h.fake().on("GET", "/staff/lookup").json(kStaffPreview);
        h.fake().on("POST", "/staff").json(R"({"staff":{"_id":"s77","fullName":"Asha Verma","role":"Principal"}})");
        QList<Staff> put;
        int reloads = 0;
        addStaff(
            h.home, {"Maths"}, [&](Staff s) { put << s; }, [&] { ++reloads; });
        auto *flow = h.wait<AddStaffFlow>();
        QVERIFY(flow);
        // The id field must have focus as soon as the flow opens, so the keys below can be typed
        // without a click first.
        QCOMPARE(QApplication::focusWidget(), flow->idField());
        QTest::keyClicks(flow->idField(), "ILV-482913");
        QTest::keyClick(flow->idField(), Qt::Key_Return);
        QTest::mouseClick(inPlace(flow, "CONTINUE TO DETAILS"), Qt::LeftButton);
        auto *form = h.wait<StaffForm>();
        QVERIFY(form);
        QVERIFY(showsText(form, "Adding Asha Verma · ILV-482913"));
        QCOMPARE(form::textOf(named(form, "Full name")), QString("Asha Verma"));
        QCOMPARE(form::textOf(named(form, "Total experience (years)")), QString("6"));
        QTest::mouseClick(findButton(form, "ADD STAFF MEMBER"), Qt::LeftButton);
        QVERIFY(h.home_());
        // The callback is waited for on its own, since the member may arrive after home is back on
        // top.
        QVERIFY(waitUntil([&] { return put.size() == 1; }));
        QCOMPARE(put.first().id, QString("s77"));
        // A create that returned its record hands it over directly and needs no reload, the
        // opposite of uncertainCreateReloads.
        QCOMPARE(reloads, 0);
        // The id found in the look-up has to travel through the form into the create, although it
        // is not typed there.
        QVERIFY(bodyHas(lastBody(h.fake(), "POST", "/staff"), R"({"ilvaranId":"ILV-482913"})"));
    }
};

// Brings in main() with a QApplication and runs the private slots, each *_data slot supplying the
// rows for the test of the same name.
QTEST_MAIN(TstAddPeople)
#include "tst_add_people.moc"

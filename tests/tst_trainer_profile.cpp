// The trainer's profile view and store settings card against the scripted
// service: the copy chips and what they copy, the cards a profile shows,
// the UPI check, the category list and the save with its body, busy state,
// concurrent edits and failures.

#include "core/config.h"
#include "core/json.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/trainer/trainer_profile_view.h"
#include "ui/widgets/common.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/copy_chip.h"
#include "ui/widgets/form_fields.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QMouseEvent>
#include <QTest>

using namespace ilv;
using namespace ilv::test;

namespace {

TrainerProfile profileOf(const QByteArray &text)
{
    return TrainerProfile::fromJson(json::parse(text.toStdString()).as_object());
}

const QByteArray kFull = R"({"name":"Meera Iyer","headline":"Maths teacher","about":"Problems first.",
"qualification":"M.Sc.","experienceYears":1,"storeSlug":"s1","ilvaranId":"ILV-T1","city":"Pune","state":"MH",
"phone":"98220","website":"meera.example","showContact":true,
"subjects":["Mathematics"],"languages":["English","Hindi"],
"workExperience":[{"institutionName":"Oakvantry","fromYear":"2020","toYear":"2022","isCurrent":true,"hidden":true,
"subjects":[{"subject":"Algebra"}]},{"institutionName":"Riverside","isCurrent":false}],
"achievements":[{"title":"Olympiad mentor","year":"2024","hidden":true}]})";

CopyChip *chip(const QWidget *root, const QString &label)
{
    for (CopyChip *c : root->findChildren<CopyChip *>())
        if (c->text().startsWith(label + QLatin1Char(' ')))
            return c;
    return nullptr;
}

struct StoreCard {
    TestApp app;
    std::unique_ptr<StoreSettingsCard> card;

    explicit StoreCard(const QByteArray &settings = R"({"storeName":"Meera Maths","storeSlug":"meera",
"upiId":"meera@okaxis","categories":["Olympiad","Worksheets"]})")
    {
        card = std::make_unique<StoreSettingsCard>(
            StoreSettings::fromJson(json::parse(settings.toStdString()).as_object()));
        card->resize(460, 700);
        card->show();
    }
    QLineEdit *input(const QString &name) const { return qobject_cast<QLineEdit *>(findByName(card.get(), name)); }
    void type(const QString &name, const QString &text)
    {
        QLineEdit *in = input(name);
        QVERIFY2(in, qPrintable(name));
        in->setFocus(Qt::TabFocusReason);
        in->selectAll();
        QTest::keyClick(in, Qt::Key_Backspace);
        // Key clicks carry ASCII only; other text arrives as typed input.
        if (QString::fromLatin1(text.toLatin1()) == text && text.toLatin1() == text.toUtf8())
            QTest::keyClicks(in, text);
        else
            in->insert(text);
    }
    void add(const QString &text)
    {
        type("New category", text);
        QTest::mouseClick(findButton(card.get(), "ADD"), Qt::LeftButton);
    }
    void remove(const QString &name)
    {
        QAbstractButton *cross = nullptr;
        QVERIFY(waitUntil([&] { return (cross = findButton(card.get(), "Remove " + name)); }));
        QTest::mouseClick(cross, Qt::LeftButton);
    }
    void save() { QTest::mouseClick(findButton(card.get(), "SAVE SETTINGS"), Qt::LeftButton); }
    QStringList chips() const
    {
        QStringList shown;
        for (QWidget *w : card->findChildren<QWidget *>("RemovableChip"))
            if (w->isVisible())
                shown << w->accessibleName();
        return shown;
    }
    bool settled() const
    {
        return waitUntil([&] { return !card->isSaving() && !card->message().isEmpty(); });
    }
};

} // namespace

class TstTrainerProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QGuiApplication::clipboard()->clear(); }

    // The ID and STORE chips: what they show and copy.
    void identityChips()
    {
        TrainerProfileView view(profileOf(kFull));
        view.resize(460, 900);
        view.show();
        CopyChip *id = chip(&view, "ID");
        CopyChip *store = chip(&view, "STORE");
        QVERIFY(id && store);
        QCOMPARE(id->text(), QString("ID ILV-T1"));
        QCOMPARE(store->text(), QString("STORE /s/s1"));
        QTest::mouseClick(store, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), AppConfig::publicWeb() + "/s/s1");
        QVERIFY(!QGuiApplication::clipboard()->text().contains("://"));
        QTest::mouseClick(id, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ILV-T1"));
        QCOMPARE(id->accessibleDescription(), QString("COPIED"));

        // Without id and slug: no chips at all.
        TrainerProfileView bare(profileOf(R"({"name":"Ravi"})"));
        bare.show();
        QVERIFY(bare.findChildren<CopyChip *>().isEmpty());
    }

    // A slug that is not a plain word stays one path segment of the link.
    void storeLinkEncodesSlug() { QCOMPARE(storeLink("a/b?c"), AppConfig::publicWeb() + "/s/a%2Fb%3Fc"); }

    // A mark ends 1.6 s after the tap that set it, whatever taps came
    // between, and a chip deleted by its own signal is left alone.
    void copyChipMark()
    {
        auto *chipWidget = new CopyChip("ID", "X1");
        QPointer<CopyChip> c = chipWidget;
        c->show();
        // The second tap 0.8 s after the first and the loop's next turn at
        // 1.8 s: the first tap's end has come due, a later one not.
        QTest::mouseClick(c, Qt::LeftButton);
        stall(800);
        QTest::mouseClick(c, Qt::LeftButton);
        stall(1000);
        flushPosted();
        QVERIFY(!c->isCopied());
        // A new mark now lasts its whole 1.6 s: the second tap left no
        // stale end behind (it would come due 0.6 s into this one).
        QTest::mouseClick(c, Qt::LeftButton);
        stall(1100);
        flushPosted();
        QVERIFY(c->isCopied());
        QTRY_VERIFY_WITH_TIMEOUT(!c->isCopied(), 10000);

        connect(c, &CopyChip::copied, c, [c] { delete c.data(); });
        QTest::mouseClick(c, Qt::LeftButton);
        QVERIFY(!c);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("X1"));
        // What the click had posted runs with the chip gone and touches
        // nothing: the copy stays and no window is left.
        quietFor(50);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("X1"));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The cards and rows a profile gives.
    void cards()
    {
        TrainerProfileView view(profileOf(kFull));
        view.resize(460, 1200);
        view.show();
        QVERIFY(showsText(&view, "Maths teacher · 1 yr · Pune, MH"));
        QVERIFY(showsText(&view, "1 year"));
        QVERIFY(showsText(&view, "98220"));
        QVERIFY(showsText(&view, "meera.example"));
        QVERIFY(showsText(&view, "LANGUAGES"));
        QVERIFY(!showsText(&view, "TARGET EXAMS"));
        QVERIFY(showsText(&view, "2020 – present"));
        QVERIFY(showsText(&view, QStringLiteral(" – ")));
        QVERIFY(showsText(&view, "2024"));
        QVERIFY(!view.findChild<Callout *>());
        const auto tags = view.findChildren<Tag *>();
        QStringList texts;
        for (const Tag *t : tags)
            texts << t->text();
        QCOMPARE(texts, QStringList({"MATHEMATICS", "ENGLISH", "HINDI", "CURRENT", "HIDDEN", "ALGEBRA", "HIDDEN"}));

        // Contact kept off the page, nothing else: about falls back, no
        // expertise, no experience or achievements.
        TrainerProfileView bare(profileOf(R"({"name":"Ravi","phone":"555","experienceYears":0})"));
        bare.resize(460, 800);
        bare.show();
        QVERIFY(showsText(&bare, "Trainer"));
        QVERIFY(showsText(&bare, "No description yet — this is what institutions and students see."));
        QVERIFY(!showsText(&bare, "PHONE"));
        QVERIFY(!showsText(&bare, "EXPERIENCE"));
        QVERIFY(showsText(&bare, "Your phone and website are saved but kept off your public page."));
        QVERIFY(!bare.findChild<QWidget *>("ExpertiseCard"));
        QVERIFY(!bare.findChild<QWidget *>("ExperienceCard"));
        QVERIFY(!bare.findChild<QWidget *>("AchievementsCard"));
    }

    // clang-format off
    void upiCheck_data()
    {
        QTest::addColumn<QString>("upi");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("two and two") << "ab@cd" << true;
        QTest::newRow("dot hyphen digit") << "n.a-m3@okaxis" << true;
        QTest::newRow("underscore") << "meera_1@bank" << true;
        QTest::newRow("one before") << "a@bank" << false;
        QTest::newRow("one after") << "ab@b" << false;
        QTest::newRow("digit after") << "ab@bank1" << false;
        QTest::newRow("dot after") << "ab@ba.nk" << false;
        QTest::newRow("second at") << "ab@cd@ef" << false;
        QTest::newRow("no at") << "meera.bank" << false;
        QTest::newRow("accented before") << "éé@bank" << false;
        QTest::newRow("accented after") << "ab@bänk" << false;
        QTest::newRow("blank inside") << "me ra@bank" << false;
        QTest::newRow("capital bank") << "AB@Bank" << true;
    }
    // clang-format on
    void upiCheck()
    {
        QFETCH(QString, upi);
        QFETCH(bool, valid);
        QCOMPARE(StoreSettingsCard::upiLooksValid(upi), valid);
    }

    // A refused UPI id is named beside the button and nothing is sent.
    void invalidUpiSendsNothing()
    {
        StoreCard c;
        c.type("UPI id", "éé@bank");
        c.save();
        QCOMPARE(c.card->message(), QString("That UPI id looks invalid (expected like name@bank)."));
        QVERIFY(!c.card->succeeded());
        QVERIFY(showsText(c.card.get(), c.card->message()));
        quietFor(100);
        QCOMPARE(c.app.fake.count("PATCH", "/store/settings"), 0);
    }

    void categories()
    {
        StoreCard c;
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Worksheets"}));
        c.add("   ");
        c.add(" Olympiad ");
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Worksheets"}));
        QCOMPARE(c.input("New category")->text(), QString());
        c.add("olympiad");
        // Return in the field adds too.
        c.type("New category", "Crash Course");
        QTest::keyClick(c.input("New category"), Qt::Key_Return);
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Worksheets", "olympiad", "Crash Course"}));
        c.remove("Olympiad");
        QTRY_COMPARE(c.chips(), QStringList({"Worksheets", "olympiad", "Crash Course"}));
        for (const char *name : {"Worksheets", "olympiad", "Crash Course"})
            c.remove(name);
        QTRY_VERIFY(c.chips().isEmpty());
        QVERIFY(showsText(c.card.get(), "No categories yet."));
        QCOMPARE(c.app.fake.requests().size(), 0);
    }

    // Tab runs down the card, chips added later included.
    void tabOrder()
    {
        StoreCard c;
        c.add("Crash");
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Worksheets", "Crash"}));
        QWidget *w = c.input("Store name");
        QStringList names;
        for (int i = 0; i < 7; ++i) {
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(c.card.get()))
                w = w->nextInFocusChain();
            names << w->accessibleName();
        }
        QCOMPARE(names, QStringList({"Remove Olympiad", "Remove Worksheets", "Remove Crash", "New category", "ADD",
                                     "UPI id", "SAVE SETTINGS"}));
    }

    // The chips are made anew on each change: a focused cross keeps the
    // focus by its category across a save's reply; removed from the
    // keyboard, the chip now in its place takes the focus, and the last one
    // hands it to the new-category field.
    void focusKeptAcrossChips()
    {
        StoreCard c;
        c.card->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c.card.get()));
        c.add("Crash");
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Worksheets", "Crash"}));
        c.app.fake.on("PATCH", "/store/settings")
            .json(R"({"storeName":"S","storeSlug":"meera","upiId":"",
                      "categories":["Olympiad","Worksheets","Crash"]})")
            .delay(300);
        c.type("UPI id", "");
        c.save();
        QTest::keyClick(c.card.get(), Qt::Key_Shift); // as if Tab had brought the focus there
        QPointer<QAbstractButton> before = findButton(c.card.get(), "Remove Worksheets");
        before->setFocus(Qt::TabFocusReason);
        QVERIFY(c.settled());
        QVERIFY(settle(c.card.get()));
        QVERIFY(before.isNull() || !before->isVisible());
        const auto focused = [&] {
            QWidget *f = c.card->focusWidget();
            return f && f->isVisible() ? f->accessibleName() : QString();
        };
        QCOMPARE(focused(), QStringLiteral("Remove Worksheets"));
        QCOMPARE(focusReasonOf(c.card->focusWidget()), Qt::TabFocusReason);
        for (const char *next : {"Remove Crash", "Remove Olympiad", "New category"}) {
            QTest::keyClick(c.card->focusWidget(), Qt::Key_Space);
            QVERIFY(settle(c.card.get()));
            QCOMPARE(focused(), QString::fromLatin1(next));
        }
        QVERIFY(c.chips().isEmpty());
        QCOMPARE(c.app.fake.count("PATCH", "/store/settings"), 1);
    }

    // The three values, trimmed; the fields keep what was typed; the reply's
    // slug and list show.
    void save()
    {
        StoreCard c;
        c.app.fake.on("PATCH", "/store/settings")
            .json(R"({"storeName":"New","storeSlug":"new-slug","upiId":"x@bank","categories":["A","B"]})");
        c.type("Store name", "  New name ");
        c.type("UPI id", " meera@okaxis ");
        c.add("Crash");
        c.save();
        QVERIFY(c.settled());
        verifySoleRequest(
            c.app.fake, "PATCH", "/store/settings", {},
            R"({"storeName":"New name","upiId":"meera@okaxis","categories":["Olympiad","Worksheets","Crash"]})");
        QCOMPARE(c.card->message(), QString("Saved."));
        QVERIFY(c.card->succeeded());
        QVERIFY(showsText(c.card.get(), "Saved."));
        QVERIFY(showsText(c.card.get(), "Public store link:  /s/new-slug"));
        QTRY_COMPARE(c.chips(), QStringList({"A", "B"}));
        QCOMPARE(c.input("Store name")->text(), QString("  New name "));
        QCOMPARE(c.input("UPI id")->text(), QString(" meera@okaxis "));
        // The message stays through later edits.
        c.add("C");
        c.type("Store name", "Other");
        QCOMPARE(c.card->message(), QString("Saved."));
    }

    // A double click saves once, also when the first press's save has ended
    // before the second press comes.
    void doubleClickSavesOnce()
    {
        StoreCard c;
        c.app.fake.on("PATCH", "/store/settings")
            .json(R"({"storeName":"S","storeSlug":"meera","upiId":"","categories":["Olympiad"]})");
        QAbstractButton *save = findButton(c.card.get(), "SAVE SETTINGS");
        const QPoint at = save->rect().center();
        QTest::mousePress(save, Qt::LeftButton, {}, at);
        QTest::mouseRelease(save, Qt::LeftButton, {}, at);
        QVERIFY(c.settled());
        QCOMPARE(c.app.fake.count("PATCH", "/store/settings"), 1);
        // The second press of the double click, as the window delivers it.
        QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), save->mapToGlobal(QPointF(at)), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(save, &second);
        QTest::mouseRelease(save, Qt::LeftButton, {}, at);
        quietFor(100);
        QCOMPARE(c.app.fake.count("PATCH", "/store/settings"), 1);
        QVERIFY(!c.card->isSaving());
    }

    // One request per press while it runs; a list edited meanwhile is saved
    // again after it (with the name and UPI id of the press), until a save
    // ends with no edit behind it; text typed meanwhile is not sent.
    void saveWhileSaving()
    {
        StoreCard c;
        c.app.fake.on("PATCH", "/store/settings")
            .json(R"({"storeName":"S","storeSlug":"meera","upiId":"","categories":["Olympiad"]})")
            .delay(1000);
        c.app.fake.on("PATCH", "/store/settings")
            .json(R"({"storeName":"S","storeSlug":"meera2","upiId":"","categories":["Olympiad","Added"]})")
            .delay(1000);
        c.app.fake.on("PATCH", "/store/settings")
            .json(R"({"storeName":"S","storeSlug":"meera3","upiId":"","categories":["Olympiad","Added","Late"]})");
        c.type("UPI id", "");
        const int idleWidth = findButton(c.card.get(), "SAVE SETTINGS")->width();
        c.save();
        QVERIFY(findButton(c.card.get(), "SAVING…"));
        QVERIFY(c.card->isSaving());
        // The button keeps its width while it reads SAVING….
        flushPosted();
        QCOMPARE(findButton(c.card.get(), "SAVING…")->width(), idleWidth);
        QTest::mouseClick(findButton(c.card.get(), "SAVING…"), Qt::LeftButton);
        c.remove("Worksheets");
        c.add("Added");
        c.type("Store name", "Typed meanwhile");
        // The second save starts when the first answers, still SAVING….
        QVERIFY(c.app.fake.waitForRequests(2));
        QVERIFY(c.card->isSaving());
        QVERIFY(c.card->message().isEmpty());
        c.add("Late");
        QVERIFY(c.settled());
        QCOMPARE(c.app.fake.count("PATCH", "/store/settings"), 3);
        const QList<Request> sent = c.app.fake.requests("PATCH", "/store/settings");
        const QByteArray same = R"("storeName":"Meera Maths","upiId":"",)";
        QCOMPARE(dec::serialize(sent[0].json()),
                 QByteArray(R"({)") + same + R"("categories":["Olympiad","Worksheets"]})");
        QCOMPARE(dec::serialize(sent[1].json()), QByteArray(R"({)") + same + R"("categories":["Olympiad","Added"]})");
        QCOMPARE(dec::serialize(sent[2].json()),
                 QByteArray(R"({)") + same + R"("categories":["Olympiad","Added","Late"]})");
        QCOMPARE(c.card->message(), QString("Saved."));
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Added", "Late"}));
        QVERIFY(showsText(c.card.get(), "Public store link:  /s/meera3"));
        QCOMPARE(c.input("Store name")->text(), QString("Typed meanwhile"));
        QVERIFY(findButton(c.card.get(), "SAVE SETTINGS"));
    }

    // A save that fails sends nothing more: the list edited meanwhile stays
    // for the next press.
    void failedSaveKeepsEditsMeanwhile()
    {
        StoreCard c;
        c.app.fake.on("PATCH", "/store/settings").json(500, "{}").delay(300);
        c.save();
        QVERIFY(c.app.fake.waitForRequests(1));
        c.add("Added meanwhile");
        QVERIFY(c.settled());
        QCOMPARE(c.card->message(), QString("Could not save."));
        QVERIFY(c.app.fake.waitUntilIdle());
        quietFor(100);
        QCOMPARE(c.app.fake.count("PATCH", "/store/settings"), 1);
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Worksheets", "Added meanwhile"}));
    }

    // clang-format off
    void saveFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << 400 << QByteArray(R"({"message":"The store needs a name"})")
                                 << "The store needs a name";
        QTest::newRow("server error") << 500 << QByteArray("{}") << "Could not save.";
        QTest::newRow("unreadable reply") << 200 << QByteArray(R"({"categories":"A"})") << "Could not save.";
    }
    // clang-format on
    void saveFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        StoreCard c;
        c.app.fake.on("PATCH", "/store/settings").json(status, body);
        c.type("Store name", "Kept");
        c.add("Kept too");
        c.save();
        QVERIFY(c.settled());
        QCOMPARE(c.card->message(), message);
        QVERIFY(!c.card->succeeded());
        QCOMPARE(c.input("Store name")->text(), QString("Kept"));
        QTRY_COMPARE(c.chips(), QStringList({"Olympiad", "Worksheets", "Kept too"}));
        QVERIFY(findButton(c.card.get(), "SAVE SETTINGS"));
        QVERIFY(showsText(c.card.get(), "Public store link:  /s/meera"));
    }

    // The card goes while its save is on its way: a list edited meanwhile is
    // still sent once after it; with no edit nothing more is asked.
    // clang-format off
    void cardGoesDuringSave_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("edited meanwhile") << true;
        QTest::newRow("not edited") << false;
    }
    // clang-format on
    void cardGoesDuringSave()
    {
        QFETCH(bool, edit);
        StoreCard c;
        c.app.fake.on("PATCH", "/store/settings")
            .json(R"({"storeName":"S","categories":["Olympiad","Worksheets"]})")
            .delay(400);
        c.app.fake.on("PATCH", "/store/settings").json(R"({"storeName":"S","categories":["Olympiad","Added"]})");
        c.save();
        QVERIFY(c.app.fake.waitForRequests(1));
        if (edit) {
            c.remove("Worksheets");
            c.add("Added");
        }
        c.card.reset();
        QVERIFY(c.app.fake.waitForRequests(edit ? 2 : 1));
        QVERIFY(c.app.fake.waitUntilIdle());
        quietFor(200);
        const QList<Request> sent = c.app.fake.requests("PATCH", "/store/settings");
        QCOMPARE(sent.size(), edit ? 2 : 1);
        QCOMPARE(dec::serialize(sent.last().json().as_object().at("categories")),
                 QByteArray(edit ? R"(["Olympiad","Added"])" : R"(["Olympiad","Worksheets"])"));
        QCOMPARE(dec::serialize(sent.last().json().as_object().at("storeName")), QByteArray(R"("Meera Maths")"));
        QCOMPARE(int(c.app.fake.requests().size()), int(sent.size()));
    }
};

QTEST_MAIN(TstTrainerProfile)
#include "tst_trainer_profile.moc"

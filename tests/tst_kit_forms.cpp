// The kit's form elements and small pieces: fields with their check, the
// inputs, the buttons' busy and unavailable states, the segmented control,
// the copy chip and plural().

#include "support/test_app.h"
#include "support/waits.h"
#include "theme/app_theme.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/copy_chip.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/segmented.h"
#include "ui/widgets/text_functions.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using namespace ilv::test;

class TstKitForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::light().apply(); }

    void fieldCheckShowsAndFollowsEdits()
    {
        auto *input = new Input(QStringLiteral("you@example.com"));
        Field field(QStringLiteral("Email"), input);
        field.setCheck([](const QString &t) {
            return t.contains(QLatin1Char('@')) ? QString() : QStringLiteral("Enter an e-mail address.");
        });
        field.show();
        QCOMPARE(field.caption()->text(), QString("EMAIL"));
        QCOMPARE(input->accessibleName(), QString("Email"));
        // Nothing is shown before the first check, whatever is typed.
        QTest::keyClicks(input, "asha");
        QVERIFY(field.error().isEmpty());
        QVERIFY(!input->isFlagged());

        QVERIFY(!field.validate());
        QVERIFY(showsText(&field, "Enter an e-mail address."));
        QVERIFY(input->isFlagged());
        // Once shown, the message follows each edit until the text passes.
        QTest::keyClicks(input, "@x.in");
        QVERIFY(field.error().isEmpty());
        QVERIFY(!showsText(&field, "Enter an e-mail address."));
        QVERIFY(!input->isFlagged());
        QVERIFY(field.validate());

        // Without a check every text passes.
        Field plain(QStringLiteral("Notes"), new InputArea(QString(), 3));
        QVERIFY(plain.validate());
    }

    // The inputs' text is in the current tokens' ink, also after the tokens
    // change without a palette change.
    void inputTextFollowsTokens()
    {
        Input line;
        line.setText(QStringLiteral("WWWW"));
        InputArea area(QString(), 2);
        area.setPlainText(QStringLiteral("WWWW"));
        const auto inked = [](QWidget &w, const QColor &ink) {
            w.resize(w.sizeHint());
            const QImage shot = w.grab().toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) < 24)
                        ++n;
                }
            return n;
        };
        for (const BrandTokens &tokens : {BrandTokens::darkSet(), BrandTokens::lightSet()}) {
            BrandContext::setCurrent(tokens);
            QVERIFY(inked(line, tokens.ink) > 0);
            QVERIFY(inked(area, tokens.ink) > 0);
        }
    }

    // clang-format off
    void keyboards_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("given"); // -1: none
        QTest::addColumn<int>("keyboard");
        QTest::newRow("one line") << 1 << -1 << int(Keyboard::Text);
        QTest::newRow("three lines") << 3 << -1 << int(Keyboard::MultiLine);
        QTest::newRow("phone kept") << 1 << int(Keyboard::Phone) << int(Keyboard::Phone);
        QTest::newRow("email") << 1 << int(Keyboard::Email) << int(Keyboard::Email);
    }
    // clang-format on
    void keyboards()
    {
        QFETCH(int, lines);
        QFETCH(int, given);
        QFETCH(int, keyboard);
        if (lines == 1) {
            Input input;
            if (given >= 0)
                input.setKeyboard(Keyboard(given));
            QCOMPARE(int(input.keyboard()), keyboard);
            QCOMPARE(input.inputMethodHints() & hintsFor(Keyboard(keyboard)), hintsFor(Keyboard(keyboard)));
            // A hint only: whatever is typed stays.
            QTest::keyClicks(&input, "a1 +x");
            QCOMPARE(input.text(), QString("a1 +x"));
        } else {
            InputArea area(QString(), lines);
            QCOMPARE(int(area.keyboard()), keyboard);
            QVERIFY(area.inputMethodHints() & Qt::ImhMultiLine);
            Input one;
            QVERIFY(area.sizeHint().height() > one.sizeHint().height());
        }
    }

    void busyButtonKeepsFocusAndTakesNoPress()
    {
        QWidget w;
        auto *l = new QVBoxLayout(&w);
        auto *save = new Button(QStringLiteral("SAVE"), Button::Filled);
        auto *next = new Button(QStringLiteral("NEXT"));
        l->addWidget(save);
        l->addWidget(next);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QSignalSpy clicks(save, &QAbstractButton::clicked);
        save->setFocus(Qt::TabFocusReason);
        save->setBusy(true);
        QCOMPARE(QApplication::focusWidget(), save);
        QVERIFY(!save->isAvailable());
        QTest::keyClick(save, Qt::Key_Return);
        QTest::keyClick(save, Qt::Key_Space);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        // Leaving it disables it as usual; the end of the work enables it.
        next->setFocus(Qt::TabFocusReason);
        QVERIFY(!save->isEnabled());
        save->setBusy(false);
        QVERIFY(save->isEnabled() && save->isAvailable());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);

        // Unavailable while focused: the same.
        save->setFocus(Qt::TabFocusReason);
        save->setAvailable(false);
        QCOMPARE(QApplication::focusWidget(), save);
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(clicks.count(), 1);
        save->setAvailable(true);
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(clicks.count(), 2);
        // Not focused, an unavailable button is simply disabled.
        next->setFocus(Qt::TabFocusReason);
        save->setAvailable(false);
        QVERIFY(!save->isEnabled());
    }

    void segmentedReportsEveryTap()
    {
        SegmentedControl control({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")});
        control.resize(300, control.sizeHint().height());
        control.show();
        QVERIFY(QTest::qWaitForWindowActive(&control));
        QSignalSpy picked(&control, &SegmentedControl::picked);
        control.setCurrent(1);
        QTest::mouseClick(findButton(&control, "LIGHT"), Qt::LeftButton);
        QTest::mouseClick(findButton(&control, "DARK"), Qt::LeftButton);
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.at(0).at(0).toInt(), 1); // the current one reports too
        QCOMPARE(picked.at(1).at(0).toInt(), 2);
        QCOMPARE(control.current(), 1); // the owner decides
        // Arrows move along the row.
        control.segment(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control.segment(0), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), control.segment(1));
        QTest::keyClick(control.segment(1), Qt::Key_Left);
        QTest::keyClick(control.segment(0), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), control.segment(0));
    }

    void copyChipMarkIsNotExtended()
    {
        CopyChip chip(QStringLiteral("ID"), QStringLiteral("ILV-48213"));
        chip.show();
        QSignalSpy copied(&chip, &CopyChip::copied);
        const QSize size = chip.size();
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ILV-48213"));
        QVERIFY(chip.isCopied());
        QCOMPARE(chip.accessibleDescription(), QString("COPIED"));
        // The second tap comes 1 s later and the loop next turns 1.8 s after
        // the first: the first tap's wait has come due, an extended one not.
        stall(1000);
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(copied.count(), 2);
        QVERIFY(chip.isCopied());
        stall(CopyChip::kMarkMs + 200 - 1000);
        flushPosted();
        QVERIFY(!chip.isCopied());
        QCOMPARE(chip.accessibleDescription(), QString("COPY"));
        QCOMPARE(chip.size(), size); // both marks fit: the chip keeps its size
        // A mark lasts its whole time. The clock starts before the tap; a
        // coarse timer may fire up to 5 % early.
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(&chip, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!chip.isCopied(), 10000);
        QVERIFY2(t.elapsed() >= CopyChip::kMarkMs * 95 / 100, qPrintable(QString::number(t.elapsed())));
    }

    // clang-format off
    void plurals_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("pluralForm");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << qint64(1) << "student" << QString() << "1 student";
        QTest::newRow("none") << qint64(0) << "student" << QString() << "0 students";
        QTest::newRow("many") << qint64(12) << "year" << QString() << "12 years";
        QTest::newRow("negative one") << qint64(-1) << "day" << QString() << "-1 days";
        QTest::newRow("irregular") << qint64(2) << "activity" << "activities" << "2 activities";
        QTest::newRow("irregular one") << qint64(1) << "batch" << "batches" << "1 batch";
    }
    // clang-format on
    void plurals()
    {
        QFETCH(qint64, count);
        QFETCH(QString, noun);
        QFETCH(QString, pluralForm);
        QFETCH(QString, text);
        QCOMPARE(plural(count, noun, pluralForm), text);
    }

    // clang-format off
    void gradeTitles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("number") << "10" << "Grade 10";
        QTest::newRow("named") << "Grade 1" << "Grade 1";
        QTest::newRow("lower case") << "grade 4" << "grade 4";
        QTest::newRow("word alone") << "Grade" << "Grade";
        QTest::newRow("longer word") << "Graders" << "Grade Graders";
        QTest::newRow("kindergarten") << "LKG" << "Grade LKG";
    }
    // clang-format on
    void gradeTitles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(gradeTitle(name), title);
    }
};

QTEST_MAIN(TstKitForms)
#include "tst_kit_forms.moc"

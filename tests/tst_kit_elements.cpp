// Tokens, text styles and the shared display elements.

#include "theme/app_theme.h"
#include "theme/theme_driver.h"
#include "theme/tokens.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/chip_label.h"
#include "ui/widgets/common.h"
#include "ui/widgets/figure_grid.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/grid_background.h"
#include "ui/widgets/icon_toggle.h"
#include "ui/widgets/lazy_tile_grid.h"
#include "ui/widgets/removable_chip.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/tappable.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/text_line.h"
#include "ui/widgets/tag.h"

#include "support/alert_checks.h"
#include "support/test_app.h"
#include "support/waits.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace ilv;

namespace {
// Renders the widget into a pixmap and reads one pixel, which works without showing the widget
// first. The point indexes image pixels, so it equals a widget coordinate only at a device pixel
// ratio of 1.
QColor pixel(QWidget *w, QPoint at) { return w->grab().toImage().pixelColor(at); }
} // namespace

// Qt Test runs each private slot here as a test, except init() and the slots ending in _data,
// which fill the table for the test of the same name. The checks compare what the theme and
// widgets report with what they paint and with what the accessibility interface says. The brand
// set in force is state shared by the whole process, so tests that switch it rely on init() to
// bring the light set back.
class TstKitElements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function and again before every data row. Tests such as
    // gridBackground() leave the dark set in force, and most colour checks below compare against
    // the light set, so without this reset the results would depend on the order of the tests.
    void init() { BrandContext::setCurrent(BrandTokens::lightSet()); }

    void tokenSets()
    {
        const BrandTokens &l = BrandTokens::lightSet();
        const BrandTokens &d = BrandTokens::darkSet();
        QCOMPARE(l.paper, QColor(0xF7, 0xF6, 0xF0));
        QCOMPARE(l.accent, QColor(0x2B, 0x4F, 0xDB));
        QCOMPARE(d.paper, QColor(0x0C, 0x13, 0x2C));
        QCOMPARE(d.ink, QColor(0xD6, 0xE0, 0xFF));
        // Text on the accent colour in the dark set is the paper colour itself, so changing the
        // dark paper means changing both.
        QCOMPARE(d.onAccent, d.paper);
        QVERIFY(!l.dark && d.dark);
        // The ready-made themes must carry the same sets and derive their palettes from them;
        // otherwise plain Qt widgets and the kit's own would drift apart.
        QCOMPARE(AppTheme::dark().tokens, d);
        QCOMPARE(AppTheme::light().palette.color(QPalette::Text), l.ink);
        // Screens paint no background: the backdrop shows through.
        QCOMPARE(AppTheme::light().palette.color(QPalette::Window).alpha(), 0);
        // Lightness is computed from the colour channels and ignores alpha, so the Window colour
        // still has to be a light or a dark one although it is fully transparent.
        QVERIFY(AppTheme::light().palette.color(QPalette::Window).lightness() > 128);
        QVERIFY(AppTheme::dark().palette.color(QPalette::Window).lightness() < 128);
    }

    // Moving between two sets is a step, not a blend: below 0.5 the result is the starting set,
    // from 0.5 on it is the target. So 0.49 still gives the light set whole and 0.5 gives the dark
    // one, and no mixed colours ever appear.
    void lerp()
    {
        const BrandTokens &l = BrandTokens::lightSet();
        const BrandTokens &d = BrandTokens::darkSet();
        QCOMPARE(l.lerp(&d, 0.0), l);
        QCOMPARE(l.lerp(&d, 0.49), l);
        QCOMPARE(l.lerp(&d, 0.5), d);
        QCOMPARE(l.lerp(&d, 1.0), d);
        // With no target there is nothing to step to, so the starting set must come back even at
        // 0.5 and 1.0, where the target would otherwise win.
        for (double t : {0.0, 0.49, 0.5, 1.0})
            QCOMPARE(l.lerp(nullptr, t), l);
    }

    // Checks the numbers of the text roles and that they survive the conversion to a QFont, since
    // the weights are kept as plain numbers such as 600 and have to arrive as QFont::DemiBold.
    void textStyles()
    {
        const TextStyle label = T::label(Qt::black);
        QCOMPARE(label.size, 10.5);
        QCOMPARE(label.weight, 600);
        QCOMPARE(label.letterSpacing, 1.2);
        QVERIFY(label.monospace);
        QCOMPARE(label.font().weight(), QFont::DemiBold);
        // The first family is skipped by mid(1), so this pins only the fallbacks and their order;
        // the preferred face may change without touching the test.
        QCOMPARE(label.font().families().mid(1), QStringList({"Menlo", "SF Mono", "Roboto Mono", "Courier New"}));
        // QFont keeps spacing in 1/64 px.
        QVERIFY(qAbs(label.font().letterSpacing() - 1.2) <= 1.0 / 64);
        // The second argument replaces the role's own size, here 9 instead of 10.5.
        QCOMPARE(T::label(Qt::black, 9).size, 9.0);

        const TextStyle mono = T::mono(Qt::black, 13);
        QCOMPARE(mono.size, 13.0);
        QCOMPARE(mono.weight, 600);
        QVERIFY(mono.tabularFigures);
        // The third argument replaces the default weight of 600, and 700 has to come out as
        // QFont::Bold.
        QCOMPARE(T::mono(Qt::black, 17, 700).font().weight(), QFont::Bold);

        QCOMPARE(T::display(Qt::black).weight, 800);
        QCOMPARE(T::title(Qt::black).size, 14.5);
        QCOMPARE(T::small(Qt::black).lineHeight, 1.45);
        // A role resolves against the set in force.
        QCOMPARE(T::body(ColorRole::ink2).resolve(BrandTokens::darkSet()), BrandTokens::darkSet().ink2);
    }

    // clang-format off
    void tag_data()
    {
        // The tone travels as an int and is cast back in tag(), which spares the enum from being
        // made known to the meta type system for use in a data column.
        QTest::addColumn<int>("tone");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<bool>("strike");
        const BrandTokens &b = BrandTokens::lightSet();
        // Stands for "no fill". Only its alpha is compared, so the colour channels of an unfilled
        // tone do not matter.
        const QColor none = Qt::transparent;
        QTest::newRow("solid") << int(TagTone::solid) << b.accent << b.onAccent << b.accent << false;
        QTest::newRow("outline") << int(TagTone::outline) << none << b.ink << b.ink << false;
        QTest::newRow("quiet") << int(TagTone::quiet) << b.sunken << b.muted << b.line << false;
        QTest::newRow("strike") << int(TagTone::strike) << none << b.muted << b.line << true;
    }
    // clang-format on
    void tag()
    {
        QFETCH(int, tone);
        QFETCH(QColor, fill);
        QFETCH(QColor, text);
        QFETCH(QColor, border);
        QFETCH(bool, strike);
        const auto c = Tag::colorsFor(TagTone(tone), BrandTokens::lightSet());
        // Alpha goes first and decides whether the full colour is compared: two fully transparent
        // colours may differ in their channels and still look the same.
        QCOMPARE(c.fill.alpha(), fill.alpha());
        if (fill.alpha())
            QCOMPARE(c.fill, fill);
        QCOMPARE(c.text, text);
        QCOMPARE(c.border, border);
        QCOMPARE(c.strike, strike);

        Tag tag(QStringLiteral("paid"), TagTone(tone));
        // The tag turns its text to upper case itself, and text() and the accessible name both
        // give the changed form. painterMatchesWidget() depends on this when it hands "PAID"
        // straight to the painter.
        QCOMPARE(tag.text(), QStringLiteral("PAID"));
        QCOMPARE(tag.accessibleName(), QStringLiteral("PAID"));
        // The tag is never shown or put in a layout, so nothing else would give it its natural
        // size before the grab below.
        tag.resize(tag.sizeHint());
        // Three pixels in from the left at half height is past the border and still before the
        // text, so the pixel shows the bare fill. Unfilled tones have nothing to compare there.
        if (fill.alpha())
            QCOMPARE(pixel(&tag, {3, tag.height() / 2}), fill);
    }

    // clang-format off
    void meter_data()
    {
        // The percentage is divided by 100 and held to 0..1. 150 stops at 1.0 and -5 at 0.0; NaN
        // counts as 0 because it fails every ordered comparison and needs an answer of its own,
        // while infinity is clamped like any large number.
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("fraction");
        QTest::newRow("half") << 50.0 << 0.5;
        QTest::newRow("over") << 150.0 << 1.0;
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("nan") << qQNaN() << 0.0;
        QTest::newRow("infinite") << qInf() << 1.0;
    }
    // clang-format on
    void meter()
    {
        QFETCH(double, percent);
        QFETCH(double, fraction);
        Meter m(percent);
        QCOMPARE(m.fraction(), fraction);
        QCOMPARE(m.sizeHint().height(), 6);
        // At 100 pixels wide one pixel column is one percent, so the sample columns below read as
        // percentages.
        m.resize(100, 6);
        const BrandTokens &b = BrandTokens::lightSet();
        const QImage img = m.grab().toImage();
        // The trough is filled from the left in ink over the fraction.
        QCOMPARE(img.pixelColor(50, 3) == b.ink, fraction > 0.5);
        // For "half" the ink covers columns 0 to 49: column 30 is ink but column 50 is not, which
        // is why the check before this one uses > 0.5 and this one >= 0.5. A full meter has ink at
        // both, an empty one at neither.
        QCOMPARE(img.pixelColor(30, 3) == b.ink, fraction >= 0.5);
    }
    // No percentage is a different case from 0 percent: the meter hides itself and asks for no
    // room, and comes back once a value is set.
    void meterAbsent()
    {
        QWidget box;
        auto *m = new Meter(std::nullopt, &box);
        // isVisible() is true only when the parents are shown as well, so the box has to be shown
        // first; otherwise the check below would pass for the wrong reason.
        box.show();
        QVERIFY(!m->isVisible());
        QCOMPARE(m->sizeHint(), QSize(0, 0));
        m->setPercent(20);
        QVERIFY(m->isVisible());
    }

    void collapseCard()
    {
        // The index is padded to at least two digits and never cut: 3 becomes "03" and 123 stays
        // as it is.
        QCOMPARE(CollapseCard::indexText(1), QStringLiteral("01"));
        QCOMPARE(CollapseCard::indexText(3), QStringLiteral("03"));
        QCOMPARE(CollapseCard::indexText(12), QStringLiteral("12"));
        QCOMPARE(CollapseCard::indexText(123), QStringLiteral("123"));

        auto *content = new TextLabel(QStringLiteral("inside"));
        // A badge of 0 is a real badge and must be shown as "0"; only a card given no badge at
        // all, like the plain one at the end, hides the tag.
        CollapseCard card(QStringLiteral("Grade 1"), {.subtitle = QStringLiteral("2 sections"), .badge = 0, .index = 3},
                          content);
        card.resize(360, 200);
        card.show();
        QCOMPARE(card.shownIndex(), QStringLiteral("03"));
        QVERIFY(card.badgeTag()->isVisible());
        QCOMPARE(card.badgeTag()->text(), QStringLiteral("0"));
        // The card starts closed, and its content is hidden rather than merely covered.
        QVERIFY(!content->isVisible());
        QCOMPARE(card.header()->text(), QStringLiteral("Grade 1"));

        // The header is the control that opens the card. The two key presses further down go to
        // the same widget, so pointer and keyboard have to end in the same toggle.
        QTest::mouseClick(card.header(), Qt::LeftButton);
        QVERIFY(card.isOpen());
        QVERIFY(content->isVisible());
        // Redrawing with new texts keeps the card open.
        card.setTitle(QStringLiteral("Grade 1 (A)"));
        // The badge is changed in place on an open card; rebuilding the card here would be the
        // easy way to lose the open state checked below.
        card.setBadge(5);
        card.repaint();
        QVERIFY(card.isOpen());
        QCOMPARE(card.badgeTag()->text(), QStringLiteral("5"));

        // Enter on the focused header toggles too.
        card.header()->setFocus();
        QTest::keyClick(card.header(), Qt::Key_Return);
        QVERIFY(!card.isOpen());
        // Return has just closed the card, so Space must open it again. Each press toggles exactly
        // once; a double toggle would leave the state unchanged and fail here.
        QTest::keyClick(card.header(), Qt::Key_Space);
        QVERIFY(card.isOpen());

        // Without options there is no index text, but the badge's tag still exists and can be
        // asked for; it is only hidden. isVisibleTo() is used because this card is never shown,
        // which makes isVisible() false whatever the tag's own state.
        CollapseCard plain(QStringLiteral("Plain"));
        QCOMPARE(plain.shownIndex(), QString());
        QVERIFY(!plain.badgeTag()->isVisibleTo(&plain));
    }

    // A widget and a list row that paints the same element draw the same
    // pixels: both go through the element's painter and its one set of sizes.
    // clang-format off
    void painterMatchesWidget_data()
    {
        // The number picks the case in the switch of painterMatchesWidget(), where 3 is taken by
        // the default branch, so rows and cases have to be kept in step.
        QTest::addColumn<int>("element");
        QTest::addColumn<bool>("dark");
        QTest::newRow("tag solid") << 0 << false;
        QTest::newRow("tag strike, dark") << 1 << true;
        QTest::newRow("avatar") << 2 << false;
        QTest::newRow("section label, dark") << 3 << true;
    }
    // clang-format on
    void painterMatchesWidget()
    {
        QFETCH(int, element);
        QFETCH(bool, dark);
        const BrandTokens &t = dark ? BrandTokens::darkSet() : BrandTokens::lightSet();
        // The widgets take their colours from the set in force while the painters are given theirs
        // as an argument, so both must be the same set before anything is drawn.
        BrandContext::setCurrent(t);
        std::unique_ptr<QWidget> w;
        std::function<void(QPainter &, const QRectF &)> paint;
        switch (element) {
        case 0:
            w = std::make_unique<Tag>(QStringLiteral("paid"), TagTone::solid);
            // The painter gets the text already in upper case, because the change of case belongs
            // to the widget and not to the painter. The lambda holds the token set by reference,
            // which is fine since it runs before this function returns.
            paint = [&](QPainter &p, const QRectF &r) {
                TagPainter::paint(p, r, QStringLiteral("PAID"), TagTone::solid, t);
            };
            break;
        case 1:
            w = std::make_unique<Tag>(QStringLiteral("inactive"), TagTone::strike);
            paint = [&](QPainter &p, const QRectF &r) {
                TagPainter::paint(p, r, QStringLiteral("INACTIVE"), TagTone::strike, t);
            };
            break;
        case 2:
            w = std::make_unique<Avatar>(QStringLiteral("ada lovelace"), 34);
            // The avatar widget is given a full name and works out the initials, "AL" for "ada
            // lovelace"; the painter expects them ready made.
            paint = [&](QPainter &p, const QRectF &r) { AvatarPainter::paint(p, r, QStringLiteral("AL"), t); };
            break;
        default:
            w = std::make_unique<SectionLabel>(QStringLiteral("Roll"));
            paint = [&](QPainter &p, const QRectF &r) { SectionLabelPainter::paint(p, r, QStringLiteral("ROLL"), t); };
            break;
        }
        // The section label is given 200 pixels of width instead of its hint, so that what it
        // draws across spare width is compared too.
        w->resize(element == 3 ? QSize(200, w->sizeHint().height()) : w->sizeHint());
        // Elements 0 and 1 are the two tags, so the static_cast holds only under this condition. A
        // list row reserves room with TagPainter::size(), which therefore has to agree with the
        // widget's own hint.
        if (element < 2)
            QCOMPARE(w->sizeHint(), TagPainter::size(static_cast<Tag *>(w.get())->text()));
        // Drawn at two device pixels per logical one, so that differences of half a logical pixel
        // in edges and text positions show up as well.
        QImage fromWidget(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
        fromWidget.setDevicePixelRatio(2);
        fromWidget.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out DrawWindowBackground. With the window background
        // drawn, the widget's image would be filled where the painter's stays transparent, and the
        // two could not be equal.
        w->render(&fromWidget, {}, {}, QWidget::DrawChildren);
        QImage fromPainter(fromWidget.size(), QImage::Format_ARGB32_Premultiplied);
        fromPainter.setDevicePixelRatio(2);
        fromPainter.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is compared; an image should not
            // be read while a painter is still active on it.
            QPainter p(&fromPainter);
            paint(p, QRectF(QPointF(0, 0), w->size()));
        }
        QCOMPARE(fromPainter, fromWidget);
    }

    void statTileShrinksOnly()
    {
        // The value is too wide for 120 pixels at full size but still fits above the smallest
        // size, so this covers the range between the two limits.
        StatTile tile(QStringLiteral("₹12,34,56,789"), QStringLiteral("collected"));
        tile.resize(120, tile.sizeHint().height());
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        QVERIFY(tile.valueScale() < 1.0);
        QVERIFY(tile.valueScale() > StatTileMetrics::kValueMinSize / StatTileMetrics::kValueSize);
        // While shrinking is enough, the value is shown whole. It is cut only once the smallest
        // size is reached, as further down.
        QCOMPARE(tile.shownValue(), tile.value());
        tile.resize(600, tile.height());
        // The scale stops at 1.0: with far more room than it needs, the value does not grow past
        // its normal size.
        QCOMPARE(tile.valueScale(), 1.0);

        // Too long even at the smallest size: that size, cut with "…".
        tile.setValue(QStringLiteral("₹92,23,37,20,36,85,47,75,807 and more"));
        tile.resize(90, tile.height());
        QTRY_COMPARE(tile.valueScale(), StatTileMetrics::kValueMinSize / StatTileMetrics::kValueSize);
        QVERIFY(tile.shownValue().endsWith(QChar(0x2026)));
        // Some of the value must remain before the ellipsis; an ellipsis alone would pass the
        // check above and tell the reader nothing.
        QVERIFY(tile.shownValue().size() > 1);
    }

    // A centred text that wraps gets the height of every line it needs at
    // the width it is given, in a wide column and a narrow one, alone or
    // inside a callout.
    // clang-format off
    void centredKeepsHeightForWidth_data()
    {
        // Each row pairs a column width above or below the 420 limit with a bare label or one
        // inside a callout, since the height for a width has to be passed on through the callout's
        // own layout too.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("inCallout");
        QTest::newRow("label, wide") << 1000 << false;
        QTest::newRow("label, narrow") << 240 << false;
        QTest::newRow("callout, wide") << 1000 << true;
        QTest::newRow("callout, narrow") << 240 << true;
    }
    // clang-format on
    void centredKeepsHeightForWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, inCallout);
        const QString text = QStringLiteral("Building and printing question papers happens on the web \u2014 it needs "
                                            "a wide canvas and export.");
        QWidget column;
        auto *l = new QVBoxLayout(&column);
        // Stretch above and below in the ratio 1 to 2 leaves the layout free to squeeze the text
        // to a smaller height, which is how a wrong height for width would come to light.
        l->addStretch(1);
        QWidget *w = inCallout ? static_cast<QWidget *>(Callout::failure(text))
                               : new TextLabel(text, T::small(ColorRole::muted));
        // The label is what has to be measured in both cases; in a callout it is found as a child,
        // otherwise it is the centred widget itself.
        auto *label = inCallout ? w->findChild<TextLabel *>() : static_cast<TextLabel *>(w);
        QVERIFY(label);
        addCentred(l, w, 420);
        l->addStretch(2);
        column.resize(width, 500);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QVERIFY(w->width() <= 420);
        // Guards the test itself: if the text fitted on one line, the height check below would
        // prove nothing about wrapping.
        QVERIFY(label->lines(label->contentsRect().width()).size() >= 2);
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(label->height()).arg(label->heightForWidth(label->width()))));
        // Centred: as much room on either side.
        QVERIFY(qAbs(w->x() - (column.width() - w->geometry().right() - 1)) <= 1);
    }

    void gridLines()
    {
        // Lines stand every 26 pixels with both ends counted, so 260 gives 0, 26, ... 260, which
        // is eleven, and every fifth one from the start is major.
        const auto lines = GridPainter::lines(260);
        QCOMPARE(lines.size(), 11);
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i].pos, i * 26);
            QCOMPARE(lines[i].major, i == 0 || i == 5 || i == 10);
        }
        // One pixel less and the line at 260 falls outside, which leaves ten.
        QCOMPARE(GridPainter::lines(259).size(), 10);
        // Anchored to the window: an area starting at x = 30 meets lines at
        // window x = 52, 78, ... and the major one at 130.
        const auto shifted = GridPainter::lines(200, 30);
        // Positions are relative to the area: the line at window x = 52 is at 52 - 30 = 22, and
        // the fourth at 22 + 3 * 26 = 100, which is window x = 130 = 5 * 26 and so a major one.
        QCOMPARE(shifted.first().pos, 22);
        QCOMPARE(shifted.at(3).pos, 100);
        QVERIFY(shifted.at(3).major);

        const GridPainter light(BrandTokens::lightSet().line, false);
        // Alpha is rounded to whole percent because QColor stores it as an integer and does not
        // give back exactly 0.45.
        QCOMPARE(qRound(light.minorColor().alphaF() * 100), 45);
        QCOMPARE(qRound(light.majorColor().alphaF() * 100), 80);
        const GridPainter dark(BrandTokens::darkSet().line, true);
        QCOMPARE(qRound(dark.minorColor().alphaF() * 100), 30);
        QCOMPARE(qRound(dark.majorColor().alphaF() * 100), 55);
        // A painter with equal values asks for no repaint, one with another colour or mode does,
        // so the comparison has to be by value and not by identity.
        QVERIFY(!light.shouldRepaint(GridPainter(BrandTokens::lightSet().line, false)));
        QVERIFY(dark.shouldRepaint(light));
    }

    void gridBackground()
    {
        GridBackground bg;
        bg.resize(260, 100);
        const BrandTokens &b = BrandTokens::lightSet();
        QImage img = bg.grab().toImage();
        // The point (13, 13) lies midway between the lines at 0 and 26 in both directions, so it
        // shows plain paper, while (26, 13) falls on a vertical line.
        QVERIFY(img.pixelColor(13, 13) == b.paper);
        QVERIFY(img.pixelColor(26, 13) != b.paper);
        bg.setShowGrid(false);
        img = bg.grab().toImage();
        QCOMPARE(img.pixelColor(26, 13), b.paper);
        bg.setShowGrid(true);
        // The background is told nothing about the change; it has to take the paper colour from
        // the set in force when it paints.
        BrandContext::setCurrent(BrandTokens::darkSet());
        img = bg.grab().toImage();
        QCOMPARE(img.pixelColor(13, 13), BrandTokens::darkSet().paper);
    }

    void chevron()
    {
        // turn() runs from 0.0 for closed to 1.0 for open. Changing the state animates between the
        // two, while the state given at construction applies at once.
        IlvChevron closed(false, 16);
        QCOMPARE(closed.turn(), 0.0);
        closed.setOpen(true);
        QVERIFY(closed.animating());
        // Halfway through the turn, whenever the loop gets there.
        auto *turning = closed.findChild<QVariantAnimation *>();
        QVERIFY(turning);
        // Moves the animation to its middle by hand instead of waiting for it, so the check of a
        // value between the two ends does not depend on how fast the machine is.
        turning->setCurrentTime(turning->duration() / 2);
        QVERIFY(closed.turn() > 0.0 && closed.turn() < 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!closed.animating(), 10000);
        QCOMPARE(closed.turn(), 1.0);
        // Drawn open from the start: pointing up at once.
        IlvChevron open(true, 16);
        QCOMPARE(open.turn(), 1.0);
        QVERIFY(!open.animating());
    }

    // The control a chevron lies in is expandable, expanded as the chevron
    // turns, whether the chevron was made in it or laid in it later.
    void chevronTellsItsControl()
    {
        // Paints nothing, because only the accessible state of the control around the chevron
        // matters here.
        struct Area : Tappable {
            void paintEvent(QPaintEvent *) override {}
        };
        Area header;
        auto *row = new QHBoxLayout(&header);
        // Made without a parent and taken over by the header only when the row adds it, so the
        // chevron has to notice being given a new parent. The other case, a parent given to the
        // constructor, follows at the end.
        auto *chevron = new IlvChevron(false, 16);
        row->addWidget(chevron);
        // Compared with an optional holding false, not with false alone: a collapsed control is
        // something else than one with no expanded state at all.
        QCOMPARE(a11y::expandedOf(&header), std::optional<bool>(false));
        chevron->setOpen(true);
        QCOMPARE(a11y::expandedOf(&header), std::optional<bool>(true));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&header);
        QVERIFY(iface->state().expandable && iface->state().expanded);
        Area other;
        new IlvChevron(false, 16, ColorRole::muted, &other);
        QCOMPARE(a11y::expandedOf(&other), std::optional<bool>(false));
    }

    void icons()
    {
        // Goes through the enum by number, so its values must run from 0 to kIconCount - 1 without
        // a gap.
        for (int i = 0; i < kIconCount; ++i) {
            const QByteArray svg = iconSvg(Icon(i));
            QVERIFY(svg.contains("viewBox=\"0 0 24 24\""));
            QVERIFY(svg.contains("stroke=\"currentColor\""));
            // Icons whose name starts with "hub" are drawn with a thinner stroke than the rest, so
            // a new icon given such a name must follow that width too.
            QVERIFY(svg.contains(iconName(Icon(i)).startsWith(QLatin1String("hub")) ? "stroke-width=\"1.7\""
                                                                                    : "stroke-width=\"1.8\""));
        }
        // Fixes the number of icons, so adding or removing one has to be matched here on purpose.
        QCOMPARE(kIconCount, 45);
        QCOMPARE(logCategoryIcon(QStringLiteral("cap")), Icon::cap);
        // This category has no icon of its own among the ones checked here and gets the plain
        // circle, whereas "cap" maps to the icon of the same name.
        QCOMPARE(logCategoryIcon(QStringLiteral("fees")), Icon::circle);

        const QColor ink = BrandTokens::lightSet().ink;
        // The size is in logical pixels: 15 at a ratio of 2 gives an image of 30 by 30 that
        // carries the ratio with it, so it is still laid out as 15.
        const QPixmap sharp = iconPixmap(Icon::tick, 15, ink, 2.0);
        QCOMPARE(sharp.size(), QSize(30, 30));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        // Equal cache keys mean both calls gave the same pixmap data. A repeated request with the
        // same icon, size, colour and ratio must not draw the icon again.
        QCOMPARE(iconPixmap(Icon::tick, 15, ink, 2.0).cacheKey(), sharp.cacheKey());
        // The stroke takes the given colour.
        const QImage img = iconPixmap(Icon::plus, 24, ink, 1.0).toImage();
        // The arms of the plus cross at the centre of its 24 by 24 box, so this pixel is inside
        // the stroke. The small tolerance below allows for rounding in the alpha-blended image.
        const QColor mid = img.pixelColor(12, 12);
        QVERIFY(qAbs(mid.red() - ink.red()) <= 2 && qAbs(mid.green() - ink.green()) <= 2 &&
                qAbs(mid.blue() - ink.blue()) <= 2 && mid.alpha() > 200);
        QCOMPARE(img.pixelColor(2, 2).alpha(), 0);
    }

    void systemScheme()
    {
        // The override stands in for the platform's own light or dark setting. Only
        // ThemeMode::System may follow it; the fixed modes are asked for the opposite set each
        // time to show that they do not.
        SystemScheme::setOverride(true);
        QCOMPARE(ThemeDriver::tokensFor(ThemeMode::System), BrandTokens::darkSet());
        QCOMPARE(ThemeDriver::tokensFor(ThemeMode::Light), BrandTokens::lightSet());
        SystemScheme::setOverride(false);
        QCOMPARE(ThemeDriver::tokensFor(ThemeMode::System), BrandTokens::lightSet());
        QCOMPARE(ThemeDriver::tokensFor(ThemeMode::Dark), BrandTokens::darkSet());
        // Dropping the override hands the decision back to the platform, so that the tests after
        // this one do not inherit a forced scheme.
        SystemScheme::setOverride(std::nullopt);
    }

    // Wrapping at the line's end, hidden items taking no room, a too wide
    // item narrowed to the line, and the two line alignments.
    // clang-format off
    void flowLayout_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QList<QRect>>("expected");
        // In a line of 200 with gaps of 10, the first two items end at 130 and the next needs a
        // line of its own. The first line is as high as its tallest item, 40, so the second starts
        // at 40 + 10 = 50 and the third at 50 + 20 + 10 = 80. Centring moves only the 20 high item
        // in the first line, by (40 - 20) / 2 = 10.
        QTest::newRow("top") << int(FlowLayout::Top)
                             << QList<QRect>{{0, 0, 60, 20}, {70, 0, 60, 40}, {0, 50, 200, 20}, {0, 80, 90, 20}};
        QTest::newRow("centred") << int(FlowLayout::Centred)
                                 << QList<QRect>{{0, 10, 60, 20}, {70, 0, 60, 40}, {0, 50, 200, 20}, {0, 80, 90, 20}};
    }
    // clang-format on
    void flowLayout()
    {
        QFETCH(int, align);
        QFETCH(QList<QRect>, expected);
        QWidget box;
        auto *flow = new FlowLayout(&box, 10, FlowLayout::LineAlign(align));
        QList<QWidget *> items;
        // A widget whose hint is set by the test, so the expected rectangles do not depend on the
        // style or the fonts.
        struct Sized : QWidget {
            QSize hint;
            QSize sizeHint() const override { return hint; }
        };
        auto add = [&](int w, int h) {
            auto *item = new Sized;
            item->hint = {w, h};
            flow->addWidget(item);
            items.append(item);
        };
        add(60, 20);
        add(60, 40);
        add(500, 20); // narrowed to the line
        add(30, 30);  // hidden
        add(90, 20);
        items[3]->hide();
        // The last line starts at 80 and is 20 high, which makes 100. The hidden item must add
        // neither a line nor a gap, so it is hidden before the height is asked for.
        QCOMPARE(flow->heightForWidth(200), 100);
        box.resize(200, 100);
        // Lays the items out directly, because the box is never shown and no layout pass would
        // come by itself. The hidden item, index 3, is left out of the comparison below.
        flow->setGeometry(QRect(0, 0, 200, 100));
        QList<QRect> got;
        for (int i : {0, 1, 2, 4})
            got.append(flow->itemAt(i)->geometry());
        QCOMPARE(got, expected);
    }

    // A long column comes a slice at a time, in its order, each slice's
    // controls in the Tab order between what stands before and after the
    // column; a new list drops the old one's slices still to come, and a
    // column hidden on its way out makes no more.
    void slicedColumn()
    {
        QWidget window;
        auto *l = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("before"));
        auto *column = new SlicedColumn(4);
        auto *after = new QPushButton(QStringLiteral("after"));
        l->addWidget(before);
        l->addWidget(column);
        l->addWidget(after);
        window.show();
        int calls = 0;
        // Builds the function that makes a row and counts how often it is called. The text is
        // captured by value because the returned function outlives this call and is run later,
        // slice by slice; the counter is captured by reference so that the test can reset it.
        const auto rows = [&calls](const QString &tag) {
            return [&calls, tag](int i) {
                ++calls;
                return new QPushButton(tag + QString::number(i));
            };
        };
        column->setItems(50, rows(QStringLiteral("short ")));
        // A list of 50 is complete as soon as setItems() returns, without the event loop having
        // run.
        QCOMPARE(column->madeCount(), 50);

        // Three slices' worth: the first is made inside setItems(), the other two need the event
        // loop, which is why the full count is waited for.
        const int n = 3 * SlicedColumn::kAtOnce;
        column->setItems(n, rows(QStringLiteral("row ")));
        QCOMPARE(column->madeCount(), SlicedColumn::kAtOnce);
        QVERIFY(ilv::test::waitUntil([&] { return column->madeCount() == n; }, 60000));
        const QList<QWidget *> made = column->madeItems();
        QCOMPARE(made.size(), n);
        QStringList chain;
        // Walks the focus chain from the first button until every row and both outer buttons are
        // found. Other widgets and buttons that are not visible are passed over, so what is left
        // of the earlier list does not count.
        for (QWidget *w = before; chain.size() < n + 2; w = w->nextInFocusChain())
            if (auto *b = qobject_cast<QPushButton *>(w); b && b->isVisible())
                chain << b->text();
        QCOMPARE(chain.first(), QStringLiteral("before"));
        QCOMPARE(chain.at(1), QStringLiteral("row 0"));
        // Entry 0 is the button before the column, so row i stands at i + 1. This one is the first
        // row of the second slice, where a slice put in the wrong place in the chain would show.
        QCOMPARE(chain.at(SlicedColumn::kAtOnce + 1), QStringLiteral("row %1").arg(SlicedColumn::kAtOnce));
        QCOMPARE(chain.at(n), QStringLiteral("row %1").arg(n - 1));
        QCOMPARE(chain.last(), QStringLiteral("after"));

        column->setItems(n, rows(QStringLiteral("old ")));
        column->setItems(10, rows(QStringLiteral("new ")));
        // Both lists have made their first rows by now, so any call counted from here on could
        // only come from slices of the old list that should have been dropped.
        calls = 0;
        ilv::test::quietFor(50);
        QCOMPARE(calls, 0);
        QCOMPARE(column->madeCount(), 10);

        // Hiding the column with two slices still to come must stop the making of rows; showing it
        // again below has to pick up where it stopped and reach the full count.
        column->setItems(n, rows(QStringLiteral("going ")));
        column->hide();
        calls = 0;
        ilv::test::quietFor(50);
        QCOMPARE(calls, 0);
        column->show();
        QVERIFY(ilv::test::waitUntil([&] { return column->madeCount() == n; }, 60000));
    }

    // A failure callout with a message is an alert named by it: told as its
    // message shows, not again for the same message, again for a new one
    // and after it was hidden and shown; scrolled into view in the area
    // around it.
    void failureIsAnAlert()
    {
        QScrollArea area;
        area.resize(300, 200);
        auto *column = new QWidget;
        auto *l = new QVBoxLayout(column);
        auto *above = new QWidget;
        // Pushes the callout far below the 200 pixel high area, so it starts out of view and has
        // to be scrolled to.
        above->setFixedHeight(800);
        l->addWidget(above);
        Callout *c = Callout::failure(QString());
        l->addWidget(c);
        area.setWidgetResizable(true);
        area.setWidget(column);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Shown without a message, it is heard as no (empty) alert.
        QCOMPARE(QAccessible::queryAccessibleInterface(c)->role(), QAccessible::Client);
        QVERIFY(!test::inView(c));
        // toldAlerts() keeps growing through the run, so each step notes its length first and then
        // looks only at what was added after that point.
        const auto toldSince = [](qsizetype from) { return test::toldAlerts().mid(from); };
        qsizetype at = test::toldAlerts().size();
        c->setText(QStringLiteral("Could not save."));
        // Checked without waiting: the alert has to be told inside setText() itself. The scrolling
        // after it may take until the layout has settled and is waited for.
        QVERIFY(toldSince(at).contains("Could not save."));
        QTRY_VERIFY(test::inView(c));
        QCOMPARE(QAccessible::queryAccessibleInterface(c)->text(QAccessible::Name), "Could not save.");
        QCOMPARE(QAccessible::queryAccessibleInterface(c)->role(), QAccessible::AlertMessage);

        at = test::toldAlerts().size();
        // Setting the same message again tells nothing, so a form that sets its error anew on each
        // update does not repeat itself to the listener.
        c->setText(QStringLiteral("Could not save."));
        QCOMPARE(toldSince(at), QStringList());
        c->setText(QStringLiteral("Locked."));
        QVERIFY(toldSince(at).contains("Locked."));
        at = test::toldAlerts().size();
        // Hiding ends the alert, so showing it again tells the unchanged message once more, unlike
        // setting the same text while it is visible.
        c->hide();
        c->show();
        QVERIFY(toldSince(at).contains("Locked."));

        // A plain note is no alert.
        Callout note(QStringLiteral("Locked"), Icon::lock);
        QVERIFY(QAccessible::queryAccessibleInterface(&note)->role() != QAccessible::AlertMessage);
    }

    // A chip is heard as its choice says, selected or not as its owner
    // sets it; a click reports the tap and leaves the selection alone.
    // clang-format off
    void chipSelection_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("selectable");
        // The choices differ in how selection is heard: single and toggle are checkable and report
        // it as checked, a tab is selectable and reports it as selected, and a chip without a
        // choice reports neither.
        QTest::newRow("none") << int(Chip::Choice::none) << int(QAccessible::Button) << false << false;
        QTest::newRow("single") << int(Chip::Choice::single) << int(QAccessible::RadioButton) << true << false;
        QTest::newRow("toggle") << int(Chip::Choice::toggle) << int(QAccessible::CheckBox) << true << false;
        QTest::newRow("tab") << int(Chip::Choice::tab) << int(QAccessible::PageTab) << false << true;
    }
    // clang-format on
    void chipSelection()
    {
        QFETCH(int, choice);
        QFETCH(int, role);
        QFETCH(bool, checkable);
        QFETCH(bool, selectable);
        QWidget window;
        auto *chip = new Chip(QStringLiteral("Term 2"), ChipStyle{.upper = true}, Chip::Choice(choice), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(chip);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), "Term 2");
        // Upper case is only a matter of drawing: the accessible name keeps the text as given, so
        // it is not read out letter by letter or otherwise altered.
        QCOMPARE(chip->shownText(), "TERM 2");
        // Reads the state anew on every call, from the flag that fits the choice. For a chip
        // without a choice it reads selected, which must stay false even after setSelected(true).
        const auto heard = [&] { return checkable ? iface->state().checked : iface->state().selected; };
        QCOMPARE(bool(iface->state().checkable), checkable);
        QCOMPARE(bool(iface->state().selectable), selectable);
        QVERIFY(!heard());
        chip->setSelected(true);
        QVERIFY(chip->isSelected());
        QCOMPARE(heard(), checkable || selectable);
        int clicks = 0;
        connect(chip, &QAbstractButton::clicked, chip, [&] { ++clicks; });
        QTest::mouseClick(chip, Qt::LeftButton);
        QTest::keyClick(chip, Qt::Key_Return);
        // The click and the Return key each report one tap, and the chip stays selected after
        // both: changing the selection is left to the owner, also for the toggle.
        QCOMPARE(clicks, 2);
        QVERIFY(chip->isSelected());
        QCOMPARE(heard(), checkable || selectable);
        chip->setSelected(false);
        QVERIFY(!heard());
    }

    // Busy, a chip shows a spinner in place of its content, is heard busy
    // and takes no press, from the pointer or the keyboard; the spinner
    // stays through a change of selection.
    void chipBusy()
    {
        QWidget window;
        auto *chip = new Chip(QStringLiteral("SET DATE"), ChipStyle{}, Chip::Choice::single, &window);
        chip->setIcon(Icon::calendar);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(chip);
        int clicks = 0;
        connect(chip, &QAbstractButton::clicked, chip, [&] { ++clicks; });
        // Counts the spinners the chip would show, not the ones that exist, so one kept hidden for
        // later use does not count.
        const auto spinners = [&] {
            int shown = 0;
            for (Spinner *s : chip->findChildren<Spinner *>())
                shown += s->isVisibleTo(chip) ? 1 : 0;
            return shown;
        };
        QCOMPARE(spinners(), 0);
        chip->setBusy(true);
        QVERIFY(iface->state().busy);
        QCOMPARE(spinners(), 1);
        QTest::mouseClick(chip, Qt::LeftButton);
        QTest::keyClick(chip, Qt::Key_Space);
        QTest::keyClick(chip, Qt::Key_Return);
        // A blocked press is dropped, not saved up: after setBusy(false) the one new click below
        // brings the count to 1, not more.
        QCOMPARE(clicks, 0);
        // A change of selection changes the look of the chip, and that must neither lose the
        // spinner nor add a second one.
        chip->setSelected(true);
        QTRY_COMPARE(spinners(), 1);
        QVERIFY(chip->isBusy());
        chip->setBusy(false);
        QVERIFY(!iface->state().busy);
        QTRY_COMPARE(spinners(), 0);
        QTest::mouseClick(chip, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // The style's looks: the fill of the state the chip is in, an icon
    // making room beside the text, a pill rounded to half its height.
    void chipLook()
    {
        const ChipStyle style{.idle = {ColorRole::surface, ColorRole::line, ColorRole::ink2},
                              .selected = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent},
                              .radius = ChipStyle::kPill};
        Chip chip(QStringLiteral("Grade 10"), style, Chip::Choice::single);
        const QSize plain = chip.sizeHint();
        chip.setIcon(Icon::plus);
        // The icon adds exactly its size and its gap to the width, and nothing else about the hint
        // may change in that direction.
        QCOMPARE(chip.sizeHint().width(), plain.width() + style.icon + style.iconGap);
        chip.resize(chip.sizeHint());
        const BrandTokens &b = BrandTokens::lightSet();
        // Takes a new grab on every call, so it shows the state at that moment. At half height the
        // pill is at its widest, so a point 4 pixels from the right edge is still inside it.
        const auto inside = [&] {
            const QImage shot = chip.grab().toImage();
            // Beside the text, below the middle: the fill, not the ink.
            return shot.pixelColor(shot.width() - 4, shot.height() / 2);
        };
        QCOMPARE(inside(), b.surface);
        chip.setSelected(true);
        QCOMPARE(inside(), b.accent);
        // The corner lies outside the pill.
        QVERIFY(chip.grab().toImage().pixelColor(1, 1) != b.accent);
    }

    // The parts a chapter's chips use: the look's own icon (a plus, a tick)
    // making room, a second text after the label, a busy spinner in the
    // icon's place that leaves the label drawn, a width limit the row may
    // shrink below; and a tab's count as a tag, making the tab taller.
    void chipParts()
    {
        const ChipStyle plain{.padX = 10, .align = Qt::AlignLeft, .icon = 14, .iconGap = 6};
        ChipStyle style = plain;
        // The fifth value of a look is its own icon, so the chip changes from a plus to a tick
        // with its selection without setIcon() being called.
        style.idle = {ColorRole::surface, ColorRole::line, ColorRole::ink, ColorRole::muted, Icon::plus};
        style.selected = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent, ColorRole::onAccent, Icon::tick};
        style.spinnerAtIcon = true;
        style.detail = ChipStyle::Detail{.gap = 5,
                                         .idle = T::mono(ColorRole::muted, TextSize::caption),
                                         .selected = T::mono(ColorRole::onAccent, TextSize::caption)};
        style.minWidth = 60;
        style.maxWidth = 160;
        style.shrinks = true;
        const QString name = QStringLiteral("Shapes");
        QWidget window;
        auto *chip = new Chip(name, style, Chip::Choice::toggle, &window);
        // Both looks have an icon here, so the chip is wider than the plain one by the icon's 14
        // and the gap of 6.
        QCOMPARE(chip->sizeHint().width(), Chip(name, plain).sizeHint().width() + 14 + 6);
        const int bare = chip->sizeHint().width();
        chip->setDetail(QStringLiteral("12h"));
        // The detail brings a gap of 5 and its own text, so the growth has to be more than the gap
        // alone.
        QVERIFY(chip->sizeHint().width() > bare + 5);
        chip->setLabel(QStringLiteral("A chapter with a name far longer than the chip may grow"));
        // The long label would ask for far more, but the hint stops at maxWidth. Because the style
        // may shrink, the minimum hint is minWidth and not the full width.
        QCOMPARE(chip->sizeHint().width(), 160);
        QCOMPARE(chip->minimumSizeHint().width(), 60);

        // A row narrower than the chip asks for gives it less, not less
        // than its least.
        auto *row = new QHBoxLayout(&window);
        // Without margins the chip's width is the window's, so the numbers below can be compared
        // directly: 100 lies between the limits and is taken as it is, while 40 is below the least
        // width and leaves the chip at 60.
        row->setContentsMargins({});
        row->addWidget(chip);
        window.resize(100, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(chip->width(), 100);
        window.resize(40, 60);
        QTRY_COMPARE(chip->width(), 60);

        // Busy: the spinner where the icon was, the label as it was.
        window.resize(160, 60);
        QTRY_COMPARE(chip->width(), 160);
        // Where the label starts: after the inset, the icon and its gap. It splits the chip into
        // an icon part, which must change when busy, and a text part, which must stay the same
        // pixel for pixel.
        const int textLeft = chipInset(style) + 14 + 6;
        const QRect text(textLeft, 0, chip->width() - textLeft, chip->height());
        const QImage idle = chip->grab().toImage();
        chip->setBusy(true);
        Spinner *spinner = chip->findChild<Spinner *>();
        QVERIFY(spinner && spinner->isVisibleTo(chip));
        QCOMPARE(spinner->x(), chipInset(style));
        const QImage busy = chip->grab().toImage();
        QCOMPARE(busy.copy(text), idle.copy(text));
        QVERIFY(busy.copy(0, 0, textLeft, chip->height()) != idle.copy(0, 0, textLeft, chip->height()));

        // The count as a tag below a top padding: the row takes the tag's
        // height.
        const ChipStyle tab{.padX = 0,
                            .padY = 10,
                            .padTop = 8,
                            .count = ChipStyle::Count{.gap = 6, .tagIdle = TagTone::quiet},
                            .boxed = false};
        Chip counted(QStringLiteral("All"), tab, Chip::Choice::tab);
        QCOMPARE(counted.sizeHint().height(), chipHeight(tab));
        counted.setCount(48);
        const QSize tag = TagPainter::size(QStringLiteral("48"));
        // The top padding is padTop, 8, and the bottom one is padY, 10. Between them the row is as
        // high as the taller of the tag and the text line, so a count makes the tab higher only if
        // its tag is.
        QCOMPARE(counted.sizeHint().height(), 8 + qMax(tag.height(), lineHeightOf(tab.text)) + 10);
        // The count adds its gap of 6 and the width of the tag, measured with the same
        // TagPainter::size() that Tag uses.
        QCOMPARE(counted.sizeHint().width(), Chip(QStringLiteral("All"), tab).sizeHint().width() + 6 + tag.width());
    }

    // A chip label is sized as a Chip of its style and drawn in its idle
    // look, is heard by its text and is passed over by Tab.
    void chipLabel()
    {
        const ChipStyle style{.idle = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent},
                              .padX = 6,
                              .padY = 2,
                              .fontLine = true,
                              .upper = true};
        QWidget window;
        auto *before = new QPushButton(QStringLiteral("Before"), &window);
        auto *label = new ChipLabel(QStringLiteral("s-12"), style, &window);
        auto *after = new QPushButton(QStringLiteral("After"), &window);
        auto *l = new QHBoxLayout(&window);
        for (QWidget *w :
             {static_cast<QWidget *>(before), static_cast<QWidget *>(label), static_cast<QWidget *>(after)})
            l->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Measured against a real Chip with the same text and style, so that labels and chips
        // standing side by side line up.
        QCOMPARE(label->sizeHint(), Chip(QStringLiteral("s-12"), style).sizeHint());
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), "s-12");
        before->setFocus(Qt::TabFocusReason);
        // One Tab from the button before must land on the button after, which shows that the label
        // takes no place in the Tab order.
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
        // Two pixels in is still within the side padding of 6, so this is the idle fill without
        // any text.
        QCOMPARE(label->grab().toImage().pixelColor(2, label->height() / 2), BrandTokens::lightSet().accent);
    }

    // Only a removable chip's cross reacts, named for what it removes; the
    // chip is as large as its size without it says.
    void removableChip()
    {
        const RemovableChipStyle style;
        int removed = 0;
        RemovableChip chip(QStringLiteral("Books"), style, [&] { ++removed; });
        chip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chip));
        QCOMPARE(chip.size(), RemovableChip::sizeFor(style, QStringLiteral("Books")));
        // Clicks just inside the left padding, at the label's end of the chip and away from the
        // cross. The callback must not run for it.
        QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(style.pad.left() + 2, chip.height() / 2));
        QCOMPARE(removed, 0);
        auto *cross = qobject_cast<QAbstractButton *>(chip.cross());
        QVERIFY(cross);
        QCOMPARE(QAccessible::queryAccessibleInterface(cross)->text(QAccessible::Name), "Remove Books");
        QTest::mouseClick(cross, Qt::LeftButton);
        QCOMPARE(removed, 1);
    }

    // An icon toggle turns on and off by pointer and keyboard and is heard
    // as a checkable button by its name.
    void iconToggle()
    {
        IconToggle toggle(Icon::calendar, QStringLiteral("Calendar"), IconToggleStyle{});
        toggle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toggle));
        // The default style gives a square of 32, and the toggle takes that size when shown
        // without a layout.
        QCOMPARE(toggle.size(), QSize(32, 32));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&toggle);
        QCOMPARE(iface->text(QAccessible::Name), "Calendar");
        QVERIFY(iface->state().checkable);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(toggle.isChecked());
        // The same interface object is read after each change, so the checked state has to come
        // from the button at the time of asking.
        QVERIFY(iface->state().checked);
        QTest::keyClick(&toggle, Qt::Key_Space);
        QVERIFY(!toggle.isChecked());
    }

    // A figure grid takes its columns from its width (or from its owner)
    // and its tiles' height from their width.
    void figureGrid()
    {
        QList<QWidget *> tiles;
        for (int i = 0; i < 5; ++i)
            tiles << new QWidget;
        FigureGrid grid(tiles, {.wide = 4, .narrow = 2, .aspect = 2, .whole = true});
        // The grid's height follows from its width, and as a window of its own it has no layout
        // above it to apply that, so the test does.
        grid.resize(600, grid.heightForWidth(600));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columns(), 4);
        // (600 - 3 gaps) / 4 = 144 wide, 72 high; two rows.
        QCOMPARE(tiles[3]->geometry(), QRect(3 * 152, 0, 144, 72));
        // The fifth tile opens the second row: one tile height of 72 and a gap of 8 down.
        QCOMPARE(tiles[4]->geometry(), QRect(0, 80, 144, 72));
        QCOMPARE(grid.heightForWidth(600), 152);
        QCOMPARE(grid.columnsFor(400), 2);
        // With two columns a tile is (400 - 8) / 2 = 196 wide and half of that, 98, high. Five
        // tiles need three rows with two gaps, which makes 310.
        QCOMPARE(grid.heightForWidth(400), 3 * 98 + 2 * 8);
        // A number set by the owner wins over the one from the width: at 600 the grid would take
        // four columns. One column makes tiles of 600 by 300, so the second starts at 308. The new
        // places hold at once, without waiting.
        grid.setColumns(1);
        QCOMPARE(tiles[1]->geometry(), QRect(0, 300 + 8, 600, 300));
    }

    // A lazy tile grid knows its height without making a tile, makes only
    // the tiles near the screen in their places, and keeps the ones added
    // for good.
    void lazyTileGrid()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The first function gives the columns for a width, the second the ratio of width to
        // height for that number of columns, so the tile's shape may change along with the
        // columns.
        auto *grid = new LazyTileGrid([](int w) { return w > 400 ? 3 : 1; },
                                      [](int columns) { return columns == 1 ? 4.0 : 2.0; });
        grid->setTiles(10000, [](int) { return new QWidget; });
        area.setWidget(grid);
        // The scroll bar is always shown, so its width and the frame are added to leave the grid
        // exactly 600. With a bar that came and went, the width and the tile sizes would change
        // with it.
        area.resize(600 + area.verticalScrollBar()->sizeHint().width() + 2 * area.frameWidth(), 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(grid->width(), 600);
        QCOMPARE(grid->columns(), 3);
        // (600 - 2 gaps) / 3 = 194 wide, 97 high; 3334 rows.
        QCOMPARE(grid->heightForWidth(600), 3334 * 97 + 3333 * 8);
        // At 300 there is one column with a ratio of 4, so each tile is 300 / 4 = 75 high and
        // every tile is a row. The height is worked out for a width the grid does not have at the
        // moment.
        QCOMPARE(grid->heightForWidth(300), 10000 * 75 + 9999 * 8);
        QTRY_VERIFY(grid->madeItem(4));
        // Tile 4 is the second in the second row: 194 + 8 = 202 across and 97 + 8 = 105 down.
        QCOMPARE(grid->madeItem(4)->geometry(), QRect(202, 105, 194, 97));
        // The bound is loose on purpose of size: how many rows beyond the view are made may vary,
        // but it must stay far from 10000.
        QVERIFY(grid->tiles().size() < 200);
        QVERIFY(!grid->madeItem(9999));
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QTRY_VERIFY(grid->madeItem(9999));
        // Scrolling to the end also gives up the tiles left behind, so a pointer to a made tile
        // must not be kept across scrolling.
        QTRY_VERIFY(!grid->madeItem(0));
        // 9999 is 3333 * 3, so the last tile stands alone at the left of row 3333, each row taking
        // 97 + 8 = 105.
        QCOMPARE(grid->madeItem(9999)->geometry(), QRect(0, 3333 * 105, 194, 97));

        // Here the tiles are handed over ready made with addTile() and cannot be made again, so
        // all three have to stay. The last argument is the gap: (210 - 10) / 2 gives squares of
        // 100, in two rows.
        LazyTileGrid kept([](int) { return 2; }, [](int) { return 1.0; }, 10);
        for (int i = 0; i < 3; ++i)
            kept.addTile(new QWidget);
        kept.resize(210, kept.heightForWidth(210));
        kept.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kept));
        QCOMPARE(kept.tiles().size(), 3);
        QCOMPARE(kept.heightForWidth(210), 2 * 100 + 10);
        QCOMPARE(kept.tiles()[2]->geometry(), QRect(0, 110, 100, 100));
    }

    // A button reads as its label while no screen named it otherwise, and
    // as busy while its call runs.
    void buttonNameAndBusy()
    {
        Button b(QStringLiteral("SAVE"), Button::Filled);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&b);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), "SAVE");
        // The name is not copied once: while none has been set it follows the label, so a button
        // that changes its text during a call is heard with the new text.
        b.setText(QStringLiteral("SAVING\u2026"));
        QCOMPARE(iface->text(QAccessible::Name), "SAVING\u2026");
        QVERIFY(!iface->state().busy);
        b.setBusy(true);
        QVERIFY(iface->state().busy);
        b.setBusy(false);
        QVERIFY(!iface->state().busy);
        // From here on the given name stands, and changing the label below no longer alters what
        // is heard.
        b.setAccessibleName(QStringLiteral("SAVE, Term 2"));
        b.setText(QStringLiteral("SAVE"));
        QCOMPARE(iface->text(QAccessible::Name), "SAVE, Term 2");
    }

    // A status label is a status named by its text; a field's error is its
    // description while it stands, its own description after.
    void statusAndFieldError()
    {
        TextLabel state(QStringLiteral("SAVED"), T::label(ColorRole::muted));
        // Marks the label once; later texts become its name by themselves, without marking it
        // again.
        markStatus(&state);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&state);
        QCOMPARE(iface->role(), QAccessible::StatusBar);
        state.setText(QStringLiteral("SAVING\u2026"));
        QCOMPARE(iface->text(QAccessible::Name), "SAVING\u2026");

        QLineEdit field;
        field.setAccessibleDescription(QStringLiteral("At least 6 characters"));
        // The error is put before the field's own description, so it is heard first and the hint
        // is still there.
        setFieldError(&field, QStringLiteral("Too short."));
        QCOMPARE(field.accessibleDescription(), "Too short. At least 6 characters");
        // A new error replaces the old one instead of being added to it, so the field's own
        // description has to be kept apart from the combined text.
        setFieldError(&field, QStringLiteral("Still short."));
        QCOMPARE(field.accessibleDescription(), "Still short. At least 6 characters");
        // An empty error means the field is in order again and brings back exactly the description
        // it had before.
        setFieldError(&field, {});
        QCOMPARE(field.accessibleDescription(), "At least 6 characters");
    }

    void longTextsAreCut()
    {
        TextLabel one(QStringLiteral("A very long name that cannot fit in the box at all"), T::body(ColorRole::ink));
        one.setMaxLines(1);
        // Whether the text is cut depends on the width asked about, not on the label's present
        // size, so the same label can answer for 80 and for 2000.
        QVERIFY(one.isElided(80));
        QCOMPARE(one.lines(80).size(), 1);
        QVERIFY(!one.isElided(2000));

        TextLabel two(QStringLiteral("word ").repeated(40), T::small(ColorRole::ink));
        two.setMaxLines(2);
        QCOMPARE(two.lines(120).size(), 2);
        // The ellipsis belongs at the end of the last line allowed, not of the first.
        QVERIFY(two.lines(120).last().endsWith(QChar(0x2026)));
        // Two lines of size 11.5 at a line height of 1.45 make 33.35, which is rounded up to 34;
        // rounding down would cut off the bottom of the last line.
        QCOMPARE(two.heightForWidth(120), int(std::ceil(2 * 11.5 * 1.45)));
    }
};

// Supplies main() with the QApplication that the widgets above need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstKitElements)
#include "tst_kit_elements.moc"

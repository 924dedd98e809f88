// The kit's gallery: every element in both themes at pixel ratios 1 and 2,
// written as PNG pictures under ILV_SCREENSHOTS/gallery/ for a person to
// look at. Each picture must be written and must not be blank.

#include "state/settings_controller.h"
#include "theme/theme_driver.h"
#include "ui/institute/people/person_row.h"
#include "ui/widgets/common.h"
#include "ui/widgets/copy_chip.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/segmented.h"

#include "support/test_app.h"
#include "support/waits.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QSaveFile>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace ilv;
using ilv::test::settle;

namespace {

// Ends in a slash, so save() can append a file name to it directly. ILV_SCREENSHOTS has to be a
// string literal set by the build, because QStringLiteral takes nothing else.
QString folder() { return QStringLiteral(ILV_SCREENSHOTS) + QStringLiteral("/gallery/"); }

// Lays the widgets left to right in a new box without margins. The layout makes them children of
// the box, so whoever takes the box takes them too. The stretch at the end absorbs spare width,
// which keeps the widgets from being pulled apart.
QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 10)
{
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    for (QWidget *w : widgets)
        l->addWidget(w);
    l->addStretch();
    return box;
}

// The object name is what pictures() searches for: it renders each widget whose name starts with
// "part_" on its own and drops those five characters to get the file name. "part_tags" in the dark
// theme becomes tags_dark_2x.png. Two parts with one name would write to the same file, so names
// must differ.
QWidget *part(const QString &name, std::initializer_list<QWidget *> widgets)
{
    QWidget *box = row(widgets);
    box->setObjectName(QStringLiteral("part_") + name);
    return box;
}

// A control shown a second time, named apart from the first.
template <typename W> W *again(W *w, const QString &name)
{
    // Gives "SAVE, again" for the name SAVE. The widget is handed back so the call can stand
    // inside a part() list.
    w->setAccessibleName(name + QStringLiteral(", again"));
    return w;
}

// Every element of the kit on one page.
QWidget *elements()
{
    // The page has no parent yet; the scroll area that receives it in pictures() becomes its
    // owner.
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(24, 20, 24, 24);
    l->setSpacing(12);

    l->addWidget(new SectionLabel(QStringLiteral("Text styles")));
    l->addWidget(new TextLabel(QStringLiteral("Display 26 / 800"), T::display(ColorRole::ink)));
    l->addWidget(new TextLabel(QStringLiteral("Title 14.5 / 700"), T::title(ColorRole::ink)));
    l->addWidget(
        new TextLabel(QStringLiteral("Body 13 / 400, the default text of every screen."), T::body(ColorRole::ink2)));
    l->addWidget(new TextLabel(QStringLiteral("Small 11.5 / 400, hints and captions."), T::small(ColorRole::muted)));
    l->addWidget(row({new TextLabel(QStringLiteral("LABEL 10.5"), T::label(ColorRole::ink2)),
                      new TextLabel(QStringLiteral("₹12,34,567 mono 13"), T::mono(ColorRole::ink, 13))}));
    auto *elided = new TextLabel(QStringLiteral("A one-line label with a very long text that is cut with an ellipsis "
                                                "before it can leave its box, however wide the text would be"),
                                 T::body(ColorRole::ink));
    elided->setMaxLines(1);
    l->addWidget(elided);
    // The repeated words add 264 characters to the 18 of the opening, far more than two lines of
    // small text hold at the gallery's width, so the cut at the second line shows.
    auto *two =
        new TextLabel(QStringLiteral("A two-line label: ") + QStringLiteral("words that keep going ").repeated(12),
                      T::small(ColorRole::ink2));
    two->setMaxLines(2);
    l->addWidget(two);

    l->addWidget(new SectionLabel(QStringLiteral("Controls")));
    auto *disabled = new Button(QStringLiteral("DISABLED"), Button::Filled);
    disabled->setEnabled(false);
    auto *busy = new Button(QStringLiteral("SAVING"), Button::Filled);
    busy->setBusy(true);
    auto *withIcon = new Button(QStringLiteral("ADD GRADE"), Button::Outlined);
    withIcon->setIcon(Icon::plus);
    auto *textCancel = new Button(QStringLiteral("Cancel"), Button::Text);
    // The same row already has a button reading CANCEL; the longer name tells the two apart for
    // assistive technology.
    textCancel->setAccessibleName(QStringLiteral("Cancel, as text"));
    l->addWidget(row({new Button(QStringLiteral("SAVE"), Button::Filled), new Button(QStringLiteral("CANCEL")),
                      withIcon, textCancel, disabled, busy}));
    // This input has neither a label nor text, so its hint doubles as its accessible name.
    auto *field = new Input(QStringLiteral("Search staff"));
    field->setAccessibleName(field->hint());
    auto *filled = new Input;
    filled->setAccessibleName(QStringLiteral("Name"));
    filled->setText(QStringLiteral("Ravi Kumar"));
    auto *on = new Switch(QStringLiteral("Grid background"));
    on->setChecked(true);
    l->addWidget(
        row({field, filled, new Switch(QStringLiteral("Off")), on, new Spinner(Spinner::kSmall), new Spinner()}));
    // The pick fields and pills come in pairs, without and with a value. The second pick field
    // holds "b" but shows "Grade 2", because its labels map the value to that text.
    l->addWidget(
        row({new PickField({.options = {"a"}}),
             new PickField({.value = QStringLiteral("b"), .options = {"a", "b"}, .labels = {{"b", "Grade 2"}}}),
             new FilterPill(QStringLiteral("Status")),
             new FilterPill(QStringLiteral("Status"), {.value = QStringLiteral("due"), .options = {"due"}}),
             new FilterPill(QStringLiteral("+ Add grade"))}));

    l->addWidget(new SectionLabel(QStringLiteral("Form elements")));
    auto *refused = new Field(QStringLiteral("Email"), new Input(QStringLiteral("you@example.com")));
    refused->setError(QStringLiteral("Enter an e-mail address."));
    auto *themes = new SegmentedControl({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")});
    themes->setCurrent(1);
    l->addWidget(row({new Field(QStringLiteral("Full name"), new Input(QStringLiteral("Your name"))), refused,
                      new Field(QStringLiteral("Description"), new InputArea(QStringLiteral("A few lines"), 3))}));
    // The second chip has a shown text that differs from its value, and its own icon; the first
    // relies on the defaults for both.
    l->addWidget(row({themes, new CopyChip(QStringLiteral("ID"), QStringLiteral("ILV-48213")),
                      new CopyChip(QStringLiteral("STORE"), QStringLiteral("x"),
                                   {.shown = QStringLiteral("/s/oakvantry"), .icon = Icon::globe})}));

    l->addWidget(new SectionLabel(QStringLiteral("Tags, callouts, notes")));
    // The avatars take a two-word name, a single letter and a name of blanks only, at three sizes,
    // so the edge cases of a name can be compared side by side.
    l->addWidget(
        part(QStringLiteral("tags"),
             {new Tag(QStringLiteral("paid"), TagTone::solid), new Tag(QStringLiteral("current"), TagTone::outline),
              new Tag(QStringLiteral("active"), TagTone::quiet), new Tag(QStringLiteral("inactive"), TagTone::strike),
              new Avatar(QStringLiteral("Ada Lovelace"), 34), new Avatar(QStringLiteral("x"), 48),
              new Avatar(QStringLiteral("   "), 26)}));
    // Fresh copies of controls that already stand higher up the page. A widget can have only one
    // parent, so the originals cannot be placed here as well; again() keeps the accessible names
    // of the copies distinct.
    l->addWidget(
        part(QStringLiteral("controls"),
             {again(new PickField({.value = QStringLiteral("b"), .options = {"a", "b"}, .labels = {{"b", "Grade 2"}}}),
                    QStringLiteral("Grade 2")),
              again(new FilterPill(QStringLiteral("Status"), {.value = QStringLiteral("due"), .options = {"due"}}),
                    QStringLiteral("DUE")),
              again(new Button(QStringLiteral("SAVE"), Button::Filled), QStringLiteral("SAVE")),
              new IlvChevron(true, 16), new Switch(QStringLiteral("x"))}));
    l->addWidget(Callout::failure(QStringLiteral("Could not reach ilvaran.")));
    l->addWidget(
        new Callout(QStringLiteral("This year is locked: its timetable was committed. A longer note wraps onto "
                                   "the next line and keeps its icon at the top."),
                    Icon::lock));
    l->addWidget(new Callout(QStringLiteral("Saved."), Icon::tickCircle));
    l->addWidget(new EmptyNote(QStringLiteral("No holidays yet.")));

    l->addWidget(new SectionLabel(QStringLiteral("Tiles and meters")));
    auto *tiles = new QWidget;
    auto *tl = new QGridLayout(tiles);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(10);
    // The four tiles cover a plain number, a highlighted amount, a dimmed zero and a negative
    // amount of eleven digits over a long label, which is the tightest fit of the row.
    tl->addWidget(new StatTile(QStringLiteral("128"), QStringLiteral("students")), 0, 0);
    tl->addWidget(new StatTile(money(1234567), QStringLiteral("collected"), {.highlighted = true}), 0, 1);
    tl->addWidget(new StatTile(QStringLiteral("0"), QStringLiteral("pending requests"), {.dim = true}), 0, 2);
    tl->addWidget(new StatTile(money(-98765432101), QStringLiteral("a label long enough to need two lines and more")),
                  0, 3);
    // Equal stretch shares the spare width evenly among the four columns, so the tile with the
    // long label does not take it for itself.
    for (int c = 0; c < 4; ++c)
        tl->setColumnStretch(c, 1);
    l->addWidget(tiles);
    // An ordinary value, one above 100, one below zero and no value at all, to show how the bar is
    // drawn outside its usual range and when nothing is known.
    l->addWidget(new Meter(40));
    l->addWidget(new Meter(150));
    l->addWidget(new Meter(-5));
    l->addWidget(new Meter(std::nullopt));

    l->addWidget(new SectionLabel(QStringLiteral("Collapsible cards")));
    // The badge is a number here and a text on the next card; both forms are accepted. Without
    // initiallyOpen the content is built but the card starts closed.
    l->addWidget(new CollapseCard(QStringLiteral("Grade 1"),
                                  {.subtitle = QStringLiteral("3 sections · 96 students"), .badge = 3, .index = 1},
                                  new TextLabel(QStringLiteral("Hidden content"))));
    auto *inside = new QWidget;
    auto *il = new QVBoxLayout(inside);
    il->setContentsMargins(0, 0, 0, 0);
    il->addWidget(
        new TextLabel(QStringLiteral("The content of an open card, with 14 px around it."), T::body(ColorRole::ink2)));
    il->addWidget(new Meter(72));
    l->addWidget(new CollapseCard(QStringLiteral("Mathematics"),
                                  {.badge = QStringLiteral("new"), .index = 12, .initiallyOpen = true}, inside));
    l->addWidget(new CollapseCard(QStringLiteral("A card without index or badge")));
    l->addWidget(
        new CollapseCard(QStringLiteral("A card whose title is long enough to need a second line in the header "
                                        "of this gallery"),
                         {.subtitle = QStringLiteral("and a subtitle"), .badge = 120, .index = 7}));

    l->addWidget(new SectionLabel(QStringLiteral("Icons")));
    auto *icons = new QWidget;
    auto *gl = new QGridLayout(icons);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setHorizontalSpacing(14);
    gl->setVerticalSpacing(10);
    // Walks the icon numbers from 0 to kIconCount - 1, so an icon added to the enum appears here
    // without a change, as long as the values stay contiguous and the count is kept up. Fifteen go
    // in a row: number 17 lands in row 1, column 2, both counted from 0.
    for (int i = 0; i < kIconCount; ++i)
        gl->addWidget(new IlvIcon(Icon(i), 22, ColorRole::ink2), i / 15, i % 15);
    // Named by hand because part() builds only single rows, and this is a grid. The prefix gets it
    // a close-up like the others.
    icons->setObjectName(QStringLiteral("part_icons"));
    // Left alignment keeps the grid at its natural width, which also keeps its close-up free of
    // empty space on the right.
    l->addWidget(icons, 0, Qt::AlignLeft);
    auto *chevrons =
        row({new IlvChevron(false, 16), new IlvChevron(true, 16), new IlvIcon(Icon::warning, 15, ColorRole::accent),
             new IlvIcon(Icon::hubShieldTick, 40, ColorRole::ink)});
    l->addWidget(chevrons);
    l->addStretch();
    return page;
}

// 5,000 people in classes of 250, as the rolls show them.
struct Member {
    // The roll's key for the record, and the only field sure to be unique: names repeat. The
    // selection in pictures() refers to records by it.
    QString id;
    QString name;
    QString line;
    // The section heading. Records of one group must follow one another, which members() ensures
    // by deriving it from the index.
    QString group;
    bool active;
    bool teaching;
};

// Everything is computed from the index, so each run draws the same people. Number 251 is st-251,
// "Class 2", with OAK-10251 and R2 in its line. With n = 5000 there are 20 classes, and number
// 4999 closes Class 20 as R250.
QList<Member> members(int n)
{
    static const QStringList first{"Aarav", "Diya",   "Ishaan", "Meera", "Kabir", "Ananya",
                                   "Rohan", "Saanvi", "Vivaan", "Zara",  "Arjun", "Kavya"};
    static const QStringList last{
        "Sharma", "Iyer", "Nair", "Menon", "Reddy", "Gupta", "Banerjee", "Fernandes", "Chatterjee-Subramanian", "Rao"};
    QList<Member> out;
    out.reserve(n);
    // The first name changes with each record and the last name with every third, so a full name
    // returns after 60 records: 0 and 60 are both Aarav Sharma. Numbers 3, 10, 17 and so on are
    // inactive, which makes 714 of 5000 and leaves 4286 active, the figures written in
    // rollHeader().
    for (int i = 0; i < n; ++i)
        out.append({QStringLiteral("st-%1").arg(i),
                    first.at(i % first.size()) + QLatin1Char(' ') + last.at((i / 3) % last.size()),
                    QStringLiteral("OAK-%1 · %2-A · 2024-2025 · R%3").arg(10000 + i).arg(1 + i / 250).arg(1 + i % 250),
                    QStringLiteral("Class %1").arg(1 + i / 250), i % 7 != 3, i % 3 != 0});
    return out;
}

// Builds the row afresh from the record for both the painter and the accessible text, so what is
// drawn and what is read out cannot drift apart. An active member gets an empty status, so only
// inactive ones carry the struck-through tag.
PersonRow personRow(const Member &m, bool withTags)
{
    PersonRow r{m.name, m.active ? QString() : QStringLiteral("inactive"), TagTone::strike, m.line, {}};
    if (withTags)
        r.tags = {{QStringLiteral("Teacher"), TagTone::quiet},
                  {m.teaching ? QStringLiteral("teaching") : QStringLiteral("non-teaching"),
                   m.teaching ? TagTone::outline : TagTone::quiet}};
    return r;
}

// Joins the data, the row painter and the view. withTags has to reach the height, the painting and
// the accessible text alike: a row painted with tags in the height meant for rows without them
// would not fit.
RollView *memberRoll(bool sections, bool withTags, int n)
{
    // The lambdas capture withTags by value because the roll and the painter go on calling them
    // after this function has returned.
    Roll<Member>::Describe d{[](const Member &m) { return m.id; },
                             [withTags](const Member &m) { return personRow(m, withTags).accessibleText(); }};
    // Left unset, the roll is one flat list without headings.
    if (sections)
        d.section = [](const Member &m) { return m.group; };
    auto *roll = new Roll<Member>(d);
    auto *rows = new RollPainter<Member>(
        *roll, PersonRow::height(withTags),
        [withTags](QPainter &p, const RollCell &cell, const Member &m) { personRow(m, withTags).paint(p, cell); });
    auto *view = new RollView;
    view->setAccessibleName(QStringLiteral("Staff"));
    view->setRoll(roll, rows);
    // With n = 0 the list is empty, which is how the pictures of the empty note and the failure
    // are made.
    roll->setRecords(members(n));
    return view;
}

// The tile figures are fixed texts that fit members(5000); only the last label follows the
// argument. A change to the rule for inactive members means changing 4286 and 714 here too.
QWidget *rollHeader(const QString &count)
{
    auto *header = new QWidget;
    auto *l = new QVBoxLayout(header);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(8);
    l->addWidget(new SectionLabel(QStringLiteral("Roll")));
    auto *tiles = new QWidget;
    auto *tl = new QHBoxLayout(tiles);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(new StatTile(QStringLiteral("5000"), QStringLiteral("total"), {.highlighted = true}));
    tl->addWidget(new StatTile(QStringLiteral("4286"), QStringLiteral("active")));
    tl->addWidget(new StatTile(QStringLiteral("714"), QStringLiteral("inactive"), {.dim = true}));
    l->addWidget(tiles);
    l->addWidget(
        row({new FilterPill(QStringLiteral("Class")),
             new FilterPill(QStringLiteral("Status"), {.value = QStringLiteral("active"), .options = {"active"}})},
            6));
    l->addWidget(new SectionLabel(count));
    return header;
}

// A roll in a page with side margins.
QWidget *rollPage(RollView *view)
{
    // The right side has 6 px of page margin and 10 px of viewport margin, together the 16 px of
    // the left side. Splitting it lets the scroll bar sit nearer the window's edge than the rows
    // do.
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(16, 12, 6, 0);
    view->setViewportMargins(0, 0, 10, 0);
    l->addWidget(view);
    return page;
}

// The order of the members matters. They are built from top to bottom and destroyed in reverse, so
// the window goes before the settings it refers to, and the settings go before the folder they
// were given. The new temporary folder also keeps one picture's settings from reaching the next.
struct Frame {
    QTemporaryDir dir;
    SettingsController settings{dir.path()};
    ilv::test::TestFrame frame{settings};

    Frame(bool dark, QWidget *home, QSize size)
    {
        // Set before the window is shown, so its first display already uses the wanted theme.
        settings.setThemeMode(dark ? ThemeMode::Dark : ThemeMode::Light);
        frame.setHome(home);
        frame.resize(size);
        frame.show();
        // A failed check leaves only this constructor: the test is marked as failed, but the
        // caller carries on with the window as it is.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // A picture taken while the theme is still animating would hold colours between light and
        // dark.
        QVERIFY(ilv::test::waitUntil([&] { return !frame.theme()->animating(); }));
        QVERIFY(ilv::test::settle(&frame));
    }
};

// Renders the widget off screen and returns the path written, or an empty string on failure, which
// check() reports. For the 820 by 1580 window at ratio 2 the pixmap has 1640 by 3160 pixels, and
// the device pixel ratio lets the widget still paint in its own 820 by 1580 coordinates.
QString save(QWidget *w, const QString &name, qreal ratio, bool onPaper = false)
{
    QPixmap pm(w->size() * ratio);
    pm.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it must be filled before rendering. The close-ups
    // ask for the paper colour because a box made by row() paints no background, and its content
    // would otherwise stand on transparency.
    pm.fill(onPaper ? BrandContext::brand(w).paper : QColor(Qt::transparent));
    w->render(&pm);
    // The ratio is cut to a whole number for the name. That suits the 1.0 and 2.0 used here, but
    // 1.5 would also end in "_1x" and overwrite the picture at ratio 1.
    const QString file = folder() + name + QStringLiteral("_%1x.png").arg(int(ratio));
    // Whole or not at all: copies of this program run side by side read
    // back the same files.
    QSaveFile out(file);
    // The steps run in this order and stop at the first failure. If commit() is not reached,
    // QSaveFile drops its temporary file and an earlier picture stays as it was.
    if (!out.open(QIODevice::WriteOnly) || !pm.save(&out, "PNG") || !out.commit())
        return {};
    return file;
}

// Reads the picture back from disk, so it tests the file and not the pixmap in memory. A failure
// returns from here only, and the calling loop still writes its remaining pictures.
void check(const QString &file)
{
    QVERIFY2(!file.isEmpty(), "the picture was not written");
    const QImage img(file);
    QVERIFY2(!img.isNull(), qPrintable(file));
    QSet<QRgb> colours;
    // Looks at every third pixel both ways, about a ninth of them, which is enough to find text
    // and edges and much quicker at ratio 2. A flat area yields one colour and fails; smoothed
    // text on a background brings many shades. At least nine are needed, so a very plain part
    // could fail too.
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y));
    QVERIFY2(colours.size() > 8, qPrintable(file + QStringLiteral(" is blank")));
}

} // namespace

// One test, run once per theme. Its blocks are independent: each builds its own window, and the
// window is gone before the next block starts.
class TstGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard locations to Qt's test folders, so nothing here reads or changes the
        // real files of the person running it.
        QStandardPaths::setTestModeEnabled(true);
        // QSaveFile does not create missing folders. If this fails, Qt Test skips the test
        // functions, as no picture could be written.
        QVERIFY(QDir().mkpath(folder()));
    }

    // clang-format off
    void pictures_data()
    {
        // The row names serve only the test's output; the file names take their theme word from
        // pictures().
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // clang-format on
    void pictures()
    {
        QFETCH(bool, dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

        {
            auto *scroll = new QScrollArea;
            scroll->setFocusPolicy(Qt::NoFocus); // as the screens' scroll columns
            scroll->setWidget(elements());
            // Lets the page follow the width of the scroll area instead of keeping its own
            // preferred size. The height of the window below decides how much of the page the
            // whole picture shows, so a longer page may need a taller one.
            scroll->setWidgetResizable(true);
            Frame f(dark, scroll, QSize(820, 1580));
            for (qreal ratio : {1.0, 2.0})
                check(save(&f.frame, QStringLiteral("elements_") + theme, ratio));
            // Close-ups at ratio 2, to judge how crisp the drawing is.
            for (QWidget *part : f.frame.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^part_"))))
                check(save(part, part->objectName().mid(5) + QStringLiteral("_") + theme, 2.0, true));
        }
        {
            Frame f(dark, new QWidget, QSize(480, 560));
            auto *page = new Page(QStringLiteral("Grade 1 · 2024-25"));
            auto *body = new QVBoxLayout(page->body());
            body->setContentsMargins(16, 16, 16, 16);
            body->addWidget(new CollapseCard(QStringLiteral("Section A"),
                                             {.subtitle = QStringLiteral("32 students"), .badge = 32, .index = 1}));
            body->addStretch();
            page->titleBar()->addAction(new IconButton(Icon::pencil, QStringLiteral("Edit")));
            // The page has no parent until it is shown here. The message comes after, when the
            // page belongs to the window and the window can be found from it.
            nav::show(f.frame.home(), page);
            showMessage(page, QStringLiteral("Could not reach ilvaran."));
            // The page and the message were added after the wait in Frame's constructor, so the
            // window has to settle once more.
            QVERIFY(settle(&f.frame));
            for (qreal ratio : {1.0, 2.0})
                check(save(&f.frame, QStringLiteral("page_message_") + theme, ratio));
        }
        {
            // Selection mode over 5,000 rows in sections, one row hovered.
            RollView *view = memberRoll(true, false, 5000);
            view->setHeader(rollHeader(QStringLiteral("5000 shown")));
            view->roll()->setSelectable(true);
            // st-3 is an inactive member, so one selected row also carries its tag. st-2 is left
            // out and gets the hover below, between selected rows.
            for (const char *key : {"st-1", "st-3", "st-4"})
                view->roll()->toggle(QString::fromLatin1(key));
            Frame f(dark, rollPage(view), QSize(480, 720));
            // Only possible once the window is shown and laid out, since the row's rectangle
            // depends on the header and section headings above it. The check that follows waits
            // until the hover has arrived; otherwise the picture could miss it.
            QTest::mouseMove(view->viewport(), view->recordRect(2).center());
            QTRY_COMPARE(view->hoveredRecord(), 2);
            for (qreal ratio : {1.0, 2.0})
                check(save(&f.frame, QStringLiteral("roll_selection_") + theme, ratio));
        }
        {
            // Staff-like rows with tags and chevrons, scrolled to the end:
            // the "load more" row, a keyboard focus ring.
            RollView *view = memberRoll(false, true, 5000);
            view->roll()->setLoadMore(QStringLiteral("LOAD MORE · 120 LEFT"));
            Frame f(dark, rollPage(view), QSize(480, 560));
            // The focus reason is part of the picture: it makes the focus count as coming from the
            // keyboard, which the ring is drawn for.
            view->setFocus(Qt::TabFocusReason);
            // End goes straight to the bottom instead of stepping through 5,000 rows, and Up then
            // moves one step back from there.
            QTest::keyClick(view, Qt::Key_End);
            QTest::keyClick(view, Qt::Key_Up);
            QVERIFY(settle(&f.frame));
            for (qreal ratio : {1.0, 2.0})
                check(save(&f.frame, QStringLiteral("roll_end_") + theme, ratio));
        }
        {
            // The empty note and the failure below a header.
            for (const bool failed : {false, true}) {
                // A new view for each round, because the window of the round owns it and takes it
                // along when it is destroyed.
                RollView *view = memberRoll(false, false, 0);
                view->setHeader(rollHeader(QStringLiteral("0 members")));
                // The failed round sets both texts, so its picture shows which one the view
                // prefers when it is empty and has an error as well.
                view->setEmptyText(QStringLiteral("Nobody matches that. Clear the filters to see the whole roll."));
                if (failed)
                    view->setErrorText(QStringLiteral("Could not load staff."));
                Frame f(dark, rollPage(view), QSize(480, 420));
                for (qreal ratio : {1.0, 2.0})
                    check(save(&f.frame, QString::fromLatin1(failed ? "roll_failed_" : "roll_empty_") + theme, ratio));
            }
        }
        {
            Frame f(dark, new QWidget, QSize(480, 560));
            // The sheet opens without the task being awaited; the task is kept to learn when it
            // ends. Only g1 and g2 have labels, so the sheet also has to cope with two options
            // that have none, and g2 is the current one.
            auto task = pickSheet(f.frame.home(), {{"g1", "Grade 1"}, {"g2", "Grade 2"}}, {"g1", "g2", "g3", "g4"},
                                  QStringLiteral("Grade"), QStringLiteral("g2"), true);
            QVERIFY(settle(&f.frame));
            for (qreal ratio : {1.0, 2.0})
                check(save(&f.frame, QStringLiteral("pick_sheet_") + theme, ratio));
            // The sheet waits for an answer that nobody gives, so it is dismissed. The task must
            // finish before the block ends, as it works on a window that is destroyed there.
            dismissOverlay(f.frame.topOverlayContent());
            QVERIFY(ilv::test::waitUntil([&] { return task.isReady(); }));
        }
        {
            Frame f(dark, new QWidget, QSize(480, 560));
            // Handled like the sheet above: opened, drawn, dismissed and waited for. The answer is
            // not looked at, since only the drawing matters here.
            auto task = confirmDialog(f.frame.home(), QStringLiteral("Remove grade"),
                                      QStringLiteral("Grade 1 and its sections are removed from 2024-25."),
                                      QStringLiteral("Remove"));
            QVERIFY(settle(&f.frame));
            for (qreal ratio : {1.0, 2.0})
                check(save(&f.frame, QStringLiteral("confirm_dialog_") + theme, ratio));
            dismissOverlay(f.frame.topOverlayContent());
            QVERIFY(ilv::test::waitUntil([&] { return task.isReady(); }));
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstGallery)
#include "tst_gallery.moc"

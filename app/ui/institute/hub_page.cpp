/*
 * Shows the areas of the institute as numbered tiles and opens an area's page when its tile is
 * pressed. One list supplies the order, texts, icons and keys; a key is turned into a page only at
 * the press, so no page is created in advance. The page's width decides the number of columns, and
 * with a single column the tiles switch to a low, one-row arrangement. Each tile computes its
 * geometry on a resize or a change of arrangement, and painting reuses the result.
 */
#include "ui/institute/hub_page.h"

#include "theme/spacing.h"
#include "ui/widgets/scroll_column.h"
#include "ui/institute/admin/admin_page.h"
#include "ui/institute/admin/logs_page.h"
#include "ui/institute/batches/batches_page.h"
#include "ui/institute/examcell/exam_cell_page.h"
#include "ui/institute/fees/fees_page.h"
#include "ui/institute/people/staff_list_page.h"
#include "ui/institute/people/students_list_page.h"
#include "ui/institute/profile/institute_profile_page.h"
#include "ui/institute/syllabus/syllabus_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/figure_grid.h"
#include "ui/widgets/navigation.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace ilv {

// Built on the first call and shared afterwards, so the reference stays valid. The order is the
// order of the tiles and gives them their numbers.
const QList<HubSection> &HubPage::sections()
{
    static const QList<HubSection> all = {
        {"staff", "Trainers & staff", "Add and edit staff, assign roles.", Icon::hubUsers},
        {"batches", "Batches", "Years, grades, sections and the timetable.", Icon::hubFolder},
        {"students", "Students", "Enrol students and edit their records.", Icon::hubCap},
        {"syllabus", "Syllabus Management", "Subjects, chapters and the portion.", Icon::hubBook},
        {"fees", "Fees Management", "Fee structures, collections and dues.", Icon::hubCard},
        {"examcell", "Exam Cell", "Question papers, banks and exam plans.", Icon::hubClipboardTick},
        {"store", "Institute profile", "The public storefront and dashboard.", Icon::hubBuilding},
        {"admin", "Admin panel", "Activity, and who may access what.", Icon::hubShieldTick},
        {"logs", "Logs", "Every change, and who made it.", Icon::hubList},
    };
    return all;
}

// Makes a new page on each call. "admin" has no test of its own: it is the fallback, so a key
// added to the list needs a branch here or it opens the admin page.
Page *HubPage::_pageFor(const QString &key)
{
    if (key == QLatin1String("staff"))
        return new StaffListPage;
    if (key == QLatin1String("batches"))
        return new BatchesPage;
    if (key == QLatin1String("students"))
        return new StudentsListPage;
    if (key == QLatin1String("syllabus"))
        return new SyllabusPage;
    if (key == QLatin1String("fees"))
        return new FeesPage;
    if (key == QLatin1String("examcell"))
        return new ExamCellPage;
    if (key == QLatin1String("store"))
        return new InstituteProfilePage;
    if (key == QLatin1String("logs"))
        return new LogsPage;
    return new AdminPage;
}

// The limits belong to the smaller count: 1040 still gives two columns and 660 still gives one.
int HubPage::columnsFor(int width)
{
    if (width > 1040)
        return 3;
    if (width > 660)
        return 2;
    return 1;
}

namespace {

constexpr int kPad = 14;
constexpr int kSquare = 34;

// Scales the alpha the colour already has instead of replacing it: 0.8 faded by 0.5 becomes 0.4.
QColor faded(QColor c, qreal a)
{
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// One area: number, accent square with the icon, title and description,
// chevron; the frame follows the pointer.
class Tile : public Tappable {
public:
    Tile(const HubSection &section, int number, QWidget *parent) : Tappable(parent), section_(section)
    {
        setObjectName(QStringLiteral("Tile"));
        setText(section.title);
        setAccessibleDescription(section.description);
        setAttribute(Qt::WA_Hover);
        // The labels lie on top of the tile, so they let presses through for the tile to receive
        // the click.
        constexpr auto pass = TextLabel::Presses::PassThrough;
        // Padded to two digits with a zero: 3 is shown as 03.
        number_ = TextLabel::oneLine(QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')),
                                     T::mono(ColorRole::muted, TextSize::caps, 700), pass, this);
        number_->setObjectName(QStringLiteral("TileNumber"));
        title_ = TextLabel::oneLine(section.title, T::title(ColorRole::ink), pass, this);
        description_ =
            TextLabel::oneLine(section.description, T::small(ColorRole::muted).withSize(TextSize::compact), pass, this);
        description_->setMaxLines(2);
        frame_.setDuration(120);
        QObject::connect(&frame_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            hover_ = v.toReal();
            update();
        });
    }

    // Places the parts at once, because a change of arrangement need not come with a change of
    // size.
    void setLow(bool low)
    {
        low_ = low;
        _place();
    }

protected:
    void enterEvent(QEnterEvent *e) override
    {
        // The base class goes first, so that hovered() is up to date when _followHover reads it.
        Tappable::enterEvent(e);
        _followHover();
    }
    void leaveEvent(QEvent *e) override
    {
        Tappable::leaveEvent(e);
        _followHover();
    }
    void resizeEvent(QResizeEvent *) override { _place(); }

    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The hovered frame fades in over the plain one.
        paintBox(p, rect(), Radius::panel, b.surface, faded(b.line, 1 - hover_));
        // Halfway through the fade, at 0.5, the plain line has half its alpha and the ink frame
        // 0.35 * 0.5 = 0.175 of its own.
        if (hover_ > 0)
            paintBox(p, rect(), Radius::panel, faded(b.sunken, hover_), faded(b.ink, 0.35 * hover_));
        paintBox(p, square_, 7, b.accent, Qt::transparent);
        paintIcon(p, section_.icon, QRectF(square_.center() - QPointF(8.5, 8.5), QSizeF(17, 17)), b.onAccent);
        paintIcon(p, Icon::chevronRight, chevron_, b.muted);
        paintFocusRing(p, rect(), Radius::panel);
    }

private:
    // Starts from the present value, so a pointer that leaves midway causes no jump: from 0.6 the
    // frame fades back to 0.
    void _followHover()
    {
        frame_.stop();
        frame_.setStartValue(hover_);
        frame_.setEndValue(hovered() ? 1.0 : 0.0);
        frame_.start();
    }

    // Sets the label geometry and the two rectangles that paintEvent draws the square and chevron
    // in.
    void _place()
    {
        const int w = width();
        const int h = height();
        const int titleH = title_->sizeHint().height();
        const int textLeftGap = 12;
        if (low_) {
            // One row: number, square, text, chevron.
            const int numW = number_->sizeHint().width();
            number_->setGeometry(kPad, (h - number_->sizeHint().height()) / 2, numW, number_->sizeHint().height());
            square_ = QRectF(kPad + numW + 12, (h - kSquare) / 2.0, kSquare, kSquare);
            chevron_ = QRectF(w - kPad - 15, (h - 15) / 2.0, 15, 15);
            const int x = int(square_.right()) + textLeftGap;
            // The text takes what is left between square and chevron. With w 600 and a number 20
            // wide, the square ends at 80, x is 92, the chevron starts at 571 and tw is 571 - 8 -
            // 92 = 471. A very narrow tile gives 0, not a negative width.
            const int tw = qMax(0, int(chevron_.left()) - 8 - x);
            // The description may wrap to two lines, so its height is known only after the width.
            const int dh = description_->heightForWidth(tw);
            const int blockH = titleH + 2 + dh;
            const int y = (h - blockH) / 2;
            title_->setGeometry(x, y, tw, titleH);
            description_->setGeometry(x, y + titleH + 2, tw, dh);
            return;
        }
        // Number and chevron along the top; square and text along the bottom.
        const int numH = number_->sizeHint().height();
        number_->setGeometry(kPad, kPad, number_->sizeHint().width(), numH);
        chevron_ = QRectF(w - kPad - 15, kPad + (numH - 15) / 2.0, 15, 15);
        // The text starts at 14 + 34 + 12 = 60 and, with the chevron up in the top row, may run to
        // the right padding.
        const int x = kPad + kSquare + textLeftGap;
        const int tw = qMax(0, w - kPad - x);
        const int dh = description_->heightForWidth(tw);
        const int blockH = titleH + 2 + dh;
        const int bottom = h - kPad;
        title_->setGeometry(x, bottom - blockH, tw, titleH);
        description_->setGeometry(x, bottom - dh, tw, dh);
        // Centres the square on the text block: with h 150 and a block of 50, the block spans 86
        // to 136 and the square starts at 94.
        square_ = QRectF(kPad, bottom - blockH / 2.0 - kSquare / 2.0, kSquare, kSquare);
    }

    HubSection section_;
    TextLabel *number_;
    TextLabel *title_;
    TextLabel *description_;
    QRectF square_;
    QRectF chevron_;
    bool low_ = false;
    qreal hover_ = 0;
    QVariantAnimation frame_;
};

} // namespace

HubPage::HubPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HubPage"));
    const ScrollColumn page = makeScrollColumn(this, 1100, {20, 28, 20, 104}); // room for the floating bar
    scroll_ = page.scroll;
    QWidget *column = page.column;
    QVBoxLayout *l = page.layout;
    l->addWidget(new TextLabel(QStringLiteral("Institute"), T::display(ColorRole::ink)));
    l->addWidget(new TextLabel(QStringLiteral("management"), T::display(ColorRole::muted)));
    l->addSpacing(Space::section);
    // The count is fixed text and has to be changed together with the list in sections().
    l->addWidget(new SectionLabel(QStringLiteral("9 sections")));
    l->addSpacing(Space::m);
    // The tiles in rows, each keeping its width-to-height ratio.
    QList<QWidget *> tiles;
    int n = 0;
    for (const HubSection &s : sections()) {
        auto *tile = new Tile(s, ++n, nullptr);
        // The key is copied into the handler, and the page is made only when the tile is clicked.
        connect(tile, &QAbstractButton::clicked, this, [this, key = s.key] { nav::show(this, _pageFor(key)); });
        tiles.push_back(tile);
    }
    grid_ =
        new FigureGrid(tiles, {.wide = 2, .narrow = 2, .aspect = 2.15, .singleAspect = 4.9, .hintWidth = 600}, column);
    grid_->setObjectName(QStringLiteral("TileGrid"));
    l->addWidget(grid_);
    l->addStretch();
}

int HubPage::columns() const { return grid_->columns(); }

void HubPage::resizeEvent(QResizeEvent *)
{
    const int c = columnsFor(width());
    // Most resizes keep the column count, and the grid then needs no change from here.
    if (c == grid_->columns())
        return;
    // The cast holds because the constructor gives the grid nothing but Tile objects. The
    // arrangement is switched before the columns, so tiles resized by the new grid already use it.
    for (QWidget *t : grid_->tiles())
        static_cast<Tile *>(t)->setLow(c == 1);
    grid_->setColumns(c);
}

} // namespace ilv

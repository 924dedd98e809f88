#pragma once
// The usual body of a screen: a transparent vertical scroll area filling its
// host, holding one column centred at most `maxWidth` wide.
//
//     auto page = makeScrollColumn(body(), 460, {20, 28, 20, 104});
//     page.layout->addWidget(new TextLabel(...));

#include <QMargins>
#include <QWidget>

class QBoxLayout;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace ilv {

struct ScrollColumn {
    QScrollArea *scroll;
    QWidget *column;
    QVBoxLayout *layout; // the column's: no margins, no spacing
};

// `margins` surround the column inside the scrolled content. The scroll area
// takes no Tab stop of its own unless `focusable`: it scrolls to the control
// Tab reaches, and keys a control leaves (PgUp, PgDn, arrows) scroll it.
ScrollColumn makeScrollColumn(QWidget *host, int maxWidth, const QMargins &margins, bool focusable = false);

// The scroll bar of `scroll`, while it shows, stands in the right margin of
// its content's layout `content` (as far as that reaches; `margins` are the
// margins without a bar), so what the content holds keeps its width and
// place whether or not it scrolls:
//
//     keepBarRoom(page.scroll, page.scroll->widget()->layout(), margins);
void keepBarRoom(QScrollArea *scroll, QLayout *content, const QMargins &margins);
// A row over `scroll` lined up with its column: the scroll bar, while it
// shows, widens the right margin of the row's layout `row` (`margins` are its
// margins without a bar), so a message above a list keeps the list's edges.
void alignOverBar(QScrollArea *scroll, QLayout *row, const QMargins &margins);

// Adds `w` to the vertical `column`, centred across it and at most
// `maxWidth` wide (0: as wide as it asks), or filling the width up to that
// maximum when `fill`. Use this, never Qt::AlignHCenter, for anything that
// wraps: a box layout measures an aligned widget's height at the layout's
// full width, so a width-capped label or callout loses its later lines.
// Here the widget's height is measured at the width it is given.
void addCentred(QBoxLayout *column, QWidget *w, int maxWidth = 0, bool fill = false);

// Scrolls every scroll area that holds `w` (in its widget, or laid over a
// list's viewport) so that `w` shows with `margin` above and below (its top
// first when it is taller than the view), and ends above what floats over
// the area; true when any area moved. Layouts waiting to run run first.
// The kit's focus follower does this for each control Tab or Shift+Tab
// reaches.
bool scrollIntoView(QWidget *w, int margin);
// `w` floats over the scroll areas it lies on (a bottom bar, a floating
// button): a control scrolled into view under it goes up until it ends `gap`
// above it.
void floatOver(QWidget *w, int gap);

// A state that stands alone on a screen (a note, a failure, "not found"):
// `w` fills a column at most `maxWidth` wide, centred across the screen and
// a third of the way down its free height.
QWidget *centredState(QWidget *w, int maxWidth);

} // namespace ilv

namespace ilv {

// Holds one widget (a roll view) filling its height, centred at most
// `maxWidth` wide with at least `side` on either side; the widget reaches
// `barRoom` further right, for its scroll bar beside the column.
class CentredHost : public QWidget {
public:
    CentredHost(int maxWidth, int side, int barRoom = 10, QWidget *parent = nullptr);
    void setView(QWidget *view);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int maxWidth_;
    int side_;
    int barRoom_;
    QWidget *view_ = nullptr;
};

} // namespace ilv

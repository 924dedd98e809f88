#pragma once
// What the staff and student rolls share: the page frame (app bar with
// "+ ADD", the roll view with its scrolling header, the full-screen failure),
// the grid of count tiles and the app bar's text action.

#include "core/async.h"
#include "core/latest_query.h"
#include "ui/widgets/navigation.h"

#include <QList>

#include <functional>

class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;

namespace ilv {

class Callout;
class ErrorSlot;
class FigureGrid;
class Input;
class Refresh;
class RollView;
class SectionLabel;
class StatTile;
class TextLabel;

// A text button of the app bar: the label style at 10 in ink.
class TextAction : public Tappable {
    Q_OBJECT
public:
    explicit TextAction(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
};

// Count tiles, `wide` columns when the grid is wider than `threshold`
// logical pixels and two otherwise, 8 px apart both ways, each tile 2.2
// times as wide as high.
FigureGrid *countGrid(const QList<StatTile *> &tiles, int wide, int threshold);

// The frame of a roll page. Below the app bar: the roll view, whose header
// holds, top to bottom, the "Roll" part (shown once a roll is loaded), the
// "Find" part with the search field and the filter pills, the failure
// callout and the count line; or, while no roll is loaded and a load has
// failed, only a centred failure callout.
class RollPage : public Page {
    Q_OBJECT
public:
    RollPage(const QString &title, const QString &searchHint, QWidget *parent = nullptr);

    RollView *view() const { return view_; }
    Refresh *refresh() const { return refresh_; }
    Input *searchField() const { return search_; }
    // The text shown in the failure callout, empty when none.
    QString errorText() const { return error_; }
    // The failure of an action on the roll (a bulk change), shown fixed
    // below the rows, beside the controls that act, so it is seen wherever
    // the list is scrolled and moves no row. Empty: gone.
    void showActionError(const QString &error);
    QString actionError() const;

protected:
    // The "Roll" part's content, below its section label.
    void setTiles(FigureGrid *grid);
    // Adds a filter pill to the wrapping row.
    void addPill(QWidget *pill);
    // The count line's layout: the count label first.
    QHBoxLayout *countLine() const { return countLine_; }
    SectionLabel *countLabel() const { return count_; }
    TextAction *addButton() const { return add_; }
    // The body below the stack (the bulk bar of the students).
    QVBoxLayout *bodyLayout() const { return bodyLayout_; }

    // Tab runs through `first`, the app bar, the search field, the pills,
    // the rows and then `after`, as they lie on screen.
    void orderTabs(const QList<QWidget *> &first, const QList<QWidget *> &after);
    // The pull and F5 / Ctrl+R: runs `action` until its task ends.
    void setRefreshAction(std::function<QCoro::Task<>()> action);
    // Shows the loaded state, the failure and the empty note.
    void showState(bool loaded, const QString &error, const QString &emptyText);

private:
    QStackedWidget *stack_;
    RollView *view_;
    Refresh *refresh_ = nullptr;
    QWidget *failure_;
    Callout *failureCallout_;
    QWidget *rollPart_;
    QVBoxLayout *rollLayout_;
    Input *search_;
    QWidget *pills_;
    QList<QWidget *> pillList_;
    Callout *errorCallout_;
    QHBoxLayout *countLine_;
    SectionLabel *count_;
    TextAction *add_;
    QVBoxLayout *bodyLayout_;
    ErrorSlot *actionError_;
    QString error_;
};

} // namespace ilv

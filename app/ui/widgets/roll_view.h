#pragma once
// The roll: the kit's one list for records that can run to thousands of
// rows. Qt's model/view underneath (one QListView, one model, one painting
// delegate), never a widget per row.
//
//     struct Person { QString id, name; };
//     auto *roll = new Roll<Person>({.key = [](const Person &p) { return p.id; },
//                                    .text = [](const Person &p) { return p.name; }});
//     auto *rows = new RollPainter<Person>(*roll, 40, [](QPainter &p, const RollCell &cell, const Person &r) {
//         paintTextLine(p, cell.content, r.name, T::title(ColorRole::ink), cell.tokens);
//     });
//     auto *view = new RollView;
//     view->setRoll(roll, rows);                 // the view owns both
//     roll->setRecords(people);
//     connect(view, &RollView::recordActivated, this, [roll](int i) { open(roll->record(i)); });
//
// Rows are cards painted from the tokens at paint time, so a theme change
// repaints them without rebuilding anything. A row may open a section (a
// section label above it), the roll may end in a "load more" row, and a
// header widget may scroll above the rows. With selection on, a long press,
// Ctrl/Shift+click or Space toggles a row, and while anything is selected
// (selection mode) clicks toggle and rows show check boxes; the keys are
// kept in the order they were selected.

#include "ui/widgets/roll_delegate.h"
#include "ui/widgets/roll_model.h"
#include "ui/widgets/roll_surface.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QListView>
#include <QPointer>

#include <optional>

namespace ilv {

class Spinner;

class RollView : public QListView, public RollSurface {
    Q_OBJECT
public:
    explicit RollView(QWidget *parent = nullptr);
    ~RollView() override;

    // Room around the rows (and the header). The scroll bar, while it
    // shows, stands in the right margin, as far as that reaches: the rows
    // keep their width and place whether or not the roll scrolls.
    void setViewportMargins(int left, int top, int right, int bottom);
    QMargins requestedMargins() const { return margins_; }
    // Free room that scrolls below the last row (a floating bar may lie
    // over the bottom of the view).
    void setBottomRoom(int px);
    int bottomRoom() const { return bottomRoom_; }

    // The model and its delegate; the view owns both.
    void setRoll(RollModel *roll, RollDelegate *delegate);
    RollModel *roll() const { return roll_; }

    // A widget above the rows that scrolls with them (owned by the view).
    void setHeader(QWidget *header);
    QWidget *header() const override { return header_; }
    int headerHeight() const override;

    // What stands below the header while there are no records: a failure
    // (a strong callout) wins over the spinner of a first load, which wins
    // over the empty note. Empty texts show nothing.
    void setErrorText(const QString &text);
    void setLoading(bool on);
    void setEmptyText(const QString &text);
    QString errorText() const { return error_; }
    QString emptyText() const { return empty_; }
    // What stands in place of the rows now: the failure, else the empty
    // text once no load runs; nothing while there are records. It is the
    // roll's accessible description, and each change of it is told.
    QString stateText() const override;
    bool isLoading() const { return loading_; }
    // The state's box, empty when rows are shown.
    QRect stateRect() const;

    // The record under the pointer, -1 when none.
    int hoveredRecord() const;
    // The record of the current row (keyboard focus), -1 when none.
    int currentRecord() const;
    void setCurrentRecord(int record);
    // The row's rect in viewport coordinates.
    QRect recordRect(int record) const;

    // What the last paint of the rows did, for benchmarks: the rows it
    // painted, how many of them were drawn anew (not from a kept image) and
    // its time.
    struct PaintFigures {
        int rows = 0;
        int drawn = 0;
        qint64 nsecs = 0;
    };
    const PaintFigures &lastPaint() const { return figures_; }

    RowState rowState(const QModelIndex &index) const override;
    void countRow(bool drawn) const override;

Q_SIGNALS:
    // A click or Enter on a record outside selection mode.
    void recordActivated(int record);
    // A click or Enter on the "load more" row.
    void loadMoreRequested();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers mods) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    void _act(int row, Qt::KeyboardModifiers mods);
    void _toggleRow(int row);
    // What a press on `index` meets: a record's key, "more" or nothing.
    QString _pressKey(const QModelIndex &index) const;
    void _hover(const QModelIndex &index);
    void _placeHeader();
    void _placeState();
    void _tellState();
    void _relayout();
    void _applyMargins();

    RollModel *roll_ = nullptr;
    QPointer<QWidget> header_;
    Spinner *spinner_ = nullptr;
    QWidget *errorMark_ = nullptr;
    QString error_;
    QString toldState_;
    QString empty_;
    bool loading_ = false;
    int lastHeaderHeight_ = -1;
    int lastWidth_ = -1;
    QMargins margins_;
    QPersistentModelIndex hover_;
    // Where the pointer was last seen over the viewport, none once it left.
    std::optional<QPoint> pointer_;
    // Press and hold.
    QBasicTimer hold_;
    QPersistentModelIndex pressed_;
    QPoint pressPos_;
    bool held_ = false;
    // The last press: its time, place and what it met, so a press that
    // follows at once meets no row that has come under the pointer since.
    bool pressSeen_ = false;
    quint64 pressTime_ = 0;
    QPointF pressAt_;
    QString pressedKey_;
    bool keyboardFocus_ = false;
    int bottomRoom_ = 0;
    mutable PaintFigures figures_;
};

} // namespace ilv

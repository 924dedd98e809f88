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

#include "theme/tokens.h"

#include <QAbstractListModel>
#include <QBasicTimer>
#include <QCache>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace ilv {

class RollView;
class Spinner;

// Sizes of the roll's rows, used for both sizing and painting.
struct RollMetrics {
    static constexpr double kRadius = 8;
    // Inside a record card's 1-px border.
    static constexpr int kPadX = 13;
    static constexpr int kPadY = 11;
    // Between two record cards.
    static constexpr int kGap = 8;
    // The selection check box, before the content.
    static constexpr int kCheck = 20;
    static constexpr double kCheckRadius = 5;
    static constexpr int kCheckTick = 12;
    static constexpr int kCheckGap = 12;
    // The chevron at the end of a row that opens something.
    static constexpr int kChevron = 15;
    static constexpr int kChevronGap = 10;
    // A section label row: room above the label and below it.
    static constexpr int kSectionTop = 14;
    static constexpr int kSectionBottom = 10;
    static constexpr int kLoadMoreHeight = 46;
    // Room above a state (empty note, failure, spinner) below the header.
    static constexpr int kStateTop = 4;
    static constexpr int kPressHoldMs = 500;
};

// What a row painter is given for one record row.
struct RollCell {
    // The content box: inside the card's padding, after the check box and
    // before the chevron.
    QRectF content;
    const BrandTokens &tokens;
    bool hovered = false;
    bool selected = false;
    bool selectionMode = false;
};

// The people rows of the rolls (staff, students): an avatar, the name with
// an optional tag after it, a monospaced line and an optional line of tags.
struct PersonRow {
    static constexpr int kAvatar = 34;
    static constexpr int kAvatarGap = 12;
    static constexpr int kLineGap = 3;
    static constexpr int kTagsGap = 6;
    static constexpr int kTagSpacing = 5;
    static constexpr double kLineSize = 10.5;

    QString name;
    // After the name, e.g. "inactive" struck through; empty for none.
    QString nameTag;
    TagTone nameTagTone = TagTone::strike;
    QString line;
    QList<std::pair<QString, TagTone>> tags;

    static int height(bool withTags);
    void paint(QPainter &p, const RollCell &cell) const;
    // Name, tags and line, for assistive technology.
    QString accessibleText() const;
};

// The rows of a roll over a list of records; Roll<Record> holds them.
class RollModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { header, section, record, loadMore };
    enum Role { KindRole = Qt::UserRole + 1, RecordRole, KeyRole, SelectedRole, SectionRole };

    explicit RollModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    virtual int recordCount() const = 0;
    Kind kindAt(int row) const;
    // The record shown on a row, -1 on other rows.
    int recordAt(int row) const;
    int rowOf(int record) const;
    // The section a row opens (section rows only).
    QString sectionAt(int row) const;

    // Selection by key, in the order the keys were added.
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on);
    const QStringList &selectedKeys() const { return selected_; }
    bool isSelected(const QString &key) const { return selected_.contains(key); }
    bool inSelectionMode() const { return !selected_.isEmpty(); }
    void toggle(const QString &key);
    void clearSelection();
    // Record index of a key, -1 when none.
    int findKey(const QString &key) const;

    // The "load more" row after the last record: its text (empty: no row)
    // and whether a load runs (then it is disabled).
    void setLoadMore(const QString &text, bool busy = false);
    QString loadMoreText() const { return loadMoreText_; }
    bool loadMoreBusy() const { return loadMoreBusy_; }

    // A first row that the view's header widget covers.
    void setHeaderRow(bool on);
    bool hasHeaderRow() const { return header_; }

    virtual QString keyOf(int record) const = 0;
    // The row's text for assistive technology.
    virtual QString textOf(int record) const = 0;
    // The section a record belongs to; a row opens one when it differs from
    // the row before.
    virtual QString sectionOf(int record) const
    {
        Q_UNUSED(record)
        return {};
    }
    // A record that is not enabled is shown but takes no hover, focus or
    // click.
    virtual bool isEnabled(int record) const
    {
        Q_UNUSED(record)
        return true;
    }

Q_SIGNALS:
    void selectionChanged();

protected:
    // After the records changed wholesale.
    void rebuild();
    // After `count` records were appended.
    void appended(int count);
    // After record `record` changed in place.
    void changed(int record);

private:
    struct Entry {
        Kind kind;
        int record;
    };
    void _entries(int fromRecord, QList<Entry> &out) const;
    void _dropMissingKeys();

    QList<Entry> entries_;
    QList<int> rowOfRecord_;
    QStringList selected_;
    QString loadMoreText_;
    bool loadMoreBusy_ = false;
    bool selectable_ = false;
    bool header_ = false;
};

template <typename Record> class Roll : public RollModel {
public:
    struct Describe {
        // Identifies a record across reloads (selection, replace, remove).
        std::function<QString(const Record &)> key;
        std::function<QString(const Record &)> text;
        std::function<QString(const Record &)> section = {};
        std::function<bool(const Record &)> enabled = {};
    };

    explicit Roll(Describe describe, QObject *parent = nullptr) : RollModel(parent), d_(std::move(describe)) {}

    const QList<Record> &records() const { return records_; }
    const Record &record(int i) const { return records_.at(i); }
    int recordCount() const override { return int(records_.size()); }

    // Replaces every record; selected keys that are gone are dropped.
    void setRecords(QList<Record> records)
    {
        records_ = std::move(records);
        rebuild();
    }
    // A further page at the end.
    void append(const QList<Record> &more)
    {
        if (more.isEmpty())
            return;
        records_.append(more);
        appended(int(more.size()));
    }
    // Every record with the same key becomes `r`.
    void replace(const Record &r)
    {
        const QString key = d_.key(r);
        for (int i = 0; i < recordCount(); ++i)
            if (d_.key(records_.at(i)) == key) {
                records_[i] = r;
                changed(i);
            }
    }
    // Drops every record with this key.
    void remove(const QString &key)
    {
        const auto before = records_.size();
        records_.removeIf([&](const Record &r) { return d_.key(r) == key; });
        if (records_.size() != before)
            rebuild();
    }

    QString keyOf(int record) const override { return d_.key(records_.at(record)); }
    QString textOf(int record) const override { return d_.text ? d_.text(records_.at(record)) : keyOf(record); }
    QString sectionOf(int record) const override { return d_.section ? d_.section(records_.at(record)) : QString(); }
    bool isEnabled(int record) const override { return !d_.enabled || d_.enabled(records_.at(record)); }

private:
    Describe d_;
    QList<Record> records_;
};

// Paints the rows: record cards (hover, focus, selection, check box,
// chevron) around the content a subclass paints, section labels and the
// "load more" row, all from the tokens in force.
class RollDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RollDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const final;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const final;

    // Rows end in a chevron outside selection mode.
    bool showsChevron() const { return chevron_; }
    void setShowsChevron(bool on)
    {
        chevron_ = on;
        forgetRows();
    }

    // Keeps each record row's image and draws it again while the records,
    // the tokens, the row's size, its state (hover, press, focus,
    // selection) and its stamp stay the same: a scroll then paints only the
    // rows it brings in. Only for row painters that draw from the record,
    // the cell and what the stamp holds.
    bool keepsRows() const { return keep_; }
    void setKeepsRows(bool on);
    // Drops the kept row images (the view calls it when the records change
    // or it hides).
    void forgetRows();

    // The card of a record row inside the row's rect (the gap below it).
    static QRectF cardRect(const QRect &row);
    // The check box of a record row in selection mode.
    static QRectF checkRect(const QRect &row);

protected:
    // The content's height (without the card's padding).
    virtual int contentHeight(int record) const = 0;
    virtual void paintRecord(QPainter &p, const RollCell &cell, int record) const = 0;
    // What painting a row reads besides its record and the cell (a step of
    // an animation, a widget lying over the row); a kept image whose stamp
    // differs is drawn again.
    virtual QVariant stampOf(int record) const
    {
        Q_UNUSED(record)
        return {};
    }

private:
    struct RowState {
        bool hovered = false;
        bool pressed = false;
        bool focusRing = false;
        bool selected = false;
        bool selectionMode = false;
        friend bool operator==(const RowState &, const RowState &) = default;
    };
    struct KeptRow {
        QImage image;
        QSize size;
        RowState state;
        QVariant stamp;
    };
    void _paintCard(QPainter &p, const QRect &row, int record, const RowState &s, const BrandTokens &t) const;
    // The kept image of a record row's card, drawn now when missing or
    // stale; `device` is where it will be drawn.
    QImage _keptRow(const QRect &row, int record, const RowState &s, const BrandTokens &t, const QPaintDevice *device,
                    const RollView *view) const;

    bool chevron_ = true;
    bool keep_ = false;
    // By record; the cost is in KiB.
    mutable QCache<int, KeptRow> kept_;
    mutable std::optional<BrandTokens> keptTokens_;
    mutable int keptWidth_ = 0;
    mutable qreal keptDpr_ = 0;
};

template <typename Record> class RollPainter : public RollDelegate {
public:
    using Paint = std::function<void(QPainter &, const RollCell &, const Record &)>;
    using Height = std::function<int(const Record &)>;
    using Stamp = std::function<QVariant(const Record &)>;

    // Every row's content is `height` px tall (or `heightOf` it).
    RollPainter(const Roll<Record> &roll, int height, Paint paint, Height heightOf = {})
        : roll_(roll), height_(height), paint_(std::move(paint)), heightOf_(std::move(heightOf))
    {
    }

    // What the painter reads besides the record and the cell, for kept
    // rows (see setKeepsRows).
    void setStamp(Stamp stamp)
    {
        stamp_ = std::move(stamp);
        forgetRows();
    }

protected:
    int contentHeight(int record) const override { return heightOf_ ? heightOf_(roll_.record(record)) : height_; }
    void paintRecord(QPainter &p, const RollCell &cell, int record) const override
    {
        paint_(p, cell, roll_.record(record));
    }
    QVariant stampOf(int record) const override { return stamp_ ? stamp_(roll_.record(record)) : QVariant(); }

private:
    const Roll<Record> &roll_;
    int height_;
    Paint paint_;
    Height heightOf_;
    Stamp stamp_;
};

class RollView : public QListView {
    Q_OBJECT
public:
    explicit RollView(QWidget *parent = nullptr);
    ~RollView() override;

    // Room around the rows (and the header), inside the scroll bar.
    using QListView::setViewportMargins;
    // Free room that scrolls below the last row (a floating bar may lie
    // over the bottom of the view).
    void setBottomRoom(int px);
    int bottomRoom() const { return bottomRoom_; }

    // The model and its delegate; the view owns both.
    void setRoll(RollModel *roll, RollDelegate *delegate);
    RollModel *roll() const { return roll_; }

    // A widget above the rows that scrolls with them (owned by the view).
    void setHeader(QWidget *header);
    QWidget *header() const { return header_; }
    int headerHeight() const;

    // What stands below the header while there are no records: a failure
    // (a strong callout) wins over the spinner of a first load, which wins
    // over the empty note. Empty texts show nothing.
    void setErrorText(const QString &text);
    void setLoading(bool on);
    void setEmptyText(const QString &text);
    QString errorText() const { return error_; }
    QString emptyText() const { return empty_; }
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

Q_SIGNALS:
    // A click or Enter on a record outside selection mode.
    void recordActivated(int record);
    // A click or Enter on the "load more" row.
    void loadMoreRequested();

protected:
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
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers mods) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    friend class RollDelegate;
    void _act(int row, Qt::KeyboardModifiers mods);
    void _toggleRow(int row);
    // What a press on `index` meets: a record's key, "more" or nothing.
    QString _pressKey(const QModelIndex &index) const;
    void _hover(const QModelIndex &index);
    void _placeHeader();
    void _placeState();
    void _relayout();

    RollModel *roll_ = nullptr;
    QPointer<QWidget> header_;
    Spinner *spinner_ = nullptr;
    QString error_;
    QString empty_;
    bool loading_ = false;
    int lastHeaderHeight_ = -1;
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

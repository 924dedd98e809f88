#pragma once
// Many children whose places are computed, not laid out: a grid of tiles or
// a wrapping row of chips. A child is made only while its place lies in or
// near the part of the area that can be seen, and dropped once it is far
// from it, so an area of a hundred thousand tiles costs what the ones near
// the screen cost, and its height is known without making any.
//
//     auto *chips = new LazyFlow(6);
//     chips->setItems(sizes, [](int i) { return new Tag(names[i], TagTone::quiet); });
//
// The area finds what can be seen from its visible region whenever it is
// shown, resized or painted (a scroll paints it), so it works inside any
// scroll area, also one that an ancestor holds.

#include <QList>
#include <QMap>
#include <QSize>
#include <QWidget>

#include <functional>
#include <utility>

namespace ilv {

class LazyArea : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<QWidget *(int index)>;

    explicit LazyArea(QWidget *parent = nullptr);

    int count() const { return count_; }
    // The children made now, in the order of their items.
    QList<QWidget *> madeItems() const { return made_.values(); }
    // The child of an item, null while it is not made.
    QWidget *madeItem(int index) const { return made_.value(index); }
    // Item `index` is made whenever the area is shown, wherever it lies, and
    // kept until the items are set again (the row a list starts on).
    void setPinned(int index);
    // The child of an item, made now if it is not (to give it the focus; a
    // child holding the focus stays made).
    QWidget *makeItem(int index);
    // Up to this many items are all made whenever the area is shown (200 by
    // default); heavier children (whole cards) want fewer.
    void setAllAtOnce(int count) { allAtOnce_ = count; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return count_ > 0 ? contentHeight(width) : 0; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

Q_SIGNALS:
    // Children were made or dropped (to put them into the Tab order).
    void madeChanged();

protected:
    // Drops every child made and takes `count` items made by `make`.
    void resetItems(int count, Make make);
    // An item made at once and kept for good (a handful of fixed tiles).
    void addKeptItem(QWidget *child);
    // Where item `index` lies at `width`.
    virtual QRect itemRect(int index, int width) const = 0;
    virtual int contentHeight(int width) const = 0;
    // The items whose places meet the rows from `top` to `bottom` at `width`,
    // as first and one past the last.
    virtual std::pair<int, int> itemsWithin(int top, int bottom, int width) const = 0;
    // The places changed (a size, the count): puts the made children again.
    void placesChanged();
    // `delta` items inserted before `index` (delta > 0) or removed from it
    // (delta < 0), in place: the children of the other items stay made and
    // move to their places; the children of removed items go.
    void shiftItems(int index, int delta);

    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void _sync();
    void _place();

    int count_ = 0;
    Make make_;
    bool keepAll_ = false;
    int allAtOnce_;
    QMap<int, QWidget *> made_;
    int pinned_ = -1;
    bool queued_ = false;
};

// Items of given sizes in lines, left to right, `gap` apart both ways, each
// at most as wide as the area.
class LazyFlow : public LazyArea {
    Q_OBJECT
public:
    explicit LazyFlow(int gap, QWidget *parent = nullptr);

    void setItems(QList<QSize> sizes, Make make);
    const QList<QSize> &sizes() const { return sizes_; }

protected:
    QRect itemRect(int index, int width) const override;
    int contentHeight(int width) const override;
    std::pair<int, int> itemsWithin(int top, int bottom, int width) const override;

private:
    // The places at one width, computed when first asked for.
    void _lines(int width) const;

    int gap_;
    QList<QSize> sizes_;
    int tallest_ = 0;
    mutable int placedWidth_ = -1;
    mutable QList<QRect> rects_;
    mutable int height_ = 0;
};

// Items one below the other, `gap` apart, each as wide as the area, of
// heights that may follow the width (wrapping rows).
class LazyColumn : public LazyArea {
    Q_OBJECT
public:
    using Height = std::function<int(int index, int width)>;

    explicit LazyColumn(int gap, QWidget *parent = nullptr);

    void setItems(int count, Height height, Make make);
    // Items inserted at `index` or removed from it, the records behind
    // `height` and `make` already changed: only their heights are asked
    // for, and only their children are made or dropped.
    void insertItems(int index, int count = 1);
    void removeItems(int index, int count = 1);
    // Items whose heights changed (a card opened, a row added inside one):
    // only theirs are asked for again.
    void updateItems(int index, int count = 1);

protected:
    QRect itemRect(int index, int width) const override;
    int contentHeight(int width) const override;
    std::pair<int, int> itemsWithin(int top, int bottom, int width) const override;

private:
    // The heights and tops at one width, computed when first asked for;
    // tops one more than the items, the last where a further item would
    // start.
    void _tops(int width) const;
    // Heights of `count` items from `index` at the placed width.
    void _measure(int index, int count);
    void _topsFrom(int index) const;

    int gap_;
    Height height_;
    mutable int placedWidth_ = -1;
    mutable QList<int> heights_;
    mutable QList<int> tops_;
    // The places at the last other widths asked for: a layout asks at a
    // few widths in turn (with the scroll bar and without), and each would
    // otherwise ask every item's height again.
    struct Places {
        int width;
        QList<int> heights;
        QList<int> tops;
    };
    mutable QList<Places> others_;
};

} // namespace ilv

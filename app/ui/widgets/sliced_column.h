#pragma once
// A column of many children of any kind (cards that open, rows that rebuild
// themselves) made a slice at a time: a short list at once, as a plain
// layout would, a long one on later turns of the event loop, so a list of
// thousands never holds the window up. Children sit in groups of a few
// dozen, so a child added lays out its group, not the whole column.
//
//     auto *rows = new SlicedColumn(8);
//     rows->setItems(int(grades.size()), [this, grades](int i) { return new GradeRow(grades.at(i)); });
//
// `make` may run after the call returns: it takes what it needs by value.

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace ilv {

class SlicedColumn : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<QWidget *(int index)>;

    // Children made at once, before any slice.
    static constexpr int kAtOnce = 200;

    explicit SlicedColumn(int gap, QWidget *parent = nullptr);

    // Drops the children and makes `count` by `make`.
    void setItems(int count, Make make);
    int count() const { return count_; }
    int madeCount() const { return made_; }
    // The children made, in the order of their items.
    QList<QWidget *> madeItems() const;

Q_SIGNALS:
    // The last child was made.
    void completed();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void _makeSome(bool first);
    void _queue();
    // Puts the Tab stops of a group after those made before it, the first
    // group's where the column stands in the chain.
    void _chainTabs(QWidget *group);

    int gap_;
    QVBoxLayout *layout_;
    QList<QWidget *> groups_;
    int count_ = 0;
    int made_ = 0;
    Make make_;
    int generation_ = 0;
    bool paused_ = false;
    QPointer<QWidget> lastStop_;
};

// A column of one child per record, `make` taking the record: the list is
// copied (lists share their data), so later slices never read a list that
// its owner has changed or dropped.
template <typename List, typename MakeOne> SlicedColumn *slicedRows(const List &records, MakeOne make, int gap)
{
    auto *column = new SlicedColumn(gap);
    column->setItems(int(records.size()), [records, make](int i) -> QWidget * { return make(records.at(i)); });
    return column;
}

} // namespace ilv

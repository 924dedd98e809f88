#pragma once
// What the roll's delegate and its accessible read of the view they serve
// (RollView is the one surface), so that neither includes the view.

#include <QModelIndex>
#include <QString>
#include <QWidget>

namespace ilv {

// The state a record row (or the "load more" row) is painted in.
struct RowState {
    bool hovered = false;
    bool pressed = false;
    bool focusRing = false;
    bool selected = false;
    bool selectionMode = false;
    friend bool operator==(const RowState &, const RowState &) = default;
};

class RollSurface {
public:
    // The surface a style option's widget is, else none.
    static const RollSurface *of(const QWidget *widget) { return dynamic_cast<const RollSurface *>(widget); }

    // How the pointer and the keyboard stand on `index`: hovered, pressed,
    // the focus ring (the selection is the model's).
    virtual RowState rowState(const QModelIndex &index) const = 0;
    // The widget above the rows (none without one) and its height.
    virtual QWidget *header() const = 0;
    virtual int headerHeight() const = 0;
    // What stands in place of the rows while there are no records: the
    // failure, else the empty note once no load runs.
    virtual QString stateText() const = 0;
    // Counts a painted record row for the paint figures; `drawn` when it was
    // drawn anew, not from a kept image.
    virtual void countRow(bool drawn) const = 0;

protected:
    ~RollSurface() = default;
};

} // namespace ilv

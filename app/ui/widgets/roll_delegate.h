#pragma once
// The painting of a roll's rows: the sizes of its rows, what a row painter
// is given, the delegate that paints the cards around it and RollPainter,
// which paints a Roll<Record>'s content with a function (see roll_view.h).

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/roll_model.h"
#include "ui/widgets/roll_surface.h"

#include <QCache>
#include <QImage>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace ilv {

// Sizes of the roll's rows, used for both sizing and painting.
struct RollMetrics {
    static constexpr double kRadius = Radius::box;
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

// Paints the rows: record cards (hover, focus, selection, check box,
// chevron) around the content a subclass paints, section labels and the
// "load more" row, all from the tokens in force. The row's state and the
// header's height come from the view painted in, a RollSurface.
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
    struct KeptRow {
        QImage image;
        QSize size;
        RowState state;
        QVariant stamp;
    };
    void _paintCard(QPainter &p, const QRect &row, int record, const RowState &s, const BrandTokens &t) const;
    // The kept image of a record row's card, drawn now when missing or
    // stale (`drawn` tells which); `device` is where it will be drawn, in a
    // viewport of `area`.
    QImage _keptRow(const QRect &row, int record, const RowState &s, const BrandTokens &t, const QPaintDevice *device,
                    QSize area, bool &drawn) const;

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

} // namespace ilv

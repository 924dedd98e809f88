#pragma once
// What the staff and student profile pagers share: the paging bar ("2 of 9"
// with previous and next, also Left/Right and PgUp/PgDn), one scrolling body
// per shown person, the header with EDIT and the trash-can button, the
// detail groups, tappable tags and the tile grid.
//
// A pager redraws on a later turn (draw() coalesces), so a control may ask
// for a redraw from its own signal. A new person gets a new body: its cards
// start closed and in their first state; the same person keeps them.

#include "core/async.h"
#include "core/unsure_text.h"
#include "state/busy_keys.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/navigation.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QHBoxLayout;

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class CollapseCard;
class ErrorSlot;
class StatTile;

namespace profile {

struct Row {
    QString label;
    QString value;
};

// The detail rows whose value, trimmed, is not empty.
QList<Row> shownRows(const QList<Row> &rows);
// The group's content: label column of `labelWidth` px, or "Nothing recorded.".
QWidget *groupChild(const QList<Row> &rows, int labelWidth);
// A closed group titled `title`; fill() sets its badge and rows.
CollapseCard *makeGroup(const QString &title);
void fillGroup(CollapseCard *group, const QList<Row> &rows, int labelWidth);

// "female" -> "Female": the first character upper-cased, the rest as it is.
QString capitalised(const QString &text);
// The non-empty parts joined with `sep`.
QString joinShown(const QStringList &parts, const QString &sep);

using Tags = QList<QPair<QString, TagTone>>;
// The header card: avatar, name, the line under it, the wrapped tags, then
// EDIT and the trash-can button ("Delete").
QWidget *header(const QString &name, const QString &line, const Tags &tags, std::function<void()> edit,
                std::function<void()> remove);

// Wrapped tags.
QWidget *tagRow(const Tags &tags, int spacing = 6);

// The head of a history block: its title at 13 in ink taking the room (one
// line when `oneLine`), then the "current" tag when `current`.
QHBoxLayout *headRow(const QString &title, bool current, bool oneLine);

// A place in `into` that redraws fill again: its layout.
QVBoxLayout *slotIn(QVBoxLayout *into);
// Empties `slot` and puts `w` in it (none: it stays empty), `gap` below.
void refill(QVBoxLayout *slot, QWidget *w, int gap);

// A small square: filled ink when `on`, else hollow with a muted border.
class Marker : public QWidget {
    Q_OBJECT
public:
    explicit Marker(bool on, QWidget *parent = nullptr);
    bool isOn() const { return on_; }
    QSize sizeHint() const override { return {10, 10}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool on_;
};

} // namespace profile

// The pager frame. Subclasses name the shown person in heading(), add the
// rest of its body below the header in buildBody() and bring that up to
// date in updateBody(); the frame keeps the failure callout and the header.
// A redraw that takes away the focused control leaves the focus on the
// pager, so the paging keys go on working.
class ProfilePager : public Page {
    Q_OBJECT
public:
    ProfilePager(int count, int index, QWidget *parent = nullptr);

    int index() const { return i_; }
    int count() const { return count_; }
    QAbstractButton *previousButton() const { return prev_; }
    QAbstractButton *nextButton() const { return next_; }
    // The body of the shown person (replaced on paging).
    QWidget *bodyWidget() const { return body_; }
    std::optional<QString> error() const { return error_; }

    // Moves to `position` when it lies in range.
    void go(int position);
    // Redraws on a later turn; several asks make one redraw.
    void draw();

    // The header's EDIT and trash-can buttons.
    virtual void edit() = 0;
    virtual void remove() = 0;
    // Runs when a removal's answer was lost: the pager closes saying it may
    // have gone through, and the list reads the roll again to show which.
    void setOnUnsure(std::function<void(QString id)> fn) { onUnsure_ = std::move(fn); }

protected:
    struct Heading {
        QString id;
        QString name;
        // The line under the name.
        QString line;
        profile::Tags tags;
        bool operator==(const Heading &) const = default;
    };
    virtual Heading heading() const = 0;
    virtual void buildBody(QVBoxLayout *column) = 0;
    virtual void updateBody() = 0;
    // After a move to another position.
    virtual void moved() {}
    void redrawNow();

    // Deletes the shown person after asking: the dialog's title names `name`
    // above `message`; on yes `removal(id)` runs, then `deleted(id)` and the
    // pager closes (the list hears of it also when the pager has gone); a
    // failure shows in `error_`, `fallback` when the service says nothing;
    // a lost answer closes the pager (setOnUnsure). A press while a removal
    // runs does nothing.
    void confirmRemoval(const QString &name, const QString &message, const QString &id,
                        const std::function<QCoro::Task<void>(const QString &)> &removal,
                        std::function<void(QString)> deleted, const QString &fallback);

    std::optional<QString> error_;
    // The next action starts: the last one's failure goes at once.
    void clearError();

private:
    void _bar();
    bool _focusInside() const;

    std::function<void(QString)> onUnsure_;

    // The removal's mark: "ask" while the dialog asks, "send" from the
    // request to its end (the trash button is busy).
    BusyKeys removal_;
    int count_;
    int i_;
    int bodyIndex_ = -1;
    bool pending_ = false;
    QAbstractButton *prev_;
    QAbstractButton *next_;
    QScrollArea *scroll_;
    QWidget *body_ = nullptr;
    QVBoxLayout *callout_ = nullptr;
    ErrorSlot *errorSlot_ = nullptr;
    QVBoxLayout *header_ = nullptr;
    // What the header shows; it is built again only when that changes.
    std::optional<Heading> headerShows_;
};

// A pager over records with an `id` and a `fullName`: its own copy of the
// opener's list (records are replaced, never added or removed), storing a
// new record and telling the list, EDIT through a form that answers the
// saved record, and deleting.
template <typename Record> class RecordPager : public ProfilePager {
public:
    const QList<Record> &records() const { return rows_; }
    const Record &shown() const { return rows_.at(index()); }

    // Puts a new record of a person in place of the one with its id (the
    // shown position stays), redraws and tells the list.
    void sync(const Record &record)
    {
        for (Record &r : rows_)
            if (r.id == record.id) {
                r = record;
                break;
            }
        draw();
        if (onChanged_)
            onChanged_(record);
    }

    // Reads the roll again after a change whose answer was lost; without
    // it such a change only says that it may have gone through.
    void setReread(std::function<QCoro::Task<QList<Record>>()> reread) { reread_ = std::move(reread); }

protected:
    RecordPager(QList<Record> rows, int index, std::function<void(Record)> onChanged,
                std::function<void(QString)> onDeleted, QWidget *parent)
        : ProfilePager(int(rows.size()), index, parent), rows_(std::move(rows)), onChanged_(std::move(onChanged)),
          onDeleted_(std::move(onDeleted))
    {
    }

    // Awaits a change that the service answers with the person's new
    // record: synced while the pager lives, told to the list also after it
    // has gone. A failure shows in the callout (`fallback` when the service
    // says nothing). `done` follows either while the pager lives.
    void apply(QCoro::Task<Record> &&change, const QString &fallback, std::function<void()> done = {})
    {
        this->clearError();
        // The application as context: the list must hear of the change also
        // after the pager has gone.
        within(QCoreApplication::instance())
            .run(std::move(change), [self = QPointer(this), changed = onChanged_, fallback, done = std::move(done),
                                     before = shown()](Outcome<Record> r) {
                if (self && r.writeUncertain() && self->reread_) {
                    self->error_ = r.message(fallback);
                    self->draw();
                    self->_readBack(before, done);
                    return;
                }
                if (r.ok()) {
                    if (self)
                        self->sync(r.value());
                    else if (changed)
                        changed(r.value());
                } else if (self) {
                    self->error_ = r.message(fallback);
                    self->draw();
                }
                if (self && done)
                    done();
            });
    }

    // EDIT: pushes `form` for the shown person; a saved record is synced.
    void editWith(ResultPage<Record> *form)
    {
        nav::push(this, form, [this](std::optional<Record> saved) {
            if (saved)
                sync(*saved);
        });
    }

    // Delete: asks with `message`, then removes the shown person.
    void removeWith(const QString &message, const std::function<QCoro::Task<void>(const QString &)> &removal,
                    const QString &fallback)
    {
        const Record &r = shown();
        confirmRemoval(r.fullName, message, r.id, removal, onDeleted_, fallback);
    }

    // `now` shows a change made to `before`.
    virtual bool changed(const Record &before, const Record &now) const
    {
        Q_UNUSED(before);
        Q_UNUSED(now);
        return false;
    }

private:
    // The roll read again after a lost answer: until it ends `done` waits,
    // so the change is not offered again; then the callout says whether the
    // record shows it.
    void _readBack(const Record &before, std::function<void()> done)
    {
        within(this).run(reread_(), [this, before, done = std::move(done)](Outcome<QList<Record>> r) {
            std::optional<Record> now;
            if (r.ok())
                for (const Record &x : r.value())
                    if (x.id == before.id)
                        now = x;
            if (!now) {
                error_ = unsure::text();
                draw();
            } else if (changed(before, *now)) {
                error_ = unsure::recordedText();
                sync(*now);
            } else {
                error_ = unsure::notShownText();
                draw();
            }
            if (done)
                done();
        });
    }

    std::function<QCoro::Task<QList<Record>>()> reread_;
    QList<Record> rows_;
    std::function<void(Record)> onChanged_;
    std::function<void(QString)> onDeleted_;
};

} // namespace ilv

#pragma once
// Input rows that add one entry: a name (AddRow) or a topic name with its
// hours (TopicAddRow). They keep no record: the cleaned input goes to the
// owner's callback and the row clears itself.
//
//     auto *row = new AddRow(QStringLiteral("Chapter name"), [c](const QString &name) { ... });
//     auto *topics = new TopicAddRow([c](const QString &name, qint64 hours) { ... });

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace ilv {

class AddRow : public QWidget {
    Q_OBJECT
public:
    using OnAdd = std::function<void(const QString &)>;

    // Normal rows are 46 px high, compact ones (inside cards) 40 px.
    AddRow(const QString &hint, OnAdd onAdd, bool compact = false, QWidget *parent = nullptr);

    QLineEdit *field() const { return field_; }
    QAbstractButton *button() const { return button_; }
    bool isCompact() const { return compact_; }
    // What screen readers hear: the field by what it takes (by default the
    // hint without its example), the button by what it adds ("Add chapter").
    void setNames(const QString &field, const QString &button);
    // "Grade name (e.g. Grade 1)" → "Grade name".
    static QString nameOfHint(const QString &hint);

    // The trimmed name goes to onAdd and the field is cleared; a blank name,
    // or any while the row is busy, does nothing and the field keeps what
    // it holds.
    void submit();
    // The owner's addition is under way: a spinner in the button's place,
    // heard busy, and nothing more is sent until it ends.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Off: the field keeps the name after onAdd until the owner clears it
    // (once the service has taken it).
    void setClearsOnAdd(bool on) { clears_ = on; }
    // The trimmed name in the field.
    QString text() const;
    void clearText();

private:
    OnAdd onAdd_;
    bool compact_;
    bool clears_ = true;
    bool busy_ = false;
    QLineEdit *field_;
    QAbstractButton *button_;
};

class TopicAddRow : public QWidget {
    Q_OBJECT
public:
    using OnAdd = std::function<void(const QString &, qint64)>;

    explicit TopicAddRow(OnAdd onAdd, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return name_; }
    QLineEdit *hoursField() const { return hours_; }
    QAbstractButton *button() const { return button_; }
    // Names the row's fields and button after what it adds to ("Topic of
    // Fractions", "Add topic to Fractions").
    void setContext(const QString &owner);

    // A signed whole number, saturated beyond the 64-bit range; anything
    // else (blank, fractions, words) is 0.
    static qint64 parseHours(const QString &text);

    // Enter in the hours field or the button. A blank name does nothing and
    // both fields keep what they hold.
    void submit();

private:
    OnAdd onAdd_;
    QLineEdit *name_;
    QLineEdit *hours_;
    QAbstractButton *button_;
};

// Add rows kept by key across redraws of the cards that hold them, so that
// what is typed and the focus survive a card made again. A card that goes
// first gives its rows back (hidden, without a parent); the new card takes
// them again, and rows that no card took are dropped.
template <typename Key> class AddRowShelf {
public:
    AddRowShelf() = default;
    AddRowShelf(const AddRowShelf &) = delete;
    AddRowShelf &operator=(const AddRowShelf &) = delete;
    ~AddRowShelf()
    {
        // Rows not placed in a card have no parent to take them.
        for (const QPointer<AddRow> &row : std::as_const(rows_))
            if (row && !row->parentWidget())
                delete row.data();
    }

    // The row for `key`, made by `make` when there is none.
    template <typename Make> AddRow *row(const Key &key, Make make)
    {
        QPointer<AddRow> &row = rows_[key];
        if (!row)
            row = make();
        return row;
    }
    // The row kept for `key`, or null.
    AddRow *find(const Key &key) const { return rows_.value(key); }
    // Takes the rows inside `card` out of it before it goes; all rows when
    // `card` is null.
    void release(const QWidget *card = nullptr)
    {
        for (const QPointer<AddRow> &row : std::as_const(rows_))
            if (row && (card ? card->isAncestorOf(row) : row->parentWidget() != nullptr)) {
                row->hide();
                row->setParent(nullptr);
            }
    }
    // Shows the rows placed again inside `card`; all placed rows when `card`
    // is null.
    void showPlaced(const QWidget *card = nullptr)
    {
        for (const QPointer<AddRow> &row : std::as_const(rows_))
            if (row && (card ? card->isAncestorOf(row) : row->parentWidget() != nullptr))
                row->show();
    }
    // Drops the rows no card took, telling `typed` what each one held when
    // it held anything.
    template <typename Typed> void dropUnplaced(Typed typed)
    {
        for (auto it = rows_.begin(); it != rows_.end();) {
            if (*it && !(*it)->parentWidget()) {
                if (const QString text = (*it)->field()->text(); !text.isEmpty())
                    typed(it.key(), text);
                delete it->data();
                it = rows_.erase(it);
            } else if (!*it) {
                it = rows_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Calls fn(key, row) for each row kept.
    template <typename Fn> void each(Fn fn) const
    {
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
            if (*it)
                fn(it.key(), it->data());
    }
    // Every row goes (later: one may be emitting its click).
    void clear()
    {
        for (const QPointer<AddRow> &row : std::as_const(rows_))
            if (row)
                row->deleteLater();
        rows_.clear();
    }

private:
    QHash<Key, QPointer<AddRow>> rows_;
};

} // namespace ilv

#pragma once
// The rows of a roll: the records a screen gives it, their keys and texts,
// section labels, an optional header row and "load more" row, and the
// selection by key (see roll_view.h for the whole roll).

#include "core/memory.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>

namespace ilv {

// The rows of a roll over a list of records; Roll<Record> holds them.
class RollModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { header, section, record, loadMore };
    enum Role { KindRole = Qt::UserRole + 1, RecordRole, KeyRole, SelectedRole, SectionRole };
    // A roll this long is freed on a worker, and leaves enough freed pages
    // behind to give back.
    static constexpr int kLargeRoll = memory::kLargeList;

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
    // A large roll's records go to a worker to be freed: thousands of texts
    // freed here would hold up the closing screen's turn.
    ~Roll() override
    {
        if (records_.size() >= kLargeRoll)
            memory::releaseOffThread(std::move(records_));
    }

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

} // namespace ilv

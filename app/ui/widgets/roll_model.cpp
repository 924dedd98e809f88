/*
 * Lays a list of records out as rows: an optional header, the records with a label wherever a new
 * section starts, and an optional "load more" row at the end. entries_ leads from a row to its
 * record and rowOfRecord_ back again; rebuild() and appended() update both between the model's
 * begin and end calls. The subclass changes its records first and then calls rebuild(), appended()
 * or changed() to bring the rows in line. The selection is kept by key, not by row, so it outlives
 * a rebuild for the records that are still there.
 */
#include "ui/widgets/roll_model.h"

#include <QSet>

namespace ilv {

RollModel::RollModel(QObject *parent) : QAbstractListModel(parent) {}

int RollModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

RollModel::Kind RollModel::kindAt(int row) const
{
    // A row out of range counts as a header, the kind that is neither enabled nor acted on.
    return row >= 0 && row < entries_.size() ? entries_.at(row).kind : Kind::header;
}

int RollModel::recordAt(int row) const
{
    if (row < 0 || row >= entries_.size() || entries_.at(row).kind != Kind::record)
        return -1;
    return entries_.at(row).record;
}

int RollModel::rowOf(int record) const
{
    return record >= 0 && record < rowOfRecord_.size() ? rowOfRecord_.at(record) : -1;
}

QString RollModel::sectionAt(int row) const
{
    if (row < 0 || row >= entries_.size() || entries_.at(row).kind != Kind::section)
        return {};
    // A section entry holds the index of the record it stands before, and its label is read from
    // that record.
    return sectionOf(entries_.at(row).record);
}

QVariant RollModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const Entry &e = entries_.at(index.row());
    switch (role) {
    case KindRole: return int(e.kind);
    case RecordRole: return e.kind == Kind::record ? e.record : -1;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (e.kind) {
        case Kind::record: return textOf(e.record);
        case Kind::section: return sectionOf(e.record);
        case Kind::loadMore: return loadMoreText_;
        case Kind::header: return {};
        }
        return {};
    case KeyRole: return e.kind == Kind::record ? QVariant(keyOf(e.record)) : QVariant();
    case SelectedRole: return e.kind == Kind::record && isSelected(keyOf(e.record));
    case SectionRole: return e.kind == Kind::section ? QVariant(sectionOf(e.record)) : QVariant();
    case Qt::CheckStateRole:
        // A roll without selection reports no check state at all, rather than an unchecked one.
        if (e.kind == Kind::record && selectable_)
            return isSelected(keyOf(e.record)) ? Qt::Checked : Qt::Unchecked;
        return {};
    default: return {};
    }
}

Qt::ItemFlags RollModel::flags(const QModelIndex &index) const
{
    switch (kindAt(index.row())) {
    case Kind::record:
        return isEnabled(recordAt(index.row())) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                                                : Qt::ItemNeverHasChildren;
    case Kind::loadMore: return loadMoreBusy_ ? Qt::ItemNeverHasChildren : Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    default: return Qt::ItemNeverHasChildren; // section labels and the header take no focus
    }
}

void RollModel::setSelectable(bool on)
{
    if (selectable_ == on)
        return;
    selectable_ = on;
    // Keys left selected would keep the view in selection mode with no way to toggle them.
    if (!on)
        clearSelection();
}

void RollModel::toggle(const QString &key)
{
    if (!selectable_ || findKey(key) < 0)
        return;
    // removeOne() tells whether the key was there, so one call decides between taking it out and
    // adding it at the end.
    if (!selected_.removeOne(key))
        selected_.append(key);
    Q_EMIT selectionChanged();
}

void RollModel::clearSelection()
{
    if (selected_.isEmpty())
        return;
    selected_.clear();
    Q_EMIT selectionChanged();
}

// A linear scan; of records sharing a key, the first is found.
int RollModel::findKey(const QString &key) const
{
    for (int i = 0, n = recordCount(); i < n; ++i)
        if (keyOf(i) == key)
            return i;
    return -1;
}

void RollModel::setLoadMore(const QString &text, bool busy)
{
    const bool had = !loadMoreText_.isEmpty();
    const bool has = !text.isEmpty();
    // The row where "load more" stands or would stand: with 10 entries it is 9 when present and 10
    // when not.
    const int row = int(entries_.size()) - (had ? 1 : 0);
    if (had && !has) {
        beginRemoveRows({}, row, row);
        loadMoreText_.clear();
        loadMoreBusy_ = false;
        entries_.removeLast();
        endRemoveRows();
        return;
    }
    if (!had && has) {
        beginInsertRows({}, row, row);
        loadMoreText_ = text;
        loadMoreBusy_ = busy;
        entries_.append({Kind::loadMore, -1});
        endInsertRows();
        return;
    }
    // Reached when the row stays, or when there was none and still is none; only the first has a
    // row to announce.
    loadMoreText_ = text;
    loadMoreBusy_ = busy;
    if (has)
        Q_EMIT dataChanged(index(row), index(row));
}

void RollModel::setHeaderRow(bool on)
{
    if (header_ == on)
        return;
    header_ = on;
    rebuild();
}

void RollModel::_entries(int fromRecord, QList<Entry> &out) const
{
    // Starts from the section of the record before, so a further page that continues a section
    // does not repeat its label.
    QString previous = fromRecord > 0 ? sectionOf(fromRecord - 1) : QString();
    for (int i = fromRecord, n = recordCount(); i < n; ++i) {
        const QString section = sectionOf(i);
        // Sections A, A, none, A give a label, three records, a second label and the last record:
        // a record without a section ends the run.
        if (!section.isEmpty() && (i == 0 || section != previous))
            out.append({Kind::section, i});
        previous = section;
        out.append({Kind::record, i});
    }
}

void RollModel::rebuild()
{
    beginResetModel();
    entries_.clear();
    // Two more for the header and "load more"; section labels may still make the list grow.
    entries_.reserve(recordCount() + 2);
    if (header_)
        entries_.append({Kind::header, -1});
    _entries(0, entries_);
    if (!loadMoreText_.isEmpty())
        entries_.append({Kind::loadMore, -1});
    // With a header, one label and two records, the records stand on rows 2 and 3, so this becomes
    // {2, 3}.
    rowOfRecord_ = QList<int>(recordCount(), -1);
    for (int row = 0; row < entries_.size(); ++row)
        if (entries_.at(row).kind == Kind::record)
            rowOfRecord_[entries_.at(row).record] = row;
    endResetModel();
    // Runs after the reset has ended, so whoever hears selectionChanged finds the new rows in
    // place.
    _dropMissingKeys();
}

// The records must already be in the list, and count must be above zero: an empty insert would
// give beginInsertRows() a last row before its first. Roll::append() returns early for an empty
// page.
void RollModel::appended(int count)
{
    const int first = recordCount() - count;
    QList<Entry> added;
    _entries(first, added);
    // New rows go in ahead of the "load more" row, which stays last.
    const int at = int(entries_.size()) - (loadMoreText_.isEmpty() ? 0 : 1);
    beginInsertRows({}, at, at + int(added.size()) - 1);
    for (qsizetype i = 0; i < added.size(); ++i)
        entries_.insert(at + i, added.at(i));
    // Rows before the insertion point do not move, so only the new records need their rows filled
    // in.
    rowOfRecord_.resize(recordCount());
    for (int row = at; row < at + added.size(); ++row)
        if (entries_.at(row).kind == Kind::record)
            rowOfRecord_[entries_.at(row).record] = row;
    endInsertRows();
}

void RollModel::changed(int record)
{
    const int row = rowOf(record);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}

void RollModel::_dropMissingKeys()
{
    if (selected_.isEmpty())
        return;
    // A set makes each lookup below quick; calling findKey() for each selected key would scan all
    // the records every time.
    QSet<QString> keys;
    for (int i = 0, n = recordCount(); i < n; ++i)
        keys.insert(keyOf(i));
    const auto before = selected_.size();
    selected_.removeIf([&](const QString &k) { return !keys.contains(k); });
    // Signals only when a key was dropped, so a reload that keeps the selection stays quiet.
    if (selected_.size() != before)
        Q_EMIT selectionChanged();
}

} // namespace ilv

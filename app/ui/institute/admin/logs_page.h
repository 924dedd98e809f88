#pragma once
// The institute's activity log: totals, one tab per log class, and the
// entries of the chosen class grouped by day, each expandable to its details.

#include "models/log_entry.h"
#include "ui/institute/admin/log_texts.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_view.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <optional>

class QHBoxLayout;
class QVariantAnimation;
class QStackedLayout;

namespace ilv {

class Chip;
class LogsService;
class SideStrip;
class StatTile;
class TextLabel;

// One entry as a row of the list: the entry, its day and whether it is open.
struct LogRowItem {
    QString key;
    QString day;
    LogEntry entry;
    bool open = false;
};

// The list of one class: rows open and close on a click above their details.
class LogRoll : public RollView {
    Q_OBJECT
public:
    explicit LogRoll(QWidget *parent = nullptr);
    Roll<LogRowItem> *rows() const { return rows_; }
    void setEntries(const QList<LogEntry> &entries);
    // Opens or closes a row that has more to show.
    void toggle(int record);
    // The rect of a record's upper part (what a click toggles), in viewport
    // coordinates.
    QRect toggleRect(int record) const;
    // The chevron's half turn for a row: 0 closed, 1 open, between while it
    // turns.
    qreal chevronTurn(const LogRowItem &row) const;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Roll<LogRowItem> *rows_;
    std::optional<QPoint> releasedAt_;
    QVariantAnimation *turn_;
    QString turning_;
};

class LogsPage : public Page {
    Q_OBJECT
public:
    explicit LogsPage(QWidget *parent = nullptr);
    ~LogsPage() override;

    const std::optional<LogsData> &data() const { return data_; }
    const std::optional<QString> &error() const { return error_; }
    QString current() const { return current_; }
    void select(const QString &key);
    LogRoll *list() const { return list_; }
    QList<Chip *> tabs() const { return tabs_; }

private:
    [[nodiscard]] QCoro::Task<> _load();
    void _redraw();
    void _showClass();

    std::optional<LogsData> data_;
    std::optional<QString> error_;
    QString current_ = QStringLiteral("trainers");

    class LoadPane *pane_;
    QList<StatTile *> headerTiles_;
    SideStrip *strip_;
    QHBoxLayout *tabsLayout_;
    QList<Chip *> tabs_;
    QStackedLayout *listStack_;
    LogRoll *list_;
    QWidget *empty_;
    class IlvIcon *emptyIcon_;
    TextLabel *emptyTitle_;
    TextLabel *emptyDesc_;
};

} // namespace ilv

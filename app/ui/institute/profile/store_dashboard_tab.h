#pragma once
// The store dashboard of the signed-in account: visitors, templates, sales
// and earnings, the average rating, templates by category and the recent
// reviews. Read-only; it loads once each time it is created.

#include "models/profile.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

namespace ilv {

class LoadPane;
class RollView;

// "4.0", "4.25": the shortest text that reads back as `rating`, with at
// least one digit after the point; "—" for 0 or below.
QString ratingText(double rating);

class StoreDashboardTab : public QWidget {
    Q_OBJECT
public:
    // The list's column: at most kColumn wide, at least kSide from either
    // edge.
    static constexpr int kColumn = 720;
    static constexpr int kSide = 16;

    // `bottomPadding`: the empty space below the list's last item.
    explicit StoreDashboardTab(qreal bottomPadding, QWidget *parent = nullptr);

    const std::optional<StoreDashboard> &dashboard() const { return dashboard_; }
    const std::optional<QString> &error() const { return error_; }
    // The reviews' roll once loaded, else null.
    RollView *reviews() const { return reviews_; }

private:
    [[nodiscard]] QCoro::Task<> _load();
    void _redraw();

    qreal bottomPadding_;
    std::optional<StoreDashboard> dashboard_;
    std::optional<QString> error_;
    LoadPane *pane_;
    RollView *reviews_ = nullptr;
};

} // namespace ilv

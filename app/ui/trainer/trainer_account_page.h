#pragma once
// Who is signed in, the profile and store settings (both or neither), the
// appearance settings and signing out.

#include "models/trainer_profile.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace ilv {

class LoadPane;

class TrainerAccountPage : public QWidget {
public:
    // `bottomRoom`: room left under the page for the floating bar.
    explicit TrainerAccountPage(int bottomRoom, QWidget *parent = nullptr);

private:
    void _show();
    // Tab follows the page from top to bottom, whenever the profile came.
    void _orderTabs();

    std::optional<TrainerProfile> profile_;
    std::optional<StoreSettings> settings_;
    bool failed_ = false;
    QScrollArea *scroll_;
    QWidget *appearance_;
    QWidget *signOut_;
    LoadPane *pane_;
};

} // namespace ilv

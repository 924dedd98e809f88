#pragma once
// The trainer's first destination: the store's header (its name follows the
// signed-in user) over the store dashboard.

#include <QWidget>

namespace ilv {

class TextLabel;

class MySpacePage : public QWidget {
public:
    // `bottomRoom`: room left under the dashboard for the floating bar.
    explicit MySpacePage(int bottomRoom, QWidget *parent = nullptr);

private:
    TextLabel *name_;
};

} // namespace ilv

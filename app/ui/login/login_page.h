#pragma once
// The login screen. (placeholder)

#include <QWidget>

namespace ilv {

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
};

} // namespace ilv

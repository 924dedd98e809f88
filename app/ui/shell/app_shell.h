#pragma once
// The institute shell. (placeholder)

#include <QWidget>

namespace ilv {

class AppShell : public QWidget {
    Q_OBJECT
public:
    explicit AppShell(QWidget *parent = nullptr);
};

} // namespace ilv

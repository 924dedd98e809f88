#pragma once
// The trainer shell. (placeholder)

#include <QWidget>

namespace ilv {

class TrainerShell : public QWidget {
    Q_OBJECT
public:
    explicit TrainerShell(QWidget *parent = nullptr);
};

} // namespace ilv

#include "ui/trainer/trainer_shell.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ilv {

TrainerShell::TrainerShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrainerShell"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("TrainerShell")), 0, Qt::AlignCenter);
}

} // namespace ilv

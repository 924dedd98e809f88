#include "ui/shell/app_shell.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ilv {

AppShell::AppShell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppShell"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("AppShell")), 0, Qt::AlignCenter);
}

} // namespace ilv

#include "ui/login/login_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ilv {

LoginPage::LoginPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginPage"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("LoginPage")), 0, Qt::AlignCenter);
}

} // namespace ilv

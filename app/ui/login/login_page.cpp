#include "ui/login/login_page.h"

#include "core/async.h"
#include "core/config.h"
#include "main/app_scope.h"
#include "state/auth_controller.h"
#include "ui/login/form_parts.h"
#include "ui/login/signup_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace ilv {

namespace {

using login::Tappable;

// One demo row: icon, kind, label and identifier.
class TestCard : public Tappable {
public:
    TestCard(const QString &kind, const char *icon, const DemoAccount &account, QWidget *parent = nullptr)
        : Tappable(parent), kind_(kind), icon_(icon), account_(account)
    {
        setText(account.label);
        setAccessibleName(account.label);
        setAccessibleDescription(kind + QStringLiteral(" · ") + account.identifier);
        setMinimumHeight(58);
    }
    const DemoAccount &account() const { return account_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString kind_;
    const char *icon_;
    DemoAccount account_;
};

void TestCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRoundedRect(r, 10, 10);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(rect().adjusted(56, 6, -30, -6), Qt::AlignVCenter | Qt::TextSingleLine,
               kind_.toUpper() + QStringLiteral("  ") + account_.label + QStringLiteral("  ") + account_.identifier);
    if (hasFocus())
        paintFocus(p, r, 10);
}

} // namespace

LoginPage::LoginPage(QWidget *parent) : QWidget(parent), auth_(lookup<AuthController>(this))
{
    setObjectName(QStringLiteral("LoginPage"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(22, 22, 22, 22);
    auto *column = new QWidget;
    column->setMaximumWidth(384);
    centre->addWidget(column);
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("LoginCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    // Header.
    auto *header = new QWidget;
    auto *hl = new QHBoxLayout(header);
    auto *brand = new QLabel(QStringLiteral("ilvaran"));
    auto *host = new QLabel(_host(AppConfig::apiBase()));
    host->setTextFormat(Qt::PlainText);
    hl->addWidget(brand);
    hl->addStretch();
    hl->addWidget(new QLabel(QStringLiteral("SERVER")));
    hl->addWidget(host);
    cardLayout->addWidget(header);

    // Form.
    auto *form = new QWidget;
    auto *fl = new QVBoxLayout(form);
    fl->addWidget(new QLabel(QStringLiteral("Sign in")));
    fl->addWidget(new QLabel(QStringLiteral("Run your institute from one console.")));
    errorSlot_ = new QVBoxLayout;
    fl->addLayout(errorSlot_);

    password_ = login::makeField(QStringLiteral("••••••••"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setAccessibleName(QStringLiteral("Password"));
    identifier_ = login::makeField(QStringLiteral("you@institute.in"), password_);
    identifier_->setAccessibleName(QStringLiteral("Email or username"));
    identifier_->setInputMethodHints(identifier_->inputMethodHints() | Qt::ImhEmailCharactersOnly);
    login::addEyeToggle(password_, 16);
    connect(password_, &QLineEdit::returnPressed, this, &LoginPage::_submit);

    fl->addWidget(new QLabel(QStringLiteral("EMAIL OR USERNAME")));
    fl->addWidget(identifier_);
    fl->addWidget(new QLabel(QStringLiteral("PASSWORD")));
    fl->addWidget(password_);
    auto *signIn = new QPushButton(QStringLiteral("SIGN IN"));
    signIn->setCursor(Qt::PointingHandCursor);
    signIn->setFixedHeight(48);
    connect(signIn, &QPushButton::clicked, this, &LoginPage::_submit);
    fl->addWidget(signIn);
    cardLayout->addWidget(form);

    auto *link = new QPushButton(QStringLiteral("New here? Create an account"));
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    connect(link, &QPushButton::clicked, this, &LoginPage::_openSignup);
    cardLayout->addWidget(link);

    col->addWidget(card);
    demoSlot_ = new QVBoxLayout;
    demoSlot_->setContentsMargins(0, 0, 0, 0);
    col->addLayout(demoSlot_);
    col->addStretch();

    connect(&auth_, &AuthController::changed, this, &LoginPage::_refreshError);
    _refreshError();
    _loadDemo();
}

LoginPage::~LoginPage() = default;

QString LoginPage::_host(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    QString host = url.host();
    if (host.contains(QLatin1Char(':'))) // an IPv6 address keeps its brackets
        host = QLatin1Char('[') + host + QLatin1Char(']');
    if (url.port() != -1)
        host += QLatin1Char(':') + QString::number(url.port());
    return host;
}

LoginPage::Trio LoginPage::_testTrio(const DemoAccounts &demo)
{
    Trio trio;
    const QString oak = QStringLiteral("oakvantry");
    for (const DemoAccount &a : demo.institutions) {
        if (a.identifier.contains(oak) || a.label.toLower().contains(oak)) {
            trio.institute = a;
            break;
        }
    }
    if (!trio.institute && !demo.institutions.isEmpty())
        trio.institute = demo.institutions.first();
    const QString key = trio.institute ? trio.institute->label.toLower() : QString();
    auto pick = [&key](const QList<DemoAccount> &list) -> std::optional<DemoAccount> {
        if (!key.isEmpty())
            for (const DemoAccount &a : list)
                if (a.label.toLower().contains(key))
                    return a;
        if (list.isEmpty())
            return std::nullopt;
        return list.first();
    };
    trio.trainer = pick(demo.trainers);
    trio.student = pick(demo.students);
    return trio;
}

void LoginPage::_loadDemo()
{
    run(this, lookup<AuthService>(this).demoAccounts(), [this](Outcome<DemoAccounts> r) {
        if (!r.ok())
            return; // no demo panel
        demo_ = std::move(r.value());
        _showDemo();
    });
}

void LoginPage::_submit()
{
    run(this, auth_.login(identifier_->text(), password_->text()), [](Outcome<bool>) {});
}

void LoginPage::_fillAndLogin(const QString &identifier, const QString &password)
{
    identifier_->setText(identifier);
    password_->setText(password);
    repaint();
    run(this, auth_.login(identifier, password), [](Outcome<bool>) {});
}

void LoginPage::_refreshError()
{
    const auto &error = auth_.error();
    if (errorBox_) {
        delete errorBox_;
        errorBox_ = nullptr;
    }
    if (!error)
        return;
    auto *label = new QLabel(*error);
    label->setObjectName(QStringLiteral("LoginError"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    errorBox_ = label;
    errorSlot_->addWidget(errorBox_);
}

void LoginPage::_showDemo()
{
    if (!demo_)
        return;
    const Trio trio = _testTrio(*demo_);
    if (!trio.institute && !trio.trainer && !trio.student)
        return;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("TestAccounts"));
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 20, 0, 0);
    pl->setSpacing(8);
    pl->addWidget(new QLabel(QStringLiteral("TEST ACCOUNTS")));
    pl->addWidget(new QLabel(QStringLiteral("One tap signs in. All use the demo password.")));
    const QString password = demo_->password;
    auto addRow = [&](const QString &kind, const char *icon, const std::optional<DemoAccount> &account) {
        if (!account)
            return;
        auto *row = new TestCard(kind, icon, *account);
        connect(row, &QAbstractButton::clicked, this,
                [this, id = account->identifier, password] { _fillAndLogin(id, password); });
        pl->addWidget(row);
    };
    addRow(QStringLiteral("Institute"), "institution", trio.institute);
    addRow(QStringLiteral("Trainer"), "user", trio.trainer);
    addRow(QStringLiteral("Student"), "cap", trio.student);
    demoSlot_->addWidget(panel);
}

void LoginPage::_openSignup()
{
    // FIXME(kit): push on the navigation stack.
    auto *page = new SignupPage;
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

} // namespace ilv

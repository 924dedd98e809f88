/*
 * Builds the sign-in screen and ties it to AuthController. The form and the demo rows both start
 * auth_.login() and drop its outcome; a failure comes back through AuthController::changed, and
 * _refreshError() puts its text in the error slot. The demo panel arrives separately: _loadDemo()
 * takes, awaits or requests the account list, then _showDemo() lets _testTrio() choose up to one
 * account of each kind and adds their rows below the card. The constructor must have built the
 * fields and the demo slot before _loadDemo() runs, since a list that is already there is shown at
 * once.
 */
#include "ui/login/login_page.h"

#include "theme/spacing.h"
#include "ui/widgets/icon_square.h"
#include "ui/widgets/scroll_column.h"

#include "core/async.h"
#include "core/config.h"
#include "state/app_scope.h"
#include "state/auth_controller.h"
#include "ui/login/form_parts.h"
#include "ui/login/signup_page.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/common.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The sign-in mark, and the square of a demo row's icon.
const IconSquareStyle kSignInMark{.fill = ColorRole::accent,
                                  .line = std::nullopt,
                                  .ink = ColorRole::onAccent,
                                  .letter = T::mono(ColorRole::onAccent, TextSize::large, 800)};
const IconSquareStyle kDemoIcon{.line = std::nullopt};

// A plain decoration beside "SERVER": its colour is the brand's ink whatever the server does, so
// it reports no connection state.
class Dot : public QWidget {
public:
    Dot() { setFixedSize(5, 5); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The brand is looked up at each paint and not stored, so a repaint is enough to pick up
        // other colours.
        p.setBrush(BrandContext::brand(this).ink);
        p.drawEllipse(QRectF(rect()));
    }
};

// The card's header: the mark and the name at the left, the server at the
// right, on the sunken colour with a line below.
class PanelHeader : public QWidget {
public:
    explicit PanelHeader(const QString &host, QWidget *parent = nullptr) : QWidget(parent)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(16, 14, 16, 15);
        l->setSpacing(Space::sm);
        l->addWidget(new IconSquare(QStringLiteral("i"), kSignInMark));
        auto *names = new QVBoxLayout;
        names->setSpacing(1);
        TextStyle name = T::title(ColorRole::ink).withSize(TextSize::headline);
        name.letterSpacing = -0.4;
        names->addWidget(new TextLabel(QStringLiteral("ilvaran"), name));
        names->addWidget(new TextLabel(QStringLiteral("QUORVEL"), T::label(ColorRole::muted, TextSize::fine)));
        l->addLayout(names);
        l->addStretch(1);
        auto *server = new QVBoxLayout;
        server->setSpacing(3);
        auto *top = new QHBoxLayout;
        top->setSpacing(5);
        top->addStretch();
        top->addWidget(new Dot, 0, Qt::AlignVCenter);
        top->addWidget(new TextLabel(QStringLiteral("SERVER"), T::label(ColorRole::muted, TextSize::tiny)));
        server->addLayout(top);
        auto *hostText = new TextLabel(host, T::mono(ColorRole::ink, TextSize::meta));
        hostText->setObjectName(QStringLiteral("ServerHost"));
        hostText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // One line of at most 130 pixels may not hold a long host, so the tooltip carries the full
        // text.
        hostText->setMaxLines(1);
        hostText->setMaximumWidth(130);
        hostText->setToolTip(host);
        server->addWidget(hostText, 0, Qt::AlignRight);
        l->addLayout(server);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        // Rounded at the top only, inside the card's border.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, 0);
        QPainterPath path;
        // The shape reaches 14 pixels below the header and is then clipped to it. Its lower
        // corners, with a radius of 13, fall outside the clip and the bottom edge stays square.
        // The 13 is the card's radius of 14 less the one-pixel inset.
        path.addRoundedRect(r.adjusted(0, 0, 0, 14), 13, 13);
        QPainterPath clip;
        clip.addRect(r);
        p.fillPath(path.intersected(clip), b.sunken);
        // Drawn after the fill, which covers the same bottom pixel row and would hide the line.
        p.fillRect(QRectF(0, height() - 1, width(), 1), b.line);
    }
};

// "New here? Create an account →".
class LinkRow : public Tappable {
public:
    explicit LinkRow(QWidget *parent = nullptr) : Tappable(parent)
    {
        // paintEvent() does not draw this text but two pieces of its own in different fonts, so a
        // new wording has to be entered in both places.
        setText(QStringLiteral("New here? Create an account"));
        setFixedHeight(50);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        const QFont lead = T::small(ColorRole::muted).withSize(TextSize::figure).font();
        const QFont strong = T::small(ColorRole::ink).withSize(TextSize::figure).withWeight(800).font();
        const QString first = QStringLiteral("New here? ");
        const QString second = QStringLiteral("Create an account");
        const int wa = QFontMetrics(lead).horizontalAdvance(first);
        const int wb = QFontMetrics(strong).horizontalAdvance(second);
        // Centres the whole group: both texts, a gap of 6 and an arrow of 14. With a width of 340
        // and texts of 60 and 120, x is 70, the bold part starts at 130 and the arrow spans 256 to
        // 270, which leaves 70 on the right.
        int x = (width() - wa - wb - 6 - 14) / 2;
        p.setFont(lead);
        p.setPen(b.muted);
        p.drawText(QRect(x, 0, wa + 1, height()), Qt::AlignVCenter, first);
        x += wa;
        p.setFont(strong);
        p.setPen(b.ink);
        p.drawText(QRect(x, 0, wb + 1, height()), Qt::AlignVCenter, second);
        x += wb + 6;
        paintIcon(p, Icon::arrowRight, QRectF(x, (height() - 14) / 2.0, 14, 14), b.ink);
        paintFocusRing(p, QRectF(rect()).adjusted(4, 4, -4, -4), Radius::box);
    }
};

// One demo row: icon, kind, label and identifier.
class TestCard : public Tappable {
public:
    TestCard(const QString &kind, Icon icon, const DemoAccount &account, QWidget *parent = nullptr) : Tappable(parent)
    {
        // The button's text and description carry the row's content for assistive technology; the
        // visible texts are the child labels below, since paintEvent() draws only the box and the
        // focus ring.
        setText(account.label);
        setAccessibleDescription(kind + QStringLiteral(", ") + account.identifier);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(12, 11, 14, 11);
        l->setSpacing(Space::m);
        l->addWidget(new IconSquare(icon, kDemoIcon), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::hair);
        auto *kindText = new TextLabel(kind.toUpper(), T::label(ColorRole::muted, TextSize::fine));
        kindText->setMaxLines(1);
        texts->addWidget(kindText);
        auto *label = new TextLabel(account.label, T::title(ColorRole::ink).withSize(TextSize::figure));
        // The label may wrap to a second line, which is why the row's height has to be free to
        // follow its width.
        label->setMaxLines(2);
        texts->addWidget(label);
        auto *id = new TextLabel(account.identifier, T::mono(ColorRole::ink2, TextSize::caps));
        id->setMaxLines(1);
        texts->addWidget(id);
        l->addLayout(texts, 1);
        l->addWidget(new IlvIcon(Icon::arrowRight, 16, ColorRole::muted), 0, Qt::AlignVCenter);
        // Lets clicks and hovering on the labels and icons reach the row itself. The loop must
        // come after the layouts are assembled, as widgets in the inner layout become children of
        // the row only when that layout is added.
        for (QWidget *w : findChildren<QWidget *>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        login::growWithText(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const BrandTokens &b = BrandContext::brand(this);
        const QRectF r(rect());
        // Hovering changes only the border colour, so the row does not move or resize under the
        // pointer.
        paintBox(p, r, Radius::panel, b.surface, hovered() ? b.muted : b.line);
        paintFocusRing(p, r, Radius::panel);
    }
};

// The heading of the demo panel: its text and a line to the right edge.
QWidget *panelHeading()
{
    // Created without a parent; the caller takes it over by adding it to a layout.
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins({});
    l->setSpacing(Space::sm);
    l->addWidget(new TextLabel(QStringLiteral("TEST ACCOUNTS"), T::label(ColorRole::muted, TextSize::fine)));
    l->addWidget(new Rule, 1, Qt::AlignVCenter);
    return w;
}

} // namespace

LoginPage::LoginPage(QWidget *parent) : QWidget(parent), auth_(lookup<AuthController>(this))
{
    setObjectName(QStringLiteral("LoginPage"));
    a11y::setContainerRole(this, QAccessible::Pane);
    setAccessibleName(QStringLiteral("Sign in"));

    QVBoxLayout *vcentre = makeScrollColumn(this, 384, {22, 22, 22, 22}).layout;
    // Equal stretches above and below keep the column centred vertically, also when the demo panel
    // joins it later.
    vcentre->addStretch(1);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    vcentre->addLayout(col);
    vcentre->addStretch(1);

    auto *card = new Card;
    // PanelHeader::paintEvent() rounds its own fill to fit inside this radius, so the two values
    // belong together.
    card->setRadius(14);
    card->setObjectName(QStringLiteral("LoginCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins({});
    cardLayout->setSpacing(0);
    cardLayout->addWidget(new PanelHeader(_host(AppConfig::apiBase())));

    // The form.
    auto *form = new QWidget;
    auto *fl = new QVBoxLayout(form);
    fl->setContentsMargins(Space::section, Space::section, Space::section, Space::xl);
    fl->setSpacing(0);
    fl->addWidget(new TextLabel(QStringLiteral("Sign in"), T::display(ColorRole::ink)));
    fl->addSpacing(Space::xs);
    fl->addWidget(new TextLabel(QStringLiteral("Run your institute from one console."), T::body(ColorRole::muted)));
    fl->addSpacing(Space::xl);
    // Sits above the fields and is filled by _refreshError(); with no error it gets an empty text.
    errorSlot_ = new ErrorSlot(16);
    fl->addWidget(errorSlot_);

    // Made before the identifier field, which needs it as the target of its Return key. Return in
    // the password field submits the form.
    password_ = login::makeField(QStringLiteral("••••••••"));
    password_->setLeadIcon(Icon::lock);
    auto *eye = password_->addEyeToggle(16);
    identifier_ = login::makeField(QStringLiteral("you@institute.in"), password_);
    identifier_->setKeyboard(Keyboard::Email);
    identifier_->setLeadIcon(Icon::user);
    connect(password_, &QLineEdit::returnPressed, this, &LoginPage::_submit);

    auto *identifierRow = new Field(QStringLiteral("Email or username"), identifier_);
    fl->addWidget(identifierRow);
    auto *passwordRow = new Field(QStringLiteral("Password"), password_);
    passwordRow->setBottomGap(0);
    fl->addWidget(passwordRow);
    fl->addSpacing(Space::xl);
    auto *signIn = new Button(QStringLiteral("SIGN IN"), Button::Filled);
    signIn->setIcon(Icon::arrowRight, 16);
    signIn->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    signIn->setFixedHeight(48);
    connect(signIn, &QAbstractButton::clicked, this, &LoginPage::_submit);
    fl->addWidget(signIn);
    cardLayout->addWidget(form);

    cardLayout->addWidget(new Rule);
    auto *link = new LinkRow;
    connect(link, &QAbstractButton::clicked, this, &LoginPage::_openSignup);
    cardLayout->addWidget(link);

    col->addWidget(card);
    // An empty layout that reserves the place under the card, so the panel can be added whenever
    // the accounts arrive.
    demoSlot_ = new QVBoxLayout;
    demoSlot_->setContentsMargins({});
    col->addLayout(demoSlot_);

    // The password field was created first, so the order is spelled out here. It is set after the
    // card has joined the page, because setTabOrder() needs both widgets in the same window.
    setTabOrder(identifier_, password_);
    setTabOrder(password_, eye);
    setTabOrder(eye, signIn);
    setTabOrder(signIn, link);

    // A fresh screen (the first, or after a failed attempt) starts in its
    // first field.
    setFocusProxy(identifier_);
    // The signal covers later changes; the direct call shows an error the controller already held
    // when this screen was built.
    connect(&auth_, &AuthController::changed, this, &LoginPage::_refreshError);
    _refreshError();
    _loadDemo();
}

LoginPage::~LoginPage() = default;

// Reduces the server address to its host and any explicit port for the header: a host "example"
// with port 8080 reads "example:8080". An address that does not parse strictly, or has no host, is
// shown whole.
QString LoginPage::_host(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return address;
    QString host = url.host();
    if (host.contains(QLatin1Char(':'))) // an IPv6 address keeps its brackets
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // port() gives -1 when the address names no port, and then nothing is appended.
    if (url.port() != -1)
        host += QLatin1Char(':') + QString::number(url.port());
    return host;
}

// Picks one account of each kind, if possible from the same institute. The institute is chosen
// first because its label is the key for the other two; a kind whose list is empty stays unset.
LoginPage::Trio LoginPage::_testTrio(const DemoAccounts &demo)
{
    Trio trio;
    const QString oak = QStringLiteral("oakvantry");
    for (const DemoAccount &a : demo.institutions) {
        // The identifier is compared as it stands, the label in lower case. The first match wins.
        if (a.identifier.contains(oak) || a.label.toLower().contains(oak)) {
            trio.institute = a;
            break;
        }
    }
    // Without a match the first institute in the list serves.
    if (!trio.institute && !demo.institutions.isEmpty())
        trio.institute = demo.institutions.first();
    const QString key = trio.institute ? trio.institute->label.toLower() : QString();
    // For an institute labelled "North Campus" the key is "north campus", so a trainer labelled
    // "Trainer at North Campus" is taken ahead of earlier entries. If no label contains the key,
    // the first entry is used.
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

// Follows one of three paths: wait for a request still under way, take a result already held, or
// ask the service. Each leads to at most one _showDemo() call, which matters because that method
// adds a panel and does not replace one.
void LoginPage::_loadDemo()
{
    // The first screen after the sign-in check finds the list already asked for.
    const auto take = [this] {
        // Two levels are checked. An empty outer value means no result is held, so the caller goes
        // on to ask the service. A set outer value with an empty inner one is a result without
        // accounts: no panel is shown, and none is requested again.
        auto start = auth_.takeStartDemo();
        if (start && *start) {
            demo_ = std::move(**start);
            _showDemo();
        }
        return start.has_value();
    };
    if (auth_.startDemoPending()) {
        // A single-shot connection, so a repeated signal cannot add a second panel.
        connect(&auth_, &AuthController::startDemoLoaded, this, take, Qt::SingleShotConnection);
        return;
    }
    if (take())
        return;
    within(this).run(lookup<AuthService>(this).demoAccounts(), [this](Outcome<DemoAccounts> r) {
        if (!r.ok())
            return; // no demo panel
        demo_ = std::move(r.value());
        _showDemo();
    });
}

void LoginPage::_submit()
{
    // Both texts are passed as typed, even when empty. The outcome is dropped because errors are
    // shown through the controller's changed signal.
    within(this).run(auth_.login(identifier_->text(), password_->text()), [](Outcome<bool>) {});
}

void LoginPage::_fillAndLogin(const QString &identifier, const QString &password)
{
    identifier_->setText(identifier);
    password_->setText(password);
    // Paints at once instead of waiting for the event loop, so the filled fields are on screen
    // before the sign-in starts.
    repaint();
    within(this).run(auth_.login(identifier, password), [](Outcome<bool>) {});
}

void LoginPage::_refreshError() { errorSlot_->setError(auth_.error().value_or(QString())); }

void LoginPage::_showDemo()
{
    if (!demo_)
        return;
    // Decided before any widget is made, so a list without accounts does not leave a heading with
    // nothing under it.
    const Trio trio = _testTrio(*demo_);
    if (!trio.institute && !trio.trainer && !trio.student)
        return;
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("TestAccounts"));
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, Space::xl, 0, 0);
    pl->setSpacing(0);
    pl->addWidget(panelHeading());
    pl->addSpacing(Space::xs);
    pl->addWidget(new TextLabel(QStringLiteral("One tap signs in. All use the demo password."),
                                T::small(ColorRole::muted).withSize(TextSize::label)));
    pl->addSpacing(Space::sm);
    // Each row's click handler keeps its own copy of this and of the identifier, so the handlers
    // do not depend on this method's locals or on demo_ later.
    const QString password = demo_->password;
    bool first = true;
    auto addRow = [&](const QString &kind, Icon icon, const std::optional<DemoAccount> &account) {
        if (!account)
            return;
        // The gap goes before each row except the first one added. A missing account adds neither
        // row nor gap: without an institute, the trainer's row comes first and starts right below
        // the text.
        if (!first)
            pl->addSpacing(Space::s);
        first = false;
        auto *row = new TestCard(kind, icon, *account);
        connect(row, &QAbstractButton::clicked, this,
                [this, id = account->identifier, password] { _fillAndLogin(id, password); });
        pl->addWidget(row);
    };
    addRow(QStringLiteral("Institute"), Icon::institution, trio.institute);
    addRow(QStringLiteral("Trainer"), Icon::user, trio.trainer);
    addRow(QStringLiteral("Student"), Icon::cap, trio.student);
    demoSlot_->addWidget(panel);
}

void LoginPage::_openSignup() { nav::show(this, new SignupPage); }

} // namespace ilv

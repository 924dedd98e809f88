/*
 * Builds the sign-up form and keeps the role and trainer type, the username check and the running
 * registration in step. Username edits reach _onUsernameChanged, which schedules a check; _checked
 * stores the answer in status_, message_ and suggestions_, and _refreshUsername shows them.
 * _setRole leads into _setType, and both that and _refreshUsername end in _refresh, which sets the
 * error slot and the create button's state. Handlers therefore change the state first and refresh
 * afterwards. Leaving goes through back(), which cancels the check before the page is popped.
 */
#include "ui/login/signup_page.h"

#include "theme/spacing.h"
#include "ui/widgets/icon_square.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/layout_clear.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/scroll_column.h"

#include "core/async.h"
#include "core/config.h"
#include "state/app_scope.h"
#include "services/auth_service.h"
#include "state/auth_controller.h"
#include "ui/login/form_parts.h"
#include "ui/widgets/common.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv {

namespace login {

// A choice of role: title over description.
class RoleCard : public Tappable {
public:
    // The two labels show the words; paintEvent does not draw the button's own text, which is set
    // so that the button still carries its title.
    RoleCard(const QString &title, const QString &description, QWidget *parent = nullptr) : Tappable(parent)
    {
        setText(title);
        setAccessibleDescription(description);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(Space::margins(Space::m));
        l->setSpacing(Space::hair);
        title_ = new TextLabel(title, T::title(ColorRole::ink).withSize(TextSize::body));
        description_ = new TextLabel(description, T::small(ColorRole::muted));
        l->addWidget(title_);
        l->addWidget(description_);
        // Presses on the labels must reach the card, or only its margins would be clickable. The
        // loop has to follow the addWidget calls, since findChildren sees only children that
        // already exist.
        for (QWidget *w : findChildren<QWidget *>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        growWithText(this);
    }
    // Changes the look and the accessible state but emits nothing and knows nothing of the other
    // card; _setRole keeps the pair exclusive by setting both.
    void setSelected(bool on)
    {
        selected_ = on;
        a11y::setChecked(this, on);
        title_->setTextStyle(T::title(on ? ColorRole::onAccent : ColorRole::ink).withSize(TextSize::body));
        description_->setTextStyle(T::small(on ? ColorRole::onAccent : ColorRole::muted).withOpacity(on ? 0.8 : 1.0));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &t = BrandContext::brand(this);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(selected_ ? t.accent : t.line, 1));
        p.setBrush(selected_ ? t.accent : t.surface);
        p.drawRoundedRect(r, Radius::panel, Radius::panel);
        paintFocusRing(p, r, Radius::panel);
    }

private:
    TextLabel *title_;
    TextLabel *description_;
    // Written only by setSelected. A click alone does not change it: the click handler calls
    // _setRole, which then updates both cards.
    bool selected_ = false;
};

// A choice of trainer type.
const ChipStyle kTypePill{.radius = 8.5,
                          .padX = 4,
                          .padY = 10,
                          .fontLine = true,
                          .wholeMetrics = true,
                          .text = T::title(ColorRole::ink2).withSize(TextSize::pill),
                          .minWidth = 20};

// A suggested username.
const ChipStyle kUsernameChip{.idle = {ColorRole::sunken, ColorRole::line, ColorRole::ink},
                              .radius = 6.5,
                              .padX = 9,
                              .padY = 5,
                              .fontLine = true,
                              .wholeMetrics = true,
                              .text = T::mono(ColorRole::ink, TextSize::chipMono)};

// "Log in": small text in ink at weight 800.
class TextLink : public Tappable {
public:
    explicit TextLink(const QString &text, QWidget *parent = nullptr) : Tappable(parent)
    {
        setText(text);
        // Stored on the widget so that sizeHint and paintEvent use the same font.
        setFont(T::small(ColorRole::ink).withWeight(800).font());
    }
    // Adds 8 px to the text's width and height; as the text is drawn centred, that leaves about 4
    // px on each side.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 8, fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(BrandContext::brand(this).ink);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(p, QRectF(rect()), Radius::mark);
    }
};

// The username: header with its status mark, the field, the message and
// the suggestions.
class UsernameField : public QWidget {
public:
    // Wraps a field made by the page, which needs it earlier for the Return chain. The layout
    // takes it in as a child here, while the page keeps its own pointer to it.
    explicit UsernameField(Input *field, QWidget *parent = nullptr) : QWidget(parent), field_(field)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins({});
        l->setSpacing(0);
        auto *head = new QHBoxLayout;
        head->setSpacing(Space::s);
        head->addWidget(new Caption(QStringLiteral("Username")), 0, Qt::AlignVCenter);
        head->addWidget(new TextLabel(QStringLiteral("OPTIONAL"), T::label(ColorRole::muted, TextSize::fine)), 0,
                        Qt::AlignVCenter);
        head->addStretch();
        mark_ = new TextLabel(QString(), T::small(ColorRole::muted));
        mark_->setMaxLines(1);
        mark_->setObjectName(QStringLiteral("UsernameMark"));
        markStatus(mark_);
        // The mark's line is kept while it is empty, so the field below
        // stays where it is when a mark appears.
        mark_->setMinimumHeight(qCeil(mark_->lineHeight()));
        head->addWidget(mark_, 0, Qt::AlignVCenter);
        l->addLayout(head);
        l->addSpacing(7);
        l->addWidget(field_);
        message_ = new TextLabel(QString(), T::small(ColorRole::ink2));
        message_->setObjectName(QStringLiteral("UsernameMessage"));
        message_->setContentsMargins(0, Space::xs, 0, 0);
        // Why the name cannot be had: an alert, and the field's description.
        markAlert(message_);
        l->addWidget(message_);
        suggestionsBox_ = new QWidget;
        suggestionsBox_->setContentsMargins(0, Space::s, 0, 0);
        flow_ = new FlowLayout(suggestionsBox_, 6, FlowLayout::Centred);
        l->addWidget(suggestionsBox_);
    }

    // Brings the whole block in line with the given state and may be called repeatedly with the
    // same values. The callback is copied into each chip's click handler, so whatever it captures
    // must outlive the chips; the page passes a lambda holding itself, and this widget is its
    // child.
    template <typename Take>
    void present(SignupPage::Status status, const QString &message, const QStringList &suggestions, Take take)
    {
        using S = SignupPage::Status;
        QString mark;
        TextStyle style = T::small(ColorRole::muted);
        switch (status) {
        case S::Idle: break;
        case S::Checking: mark = QStringLiteral("checking…"); break;
        case S::Available:
            mark = QStringLiteral("✓ available");
            style = T::small(ColorRole::ink).withWeight(700);
            break;
        case S::Taken:
        case S::Invalid:
            mark = QStringLiteral("✕ taken");
            style = style.withStrike();
            break;
        }
        // A live status named by its text: told once per change, not once
        // per keystroke.
        if (mark_->text() != mark)
            mark_->setText(mark);
        mark_->setTextStyle(style);
        // Only these two states flag the field and show the message. During a check the page may
        // still hold the previous message, and this keeps it hidden.
        const bool bad = status == S::Taken || status == S::Invalid;
        field_->setFlagged(bad);
        setFieldError(field_, bad ? message : QString());
        message_->setText(message);
        message_->setVisible(bad && !message.isEmpty());
        // Comes after the text and the visibility are both set, so it sees the label in its final
        // state.
        alertChanged(message_);

        // The chips are rebuilt only when the list differs from the one last shown. While a new
        // check runs the page keeps the old suggestions, so the same chips stay in place, with any
        // focus they have, instead of being recreated on each call.
        if (suggestions != shown_) {
            shown_ = suggestions;
            // A chip may be the sender of the change: let it finish first.
            clearLayoutLater(flow_);
            if (!suggestions.isEmpty()) {
                auto *tryLabel = new TextLabel(QStringLiteral("Try:"), T::small(ColorRole::muted));
                tryLabel->setWrapping(false);
                flow_->addWidget(tryLabel);
                // Every chip goes behind the one before it. With two suggestions Tab runs from the
                // field to the first chip, the second chip and then whatever followed the field.
                QWidget *previous = field_;
                for (const QString &s : suggestions) {
                    auto *chip = new Chip(s, kUsernameChip);
                    chip->setAccessibleDescription(QStringLiteral("Suggested username"));
                    chip->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
                    // The text is captured by value, because the list it comes from may be
                    // replaced before the click.
                    QObject::connect(chip, &QAbstractButton::clicked, this, [take, s] { take(s); });
                    flow_->addWidget(chip);
                    QWidget::setTabOrder(previous, chip); // Tab reaches the chips after the field
                    previous = chip;
                }
            }
        }
        // Hiding the box also removes its top margin, so no gap is left without suggestions.
        suggestionsBox_->setVisible(!suggestions.isEmpty());
    }

private:
    Input *field_;
    TextLabel *mark_;
    TextLabel *message_;
    QWidget *suggestionsBox_;
    FlowLayout *flow_;
    // The list the present chips were built from, compared in present to decide on a rebuild.
    QStringList shown_;
};

} // namespace login

namespace {

Caption *caption(const QString &text) { return new Caption(text); }

// The product's initial on an accent square.
const IconSquareStyle kInitialMark{.size = 44,
                                   .radius = Radius::panel,
                                   .fill = ColorRole::accent,
                                   .line = std::nullopt,
                                   .ink = ColorRole::onAccent,
                                   .letter = T::mono(ColorRole::onAccent, TextSize::logo, 800)};

// A caption 7 px above its field; the column's spacing comes below.
Field *labelled(const QString &label, Input *field)
{
    auto *row = new Field(label, field);
    row->setBottomGap(0);
    return row;
}

} // namespace

// Creates every widget first, then sets the tab order, connects the signals and finally applies
// the starting role and username state. That order matters: the closing calls reach the cards,
// pills, institution row, error slot and create button, all of which must exist by then.
SignupPage::SignupPage(QWidget *parent)
    : Page(QString(), parent), auth_(lookup<AuthController>(this)), check_(this, kCheckDelayMs)
{
    setObjectName(QStringLiteral("SignupPage"));
    setAccessibleName(QStringLiteral("Create your account"));

    QVBoxLayout *col = makeScrollColumn(body(), 360, {24, 24, 24, 24}).layout;
    col->setSpacing(Space::ml);

    auto *head = new QVBoxLayout;
    head->setSpacing(0);
    head->addWidget(new IconSquare(QStringLiteral("i"), kInitialMark), 0, Qt::AlignLeft);
    head->addSpacing(18);
    head->addWidget(new TextLabel(QStringLiteral("Create your account"), T::display(ColorRole::ink)));
    head->addSpacing(Space::xs);
    head->addWidget(new TextLabel(QStringLiteral("Set up your institute on ilvaran."), T::body(ColorRole::muted)));
    head->addSpacing(Space::xs);
    col->addLayout(head);
    errorSlot_ = new ErrorSlot;
    col->addWidget(errorSlot_);

    // Fields first, so Return can move along them.
    password_ = login::makeField(QStringLiteral("At least 6 characters"));
    password_->setAccessibleDescription(password_->hint()); // what it needs, not its name
    // Kept so the tab order below can place the toggle between the password and the create button.
    auto *eye = password_->addEyeToggle(17);
    email_ = login::makeField(QStringLiteral("you@example.com"), password_);
    email_->setKeyboard(Keyboard::Email);
    username_ = login::makeField(QStringLiteral("pick a handle"), email_);
    username_->setAccessibleName(QStringLiteral("Username"));
    fullName_ = login::makeField(QStringLiteral("Your name"), username_);
    store_ = login::makeField(QStringLiteral("Your public storefront"), fullName_);
    // Has no hint yet; _setType supplies one that fits the type when the constructor calls
    // _setRole at its end.
    institution_ = login::makeField(QString(), store_);
    // Each field's hint is its description (the institution's follows the
    // type, the store's is the line below it).
    for (Input *field : {email_, username_, fullName_})
        field->setAccessibleDescription(field->hint());
    connect(password_, &QLineEdit::returnPressed, this, &SignupPage::_submit);

    // Role.
    auto *rolePart = new QVBoxLayout;
    rolePart->setSpacing(Space::s);
    rolePart->addWidget(caption(QStringLiteral("I'M JOINING AS A")));
    // A single choice, named by its caption.
    auto *roleGroup = new RoleBox(QAccessible::Grouping);
    roleGroup->setAccessibleName(QStringLiteral("I'M JOINING AS A"));
    auto *roles = new QHBoxLayout(roleGroup);
    roles->setContentsMargins({});
    roles->setSpacing(Space::s);
    trainerCard_ = new login::RoleCard(QStringLiteral("Trainer"), QStringLiteral("Run an institute"));
    studentCard_ = new login::RoleCard(QStringLiteral("Student"), QStringLiteral("Learn & buy banks"));
    connect(trainerCard_, &QAbstractButton::clicked, this, [this] { _setRole(QStringLiteral("trainer")); });
    connect(studentCard_, &QAbstractButton::clicked, this, [this] { _setRole(QStringLiteral("student")); });
    roles->addWidget(trainerCard_, 1);
    roles->addWidget(studentCard_, 1);
    rolePart->addWidget(roleGroup);
    col->addLayout(rolePart);

    // Trainer type and the names that go with it.
    trainerPart_ = new QWidget;
    auto *tl = new QVBoxLayout(trainerPart_);
    tl->setContentsMargins({});
    tl->setSpacing(Space::ml);
    auto *typePart = new QVBoxLayout;
    typePart->setSpacing(Space::s);
    typePart->addWidget(caption(QStringLiteral("YOU ARE AN")));
    auto *typeGroup = new RoleBox(QAccessible::Grouping);
    typeGroup->setAccessibleName(QStringLiteral("YOU ARE AN"));
    auto *pills = new QHBoxLayout(typeGroup);
    pills->setContentsMargins({});
    pills->setSpacing(Space::s);
    // Each pair holds the label shown and the value stored in type_. The values must match the
    // strings _setType compares with, or the institution row would not appear for its types.
    const std::pair<const char *, const char *> types[] = {
        {"Individual", "individual"}, {"Institution", "institution"}, {"Coaching", "coaching"}};
    for (const auto &[label, value] : types) {
        auto *pill = new Chip(QString::fromLatin1(label), login::kTypePill, Chip::Choice::single);
        pill->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        // _setType reads this property back to find the pill to select.
        pill->setProperty("type", QString::fromLatin1(value));
        // The value is copied into a QString of the lambda's own, since the loop's bindings end
        // with each pass.
        connect(pill, &QAbstractButton::clicked, this, [this, v = QString::fromLatin1(value)] { _setType(v); });
        pills->addWidget(pill, 1);
        pills_.append(pill);
    }
    typePart->addWidget(typeGroup);
    tl->addLayout(typePart);
    Field *institutionRow = labelled(QStringLiteral("Institution name"), institution_);
    // The caption is kept because _setType rewords it; the whole row is kept so that caption and
    // field hide together.
    institutionLabel_ = institutionRow->caption();
    institutionPart_ = institutionRow;
    tl->addWidget(institutionPart_);
    auto *storePart = new QVBoxLayout;
    storePart->setSpacing(7);
    storePart->addWidget(labelled(QStringLiteral("Store name"), store_));
    const QString storeHint = QStringLiteral("Students browse your templates at a public store link.");
    storePart->addWidget(new TextLabel(storeHint, T::small(ColorRole::muted)));
    store_->setAccessibleDescription(storeHint);
    tl->addLayout(storePart);
    col->addWidget(trainerPart_);

    col->addWidget(labelled(QStringLiteral("Full name"), fullName_));
    usernameField_ = new login::UsernameField(username_);
    col->addWidget(usernameField_);
    col->addWidget(labelled(QStringLiteral("Email"), email_));
    col->addWidget(labelled(QStringLiteral("Password"), password_));

    col->addSpacing(Space::xxs);
    create_ = new Button(QStringLiteral("CREATE ACCOUNT"), Button::Filled);
    create_->setFixedHeight(46);
    connect(create_, &QAbstractButton::clicked, this, &SignupPage::_submit);
    col->addWidget(create_);

    auto *back = new QHBoxLayout;
    back->setSpacing(Space::hair);
    back->addStretch();
    back->addWidget(new TextLabel(QStringLiteral("Already have an account?"), T::small(ColorRole::muted)));
    auto *logIn = new login::TextLink(QStringLiteral("Log in"));
    connect(logIn, &QAbstractButton::clicked, this, &SignupPage::back);
    back->addWidget(logIn);
    back->addStretch();
    col->addLayout(back);

    col->addWidget(new Rule);
    auto *api = new QHBoxLayout;
    api->setSpacing(Space::sm);
    api->addWidget(new TextLabel(QStringLiteral("API"), T::label(ColorRole::muted, TextSize::caption)));
    auto *base = new TextLabel(AppConfig::apiBase(), T::mono(ColorRole::ink2, TextSize::label));
    base->setObjectName(QStringLiteral("ApiBase"));
    base->setMaxLines(1);
    // The label is held to one line, so the tooltip gives the full address when it is cut.
    base->setToolTip(AppConfig::apiBase());
    api->addWidget(base, 1);
    col->addLayout(api);
    // Centred when the window is taller than the page.
    col->insertStretch(0, 1);
    col->addStretch(1);

    // Tab follows the page from top to bottom.
    QList<QWidget *> order{trainerCard_, studentCard_};
    for (Chip *pill : pills_)
        order.append(pill);
    order << institution_ << store_ << fullName_ << username_ << email_ << password_ << eye << create_ << logIn;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Focus given to the page lands on its first control.
    setFocusProxy(trainerCard_);

    connect(username_, &QLineEdit::textChanged, this, &SignupPage::_onUsernameChanged);
    connect(username_, &QLineEdit::cursorPositionChanged, this, &SignupPage::_onUsernameChanged);
    // The busy state and the error belong to the controller, so its signal alone is enough to
    // update the button and the error slot.
    connect(&auth_, &AuthController::changed, this, &SignupPage::_refresh);
    // Passing the current role applies the default: it shows or hides the trainer part, selects
    // the card and goes on to the type.
    _setRole(role_);
    _refreshUsername();
}

// The callbacks given to check_ capture this page, so they are cancelled before its members go.
SignupPage::~SignupPage() { check_.cancel(); }

// The username is optional, so an empty or blank one never blocks. Idle does not block either:
// when a check fails, _checked falls back to Idle and the user can still sign up. Only a running
// check or a refused name makes the button unavailable.
bool SignupPage::_usernameBlocks() const
{
    if (username_->text().trimmed().isEmpty())
        return false;
    return status_ == Status::Checking || status_ == Status::Taken || status_ == Status::Invalid;
}

// Works on the trimmed text, so three spaces count as empty and clear everything. For other text
// only the status changes at once: message_ and suggestions_ keep their old values until the
// answer comes, and present hides the message meanwhile.
void SignupPage::_onUsernameChanged()
{
    const QString u = username_->text().trimmed();
    if (u.isEmpty()) {
        check_.cancel();
        status_ = Status::Idle;
        message_.clear();
        suggestions_.clear();
    } else {
        status_ = Status::Checking;
        // Supersedes whatever check is waiting or on its way: only the
        // latest one speaks, so an older one that fails cannot set the
        // status back to idle while a newer one runs.
        check_.schedule([this, u] { return lookup<AuthService>(this).checkUsername(u, fullName_->text()); },
                        [this, u](Outcome<UsernameCheck> r) { _checked(u, std::move(r)); });
    }
    _refreshUsername();
}

void SignupPage::_checked(const QString &u, Outcome<UsernameCheck> r)
{
    // A failure counts as no answer, not as a refusal: Idle removes the mark and the flag and
    // leaves the button available.
    if (!r.ok()) {
        status_ = Status::Idle;
        _refreshUsername();
        return;
    }
    if (username_->text().trimmed() != u)
        return; // an answer for a username no longer in the field
    const UsernameCheck &c = r.value();
    // Taken over whatever the verdict, so an answer without suggestions also removes the chips of
    // an earlier one.
    suggestions_ = c.suggestions;
    // Tested before availability, so an invalid name is reported as such whatever the answer says
    // about its being free. The service's own message wins, with a fixed one when it is empty.
    if (c.invalid) {
        status_ = Status::Invalid;
        message_ = c.message.isEmpty() ? QStringLiteral("Invalid username.") : c.message;
    } else if (c.available == true) {
        status_ = Status::Available;
        message_.clear();
    } else {
        // Reached by any answer that is neither invalid nor explicitly available.
        status_ = Status::Taken;
        message_ = QStringLiteral("That username is already taken.");
    }
    _refreshUsername();
}

void SignupPage::_takeSuggestion(const QString &s)
{
    // The chips go with the suggestions: the focus goes back to the field
    // first, so it is not handed on to whatever follows them.
    username_->setFocus(Qt::OtherFocusReason);
    // setText calls _onUsernameChanged before it returns, which sets the status to Checking and
    // schedules a check. The assignments below must therefore follow it, or they would be
    // overwritten. That check stays scheduled, and its answer replaces the status set here.
    username_->setText(s);
    status_ = Status::Available;
    message_.clear();
    suggestions_.clear();
    _refreshUsername();
}

void SignupPage::_submit()
{
    // The password field's Return can arrive while an attempt runs; one
    // request at a time.
    if (auth_.busy())
        return;
    // Takes the text of the fields just as typed; only the trainer type depends on the role, and
    // for a student it keeps its default.
    Registration r;
    r.name = fullName_->text();
    r.email = email_->text();
    r.password = password_->text();
    r.role = role_;
    r.username = username_->text();
    r.institutionName = institution_->text();
    r.storeName = store_->text();
    if (role_ == QLatin1String("trainer"))
        r.trainerType = type_;
    // Whether the button the user acted on shows now, to know whether the
    // message's coming takes it out of view.
    const bool shown = isInView(create_);
    // Success needs both a completed call and a true value; anything else keeps the page and what
    // was typed. The view state was read before the call because the error message can move the
    // button.
    within(this).run(auth_.registerUser(std::move(r)), [this, shown](Outcome<bool> done) {
        if (done.ok() && done.value()) {
            // The page is popped here, so the handler returns at once and touches none of its
            // widgets again.
            back();
            return;
        }
        // The message at the top is brought into view on this turn; where
        // that takes the focused CREATE ACCOUNT out of view, the focus goes
        // to the message.
        _refresh();
        // The zero delay lets the event loop lay out and scroll to the message before the button's
        // position is tested. Focus moves only if the button was in view, still has focus and is
        // now out of view; after Return in the password field it stays there. With the page as
        // context, the call is dropped if the page is gone.
        QTimer::singleShot(0, this, [this, shown] {
            if (shown && create_->hasFocus() && !isInView(create_))
                errorSlot_->focusError();
        });
    });
}

// Any value other than "trainer" is treated as student. Hiding the trainer part leaves type_ and
// the typed names alone, so switching to Student and back restores them.
void SignupPage::_setRole(const QString &role)
{
    role_ = role;
    const bool trainer = role_ == QLatin1String("trainer");
    trainerCard_->setSelected(trainer);
    studentCard_->setSelected(!trainer);
    trainerPart_->setVisible(trainer);
    // Passes the member itself, so the type stays the same; the call is made for its update of the
    // institution row and its closing _refresh.
    _setType(type_);
}

// Selects the pill whose stored value matches and fits the institution row to it. "individual"
// hides the row, "institution" shows it, and "coaching" shows it with the coaching wording. The
// wording is also set while the row is hidden.
void SignupPage::_setType(const QString &type)
{
    type_ = type;
    for (Chip *pill : pills_)
        pill->setSelected(pill->property("type").toString() == type_);
    const bool coaching = type_ == QLatin1String("coaching");
    institutionPart_->setVisible(coaching || type_ == QLatin1String("institution"));
    institutionLabel_->setText(coaching ? QStringLiteral("Coaching centre name") : QStringLiteral("Institution name"));
    institution_->setHint(coaching ? QStringLiteral("Sunrise Coaching Centre")
                                   : QStringLiteral("Oakvantry High School"));
    institution_->setAccessibleName(coaching ? QStringLiteral("Coaching centre name")
                                             : QStringLiteral("Institution name"));
    // Follows setHint because it copies the new hint, and writes only on a difference, as this
    // method also runs on every role change.
    if (institution_->accessibleDescription() != institution_->hint())
        institution_->setAccessibleDescription(institution_->hint());
    _refresh();
}

// Only reads state, so it can run at any time once the widgets exist. No error becomes an empty
// string. Availability follows the username and busy follows the controller, so the two are set
// separately.
void SignupPage::_refresh()
{
    errorSlot_->setError(auth_.error().value_or(QString()));
    create_->setAvailable(!_usernameBlocks());
    create_->setBusy(auth_.busy());
}

void SignupPage::_refreshUsername()
{
    usernameField_->present(status_, message_, suggestions_, [this](const QString &s) { _takeSuggestion(s); });
    // Needed after each status change, because status_ decides whether the create button is
    // available.
    _refresh();
}

} // namespace ilv

namespace ilv {

// Used by the log-in link and after a successful registration. The check is cancelled first so
// that no answer arrives for a page being left, and the pop comes last because the page may not
// outlive it. The destructor cancels too, for a page that is destroyed without passing through
// here.
void SignupPage::back()
{
    check_.cancel();
    nav::pop(this);
}

} // namespace ilv

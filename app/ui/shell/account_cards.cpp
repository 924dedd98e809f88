#include "ui/shell/account_cards.h"

#include "core/async.h"
#include "main/app_scope.h"
#include "state/auth_controller.h"
#include "state/settings_controller.h"
#include "ui/shell/kit_bridge.h"
#include "ui/shell/shell_widgets.h"
#include "ui/shell/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

using namespace shell;

namespace {

void paintCard(QWidget *w, qreal radius = 10)
{
    const Brand b = brand(w);
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.line, 1));
    p.setBrush(b.surface);
    p.drawRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

// A quiet tag: the text upper-cased on the sunken colour.
class TagChip : public QWidget {
public:
    explicit TagChip(QWidget *parent) : QWidget(parent) {}
    void setText(const QString &t)
    {
        text_ = t.toUpper();
        setAccessibleName(text_);
        const QFontMetricsF fm(textStyle(Style::Label, 9).font);
        setFixedSize(qCeil(fm.horizontalAdvance(text_)) + 14 + 2, qCeil(fm.height()) + 6 + 2);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(b.line, 1));
        p.setBrush(b.sunken);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setFont(textStyle(Style::Label, 9).font);
        p.setPen(b.muted);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

SignedInCard::SignedInCard(const std::optional<SessionUser> &user, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SignedInCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(14, 14, 14, 14);
    l->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(11);
    avatar_ = new Avatar(38, this);
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new TextLabel(QString(), textStyle(Style::Title), &Brand::ink);
    email_ = new TextLabel(QString(), textStyle(Style::Mono, 10.5), &Brand::ink2);
    texts->addWidget(name_);
    texts->addWidget(email_);
    row->addLayout(texts, 1);
    l->addLayout(row);
    l->addSpacing(12);
    auto *rule = new Box(&Brand::rule, &Brand::rule, 0);
    rule->setFixedHeight(1);
    l->addWidget(rule);
    l->addSpacing(10);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(6);
    role_ = new TagChip(this);
    type_ = new TagChip(this);
    tags->addWidget(role_);
    tags->addWidget(type_);
    tags->addStretch();
    l->addLayout(tags);
    setUser(user);
}

void SignedInCard::setUser(const std::optional<SessionUser> &user)
{
    const QString dash = QStringLiteral("—");
    if (!user) {
        avatar_->setText(QStringLiteral("?"));
        name_->setText(dash);
        email_->setText(QString());
        role_->setText(dash);
        type_->setText(dash);
        return;
    }
    avatar_->setText(initialsOf(user->displayName()));
    name_->setText(user->displayName());
    email_->setText(user->email);
    role_->setText(user->role);
    type_->setText(user->trainerType);
}

void SignedInCard::paintEvent(QPaintEvent *) { paintCard(this); }

// One theme choice of the segmented row.
class Segment : public Tappable {
public:
    Segment(const QString &label, ThemeMode mode, QWidget *parent) : Tappable(parent), mode_(mode)
    {
        setName(label.toUpper());
        setCheckable(false);
        const QFontMetricsF fm(textStyle(Style::Label, 10).font);
        setFixedHeight(qCeil(fm.height()) + 22 + 2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    ThemeMode mode() const { return mode_; }
    void setCurrent(bool on)
    {
        current_ = on;
        update();
    }
    bool current() const { return current_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(current_ ? b.accent : b.line, 1));
        p.setBrush(current_ ? b.accent : b.sunken);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, 8, 8);
        p.setFont(textStyle(Style::Label, 10).font);
        p.setPen(current_ ? b.onAccent : b.ink2);
        p.drawText(rect(), Qt::AlignCenter, text());
        paintFocus(p, rect(), 8);
    }

private:
    ThemeMode mode_;
    bool current_ = false;
};

// An on/off switch: on, an on-accent thumb on the accent track.
class GridSwitch : public Tappable {
public:
    explicit GridSwitch(const QString &name, QWidget *parent) : Tappable(parent)
    {
        setCheckable(true);
        setAccessibleName(name);
        setFixedSize(44, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Brand b = brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool on = isChecked();
        p.setPen(QPen(on ? b.accent : b.line, 1));
        p.setBrush(on ? b.accent : b.sunken);
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        const qreal d = track.height() - 6;
        const QRectF thumb(on ? track.right() - 3 - d : track.left() + 3, track.top() + 3, d, d);
        p.setPen(Qt::NoPen);
        p.setBrush(on ? b.onAccent : b.muted);
        p.drawEllipse(thumb);
        paintFocus(p, rect(), height() / 2.0);
    }
};

AppearanceCard::AppearanceCard(QWidget *parent) : QWidget(parent), settings_(lookup<SettingsController>(this))
{
    setObjectName(QStringLiteral("AppearanceCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    auto *theme = new Box(&Brand::surface, &Brand::line, 10);
    auto *tl = new QVBoxLayout(theme);
    tl->setContentsMargins(12, 12, 12, 12);
    tl->setSpacing(0);
    tl->addWidget(new TextLabel(QStringLiteral("Theme"), textStyle(Style::Title, 13), &Brand::ink));
    tl->addSpacing(2);
    tl->addWidget(
        new TextLabel(QStringLiteral("Light, dark, or follow the device."), textStyle(Style::Small), &Brand::muted));
    tl->addSpacing(11);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(8);
    const QList<QPair<QString, ThemeMode>> modes = {{QStringLiteral("System"), ThemeMode::System},
                                                    {QStringLiteral("Light"), ThemeMode::Light},
                                                    {QStringLiteral("Dark"), ThemeMode::Dark}};
    for (const auto &[label, mode] : modes) {
        auto *s = new Segment(label, mode, theme);
        connect(s, &QAbstractButton::clicked, this, [this, mode = mode] { settings_.setThemeMode(mode); });
        segments->addWidget(s, 1);
        segments_.push_back(s);
    }
    tl->addLayout(segments);
    l->addWidget(theme);

    auto *grid = new Box(&Brand::surface, &Brand::line, 10);
    auto *gl = new QHBoxLayout(grid);
    gl->setContentsMargins(12, 8, 8, 8);
    gl->setSpacing(11);
    auto *glyph = new IconBox(QStringLiteral("grid"), 17, &Brand::ink2);
    gl->addWidget(glyph, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new TextLabel(QStringLiteral("Grid background"), textStyle(Style::Title, 13), &Brand::ink));
    auto *hint = new TextLabel(QStringLiteral("Draw the graph-paper backdrop across the app."), textStyle(Style::Small),
                               &Brand::muted);
    hint->setMaxLines(0);
    texts->addWidget(hint);
    gl->addLayout(texts, 1);
    switch_ = new GridSwitch(QStringLiteral("Grid background"), grid);
    connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { settings_.setShowGrid(on); });
    gl->addWidget(switch_, 0, Qt::AlignVCenter);
    l->addWidget(grid);

    connect(&settings_, &SettingsController::changed, this, &AppearanceCard::_refresh);
    _refresh();
}

void AppearanceCard::_refresh()
{
    for (Segment *s : segments_)
        s->setCurrent(s->mode() == settings_.themeMode());
    switch_->setChecked(settings_.showGrid());
    // Every colour follows the theme.
    if (window())
        window()->update();
}

SignOutButton::SignOutButton(QWidget *parent) : Tappable(parent)
{
    setObjectName(QStringLiteral("SignOutButton"));
    setName(QStringLiteral("SIGN OUT"));
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Stays enabled; the sign-out ends with the user signed out whatever
        // the service answers.
        run(this, lookup<AuthController>(this).logout(), [](Outcome<void>) {});
    });
}

void SignOutButton::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.line, 1));
    p.setBrush(isDown() ? alpha(b.ink, 0.06) : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setFont(textStyle(Style::Label, 11).font);
    p.setPen(b.ink);
    p.drawText(rect(), Qt::AlignCenter, text());
    paintFocus(p, rect(), 8);
}

} // namespace ilv

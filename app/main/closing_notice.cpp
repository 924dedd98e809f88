/*
 * Dims the area it lies over and shows a card in one of two states: waiting for writes to finish,
 * or reporting that some were not stored. Both public show calls go through _show(), which sets
 * labels, buttons, accessible texts, geometry and focus together, so the state can change while
 * the notice is already visible. The user's choices leave as signals; nothing here closes the
 * window or hides the notice again, so whoever receives stayRequested must hide it.
 */
#include "main/closing_notice.h"

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/box.h"
#include "ui/widgets/button.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

const QString ClosingNotice::kSaving = QStringLiteral("Saving your changes\u2026");
const QString ClosingNotice::kFailed = QStringLiteral("Some changes were not saved");
const QString ClosingNotice::kRefusedText =
    QStringLiteral("They reached ilvaran but could not be stored. Stay to keep working and try again, or quit and "
                   "lose them.");
const QString ClosingNotice::kUnansweredText =
    QStringLiteral("No answer came from ilvaran, so they may not have been stored. Stay to keep working and try "
                   "again, or quit and they may be lost.");

namespace {

constexpr int kCardWidth = 380;

const QString kSavingText = QStringLiteral("The window closes once they have reached ilvaran.");

} // namespace

ClosingNotice::ClosingNotice(QWidget *over) : QWidget(over)
{
    setObjectName(QStringLiteral("ClosingNotice"));
    // Clicks on the dimmed area stop here instead of being passed up to the parent as unhandled
    // mouse events.
    setAttribute(Qt::WA_NoMousePropagation);
    // An explicitly hidden child stays hidden when its parent is shown, so the notice does not
    // appear together with the frame.
    hide();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(Space::margins(Space::l, Space::l));
    auto *card = new Box(ColorRole::surface, 12);
    card_ = card;
    card->setObjectName(QStringLiteral("ClosingCard"));
    card->setFixedWidth(kCardWidth);
    // Heard as an alert dialog named by its title, its text as the
    // description; while saving it holds the focus itself.
    a11y::setContainerRole(card, QAccessible::AlertMessage);
    card->setFocusPolicy(Qt::TabFocus);
    outer->addWidget(card, 0, Qt::AlignCenter);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(Space::margins(Space::xl, Space::l));
    l->setSpacing(Space::sm);
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::sm);
    spinner_ = new Spinner(Spinner::kSmall);
    top->addWidget(spinner_, 0, Qt::AlignVCenter);
    title_ = new TextLabel(QString(), T::title(ColorRole::ink));
    title_->setObjectName(QStringLiteral("ClosingTitle"));
    top->addWidget(title_, 1);
    l->addLayout(top);
    text_ = new TextLabel(QString(), T::body(ColorRole::ink2));
    text_->setObjectName(QStringLiteral("ClosingText"));
    l->addWidget(text_);
    l->addSpacing(Space::xs);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Space::s);
    buttons->addStretch();
    stay_ = new Button(QStringLiteral("STAY"), Button::Text);
    quit_ = new Button(QString(), Button::Filled);
    buttons->addWidget(stay_);
    buttons->addWidget(quit_);
    l->addLayout(buttons);
    connect(stay_, &QAbstractButton::clicked, this, &ClosingNotice::stayRequested);
    connect(quit_, &QAbstractButton::clicked, this, &ClosingNotice::quitRequested);
    over->installEventFilter(this);
}

QString ClosingNotice::title() const { return title_->text(); }

QString ClosingNotice::text() const { return text_->text(); }

void ClosingNotice::showSaving() { _show(State::Saving, kSavingText); }

void ClosingNotice::showFailed(Failure why)
{
    _show(State::Failed, why == Failure::Refused ? kRefusedText : kUnansweredText);
}

void ClosingNotice::_show(State state, const QString &text)
{
    state_ = state;
    const bool saving = state == State::Saving;
    spinner_->setVisible(saving);
    title_->setText(saving ? kSaving : kFailed);
    text_->setText(text);
    stay_->setVisible(!saving);
    quit_->setText(saving ? QStringLiteral("QUIT NOW") : QStringLiteral("QUIT ANYWAY"));
    // Read back from the labels, so these two lines must follow the setText() calls or they would
    // carry the previous state's wording.
    card_->setAccessibleName(title_->text());
    card_->setAccessibleDescription(text_->text());
    setGeometry(parentWidget()->rect());
    // Siblings created after the notice would otherwise be drawn over it.
    raise();
    show();
    // The focus comes here, so no key reaches the screen below; while
    // saving not on the button that drops the writes.
    (saving ? card_ : stay_)->setFocus(Qt::OtherFocusReason);
}

void ClosingNotice::keyPressEvent(QKeyEvent *e)
{
    // Esc on the failure stays; no other key left unused goes further.
    if (e->key() == Qt::Key_Escape && state_ == State::Failed)
        Q_EMIT stayRequested();
    e->accept();
}

bool ClosingNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Passed on, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// A child's Tab climbs to its parents by default and is caught here; returning true on every path
// keeps it from reaching the window's own focus chain. Hidden buttons are left out, so while
// saving the ring is QUIT NOW alone.
bool ClosingNotice::focusNextPrevChild(bool next)
{
    QList<QWidget *> order;
    for (Button *b : {stay_, quit_})
        if (b->isVisible())
            order << b;
    if (order.isEmpty())
        return true;
    const int at = int(order.indexOf(focusWidget()));
    const int n = int(order.size());
    // With the focus on the card, at is -1 and the first visible button is taken, whichever way
    // Tab goes. Going back adds n - 1 instead of subtracting 1, so the remainder is never
    // negative: from 0 of 2, (0 + 1) % 2 = 1.
    const int to = at < 0 ? 0 : (at + (next ? 1 : n - 1)) % n;
    order.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The card is a child widget, so it is painted after this and is not dimmed.
void ClosingNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = BrandContext::brand(this).ink;
    scrim.setAlphaF(0.32);
    p.fillRect(rect(), scrim);
}

} // namespace ilv

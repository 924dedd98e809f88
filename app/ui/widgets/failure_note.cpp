#include "ui/widgets/failure_note.h"

#include "theme/spacing.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/button.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/collapse_card.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/tab_order.h"

#include <QVBoxLayout>

namespace ilv {

namespace {

// Set on a card while the focus waits in it for a retry's answer: the reason
// TRY AGAIN had the focus with.
const char *const kRetryFocus = "ilvRetryFocus";

} // namespace

FailureNote::FailureNote(const QString &text, QObject *context, std::function<void()> retry, QWidget *parent)
    : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("FailureNote"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::s);
    callout_ = new Callout(text, Icon::warning, {.strong = true});
    // Told as it appears, not scrolled to: a read is nobody's action.
    markAlert(callout_, Reveal::No);
    l->addWidget(callout_);
    if (context && retry) {
        retry_ = new Button(QStringLiteral("TRY AGAIN"), Button::Outlined);
        // Named with what it reads again: a screen can show several.
        retry_->setAccessibleName(QStringLiteral("TRY AGAIN, ") + text);
        connect(retry_, &QAbstractButton::clicked, this, [this, context, retry = std::move(retry)] {
            // The note goes with the retry: the focus waits in the card
            // rather than passing to the next control or to none.
            if (QWidget *park = _park(); park && retry_->hasFocus()) {
                const Qt::FocusReason reason = focusReasonOf(retry_);
                park->setProperty(kRetryFocus, int(reason));
                park->setFocus(reason);
            }
            QMetaObject::invokeMethod(context, retry, Qt::QueuedConnection);
        });
        l->addWidget(retry_, 0, Qt::AlignLeft);
    }
}

QString FailureNote::text() const { return callout_->text(); }

QWidget *FailureNote::_park() const
{
    auto *card = qobject_cast<QWidget *>(context_);
    return card && card->isAncestorOf(this) ? card : parentWidget();
}

void FailureNote::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (placed_)
        return;
    placed_ = true;
    QWidget *park = _park();
    if (!park)
        return;
    // Made after the card's other controls, the note would be reached last
    // in the window. The outermost card stands in the window's chain where
    // it was made; a part made inside it later (a row, a nested card) may not.
    QWidget *card = park;
    for (QWidget *p = parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<CollapseCard *>(p))
            card = p;
    orderTabsByLayout(card);
    const QVariant waiting = park->property(kRetryFocus);
    park->setProperty(kRetryFocus, {});
    if (retry_ && waiting.isValid() && park->hasFocus())
        retry_->setFocus(Qt::FocusReason(waiting.toInt()));
}

} // namespace ilv

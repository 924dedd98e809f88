#include "ui/widgets/failure_note.h"

#include "theme/spacing.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/button.h"
#include "ui/widgets/callout.h"

#include <QVBoxLayout>

namespace ilv {

FailureNote::FailureNote(const QString &text, QObject *context, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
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
        connect(retry_, &QAbstractButton::clicked, this, [context, retry = std::move(retry)] {
            QMetaObject::invokeMethod(context, retry, Qt::QueuedConnection);
        });
        l->addWidget(retry_, 0, Qt::AlignLeft);
    }
}

QString FailureNote::text() const { return callout_->text(); }

} // namespace ilv

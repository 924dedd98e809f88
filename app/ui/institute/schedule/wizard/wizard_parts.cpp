/*
 * Builds the column every wizard step sits in: the title, the description under it, then an empty
 * layout that the step fills through content().
 */
#include "ui/institute/schedule/wizard/wizard_parts.h"

#include "theme/spacing.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/text_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ilv::wizard {

StepFrame::StepFrame(const QString &title, const QString &description, QWidget *parent) : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(0);
    auto *t = new TextLabel(title, T::title(ColorRole::ink).withSize(TextSize::heading));
    t->setObjectName(QStringLiteral("StepTitle"));
    l->addWidget(t);
    l->addSpacing(Space::xs);
    auto *d = new TextLabel(description, T::small(ColorRole::muted));
    d->setObjectName(QStringLiteral("StepDescription"));
    l->addWidget(d);
    l->addSpacing(Space::m);
    // A nested layout without a widget of its own: what a step adds here becomes a child of the
    // frame.
    content_ = new QVBoxLayout;
    content_->setContentsMargins({});
    content_->setSpacing(Space::xs);
    l->addLayout(content_);
}

} // namespace ilv::wizard

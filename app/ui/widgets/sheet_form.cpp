/*
 * Builds a column of inputs from a list of entries, shows it as a sheet and turns the outcome into
 * an optional set of values. SAVE and the Return chain both end in save(), which either puts an
 * error in the slot above the fields or answers the overlay with values(). The close button
 * dismisses the overlay instead. The callback form of showSheetForm runs the task form and unwraps
 * its outcome.
 */
#include "ui/widgets/sheet_form.h"

#include "core/async.h"
#include "theme/spacing.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ilv::form {

SheetForm::SheetForm(const QString &title, const QList<SheetEntry> &fields, const QString &requiredKey, QWidget *parent)
    : QWidget(parent), fields_(fields), requiredKey_(requiredKey)
{
    using M = SheetFormMetrics;
    setObjectName(QStringLiteral("SheetForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    outer->setSpacing(0);
    column_ = new QWidget;
    auto *l = new QVBoxLayout(column_);
    l->setContentsMargins(M::kPad, M::kPad, M::kPad, M::kPad);
    l->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setContentsMargins({});
    head->setSpacing(Space::s);
    auto *titleLabel = new TextLabel(title, T::title(ColorRole::ink).withSize(M::kTitleSize));
    a11y::markOverlayTitle(titleLabel, title);
    head->addWidget(titleLabel, 1);
    auto *close = new IconButton(Icon::cross, QStringLiteral("Close"), {.size = M::kClose, .color = ColorRole::muted});
    connect(close, &QAbstractButton::clicked, this, [this] { dismissOverlay(this); });
    head->addWidget(close, 0, Qt::AlignTop);
    l->addLayout(head);
    l->addSpacing(M::kTitleGap);

    errorSlot_ = new ErrorSlot(SheetFormMetrics::kErrorGap);
    l->addWidget(errorSlot_);

    QList<QWidget *> order;
    for (const SheetEntry &f : fields_) {
        // Each input is registered under its entry's key, and values() and save() read the text
        // back by that key, so two entries must not share one.
        QWidget *input = c_.add(f.key, makeInput(f.hint, f.multiline ? 3 : 1));
        l->addWidget(new Field(f.label, input));
        order.push_back(input);
    }
    auto *saveButton = new Button(QStringLiteral("SAVE"), Button::Filled);
    saveButton->setFixedHeight(M::kSaveHeight);
    saveButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(saveButton, &QAbstractButton::clicked, this, &SheetForm::save);
    l->addWidget(saveButton);
    chainReturn(order, [this] { save(); });
    // Focus given to the form lands in the first input; a form without entries has none to name.
    if (!order.isEmpty())
        setFocusProxy(order.first());

    outer->addWidget(new FitScroll(column_));
}

// The height is measured at the width the form has now, because wrapped text grows taller as it
// narrows. Until there is a width, the column's own hint stands in.
QSize SheetForm::sizeHint() const
{
    const QSize hint = column_->sizeHint();
    const int w = width() > 0 ? width() : hint.width();
    return {hint.width(), column_->hasHeightForWidth() ? column_->heightForWidth(w) : hint.height()};
}

Values SheetForm::values() const
{
    Values out;
    for (const SheetEntry &f : fields_)
        out.push_back({f.key, c_.v(f.key)});
    return out;
}

void SheetForm::save()
{
    if (c_.v(requiredKey_).isEmpty()) {
        const QString label = fields_.isEmpty() ? requiredKey_ : fields_.first().label;
        _setError(label + QStringLiteral(" is required."));
        return;
    }
    answerOverlay(this, values());
}

void SheetForm::_setError(const QString &error)
{
    // Pressing SAVE twice on a blank field gives the same text, so the callout already up is left
    // alone. If the callout has gone, the same text is set again.
    if (error_ == error && errorSlot_->callout())
        return;
    error_ = error;
    errorSlot_->setError(error);
    // The error changes the column's height, so the layout around the form has to ask for
    // sizeHint() again.
    updateGeometry();
}

QCoro::Task<std::optional<Values>> showSheetForm(QWidget *from, QString title, QList<SheetEntry> fields,
                                                 QString requiredKey)
{
    return showSheet<Values>(from, new SheetForm(title, fields, requiredKey));
}

void showSheetForm(QWidget *from, const QString &title, const QList<SheetEntry> &fields, const QString &requiredKey,
                   std::function<void(std::optional<Values>)> done)
{
    within(from).run(showSheetForm(from, title, fields, requiredKey),
                     [done = std::move(done)](Outcome<std::optional<Values>> r) {
                         // A dismissed sheet still calls `done`, with an empty optional; a task
                         // that failed does not call it at all.
                         if (r.ok() && done)
                             done(std::move(r.value()));
                     });
}

} // namespace ilv::form

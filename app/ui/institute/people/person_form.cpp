#include "ui/institute/people/person_form.h"

#include "core/async.h"
#include "core/json.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ilv {

namespace {
constexpr int kMaxWidth = 560;
constexpr int kGap = 12;
constexpr int kRowGap = 10;
} // namespace

template <typename Record>
PersonForm<Record>::PersonForm(const QString &title, QWidget *parent) : ResultPage<Record>(title, parent)
{
    this->presentAsDialog();
    const ScrollColumn col = makeScrollColumn(this->body(), kMaxWidth, {16, 16, 16, 40});
    list_ = col.layout;
    scroll_ = col.scroll;
}

template <typename Record> void PersonForm<Record>::placeError()
{
    errorSlot_ = new QVBoxLayout;
    errorSlot_->setContentsMargins(0, 0, 0, 0);
    errorSlot_->setSpacing(0);
    list_->addLayout(errorSlot_);
}

template <typename Record> void PersonForm<Record>::_addField(const QString &label, QWidget *child, QBoxLayout *into)
{
    auto *f = new Field(label, child);
    if (into)
        into->addWidget(f, 1, Qt::AlignTop);
    else
        list_->addWidget(f);
    order_.push_back(child);
}

template <typename Record>
QWidget *PersonForm<Record>::input(const QString &key, const QString &label, const QString &hint, int lines,
                                   std::optional<Keyboard> keyboard, QBoxLayout *into)
{
    return field(label, c_.add(key, form::makeInput(hint, lines, keyboard)), into);
}

template <typename Record> QHBoxLayout *PersonForm<Record>::row()
{
    auto *r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(kRowGap);
    list_->addLayout(r);
    return r;
}

template <typename Record> void PersonForm<Record>::section(const QString &label)
{
    list_->addSpacing(list_->count() > 1 ? 8 : 0);
    list_->addWidget(new SectionLabel(label));
    list_->addSpacing(kGap);
}

template <typename Record> void PersonForm<Record>::note(const QString &text, double size)
{
    auto *n = new TextLabel(text, T::small(ColorRole::muted).withSize(size));
    list_->addWidget(n);
    list_->addSpacing(14);
}

template <typename Record> void PersonForm<Record>::finishList(const QString &button)
{
    list_->addSpacing(6);
    save_ = new Button(button, Button::Filled);
    save_->setFixedHeight(48);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list_->addWidget(save_);
    list_->addStretch();
    QObject::connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    form::chainReturn(order_, [this] { save(); });
    if (!order_.isEmpty())
        this->setFocusTarget(order_.first());
}

template <typename Record> void PersonForm<Record>::save()
{
    // One save at a time, whichever way it was asked for.
    if (saving_)
        return;
    if (c_.v(QStringLiteral("fullName")).isEmpty()) {
        error_ = QStringLiteral("A name is required.");
        _redraw();
        return;
    }
    saving_ = true;
    error_.clear();
    _redraw();
    run(this, send(requestBody()), [this](Outcome<Record> r) {
        saving_ = false;
        if (r.ok()) {
            this->finish(r.value());
            return;
        }
        if (r.writeUncertain()) {
            // The record may exist now: never invite a second create.
            if (onUncertain_)
                onUncertain_();
            this->back();
            return;
        }
        error_ = r.message(QStringLiteral("Could not save."));
        _redraw();
    });
}

template <typename Record> void PersonForm<Record>::_redraw()
{
    if (save_)
        save_->setBusy(saving_);
    if (!errorSlot_)
        return;
    if (error_.isEmpty()) {
        if (callout_) {
            delete callout_;
            callout_ = nullptr;
            while (QLayoutItem *gap = errorSlot_->takeAt(0))
                delete gap;
        }
        return;
    }
    if (callout_) {
        callout_->setText(error_);
        return;
    }
    callout_ = Callout::failure(error_);
    errorSlot_->addWidget(callout_);
    errorSlot_->addSpacing(kGap);
    callout_->show();
    // The message is at the top: bring it into view.
    scroll_->verticalScrollBar()->setValue(0);
}

template class PersonForm<Staff>;
template class PersonForm<Student>;

} // namespace ilv

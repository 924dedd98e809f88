/*
 * Edits a copy of the institute's profile in a form and sends it as one request. The `field`
 * helper ties each input to a request key and a profile member, and records the pair in texts_,
 * from which requestBody() later builds the JSON. save() moves through three states held in
 * saving_ and error_: running, failed with a message, or finished with the profile the service
 * returned. _redraw() carries the first two to the button and the error slot.
 */
#include "ui/institute/profile/profile_edit_page.h"

#include "core/async.h"
#include "core/json.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/widgets/box.h"
#include "ui/widgets/common.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The busy mark of the running save.
const QString kSave = QStringLiteral("save");

constexpr int kMaxWidth = 560;
constexpr int kGap = 12;

} // namespace

// showContact_ is read from profile_, not from the parameter, which has been moved from by then.
// This needs profile_ to be declared before showContact_, as members are initialised in the order
// of declaration.
ProfileEditPage::ProfileEditPage(InstituteProfile profile, QWidget *parent)
    : ResultPage<InstituteProfile>(QStringLiteral("Edit profile"), parent), profile_(std::move(profile)),
      showContact_(profile_.showContact)
{
    setObjectName(QStringLiteral("ProfileEditPage"));
    presentAsDialog();
    const ScrollColumn col = makeScrollColumn(body(), kMaxWidth, {16, 16, 16, 40});
    scroll_ = col.scroll;
    QVBoxLayout *list = col.layout;
    errorSlot_ = new ErrorSlot(kGap);
    errorSlot_->setCalloutName(QStringLiteral("SaveFailure"));
    list->addWidget(errorSlot_);

    // Collects the inputs in the order they are added, for the Return key handling and for the
    // first focus at the end.
    QList<QWidget *> order;
    // Each field is bound once to its request key and the profile's member.
    const auto field = [&](QBoxLayout *into, const QString &key, QString InstituteProfile::*member,
                           const QString &label, const QString &hint, int lines,
                           std::optional<Keyboard> keyboard = {}) {
        QWidget *input = c_.add(key, form::makeInput(hint, lines, keyboard), profile_.*member);
        texts_.append({key, member});
        auto *f = new Field(label, input);
        // In the column a field takes the full width. In a row each has stretch 1, so Board and
        // Founded share the width evenly, and top alignment keeps their labels level.
        if (into == list)
            list->addWidget(f);
        else
            into->addWidget(f, 1, Qt::AlignTop);
        order << input;
    };
    // The row joins the column at once, so its place is fixed by this call and the fields fill it
    // afterwards.
    const auto row = [&] {
        auto *r = new QHBoxLayout;
        r->setContentsMargins({});
        r->setSpacing(Space::sm);
        list->addLayout(r);
        return r;
    };
    // Only later sections get extra space above, since the column's own margin already sets off
    // the first.
    const auto section = [&](const QString &label, bool first) {
        if (!first)
            list->addSpacing(Space::s);
        list->addWidget(new SectionLabel(label));
        list->addSpacing(kGap);
    };

    section(QStringLiteral("About the school"), true);
    field(list, QStringLiteral("about"), &InstituteProfile::about, QStringLiteral("About"),
          QStringLiteral("What your school is known for."), 4);
    QHBoxLayout *r = row();
    field(r, QStringLiteral("board"), &InstituteProfile::board, QStringLiteral("Board"),
          QStringLiteral("Tamil Nadu State Board"), 1);
    field(r, QStringLiteral("founded"), &InstituteProfile::founded, QStringLiteral("Founded"), QStringLiteral("1998"),
          1, Keyboard::Number);
    section(QStringLiteral("Address"), false);
    field(list, QStringLiteral("address"), &InstituteProfile::address, QStringLiteral("Address"), {}, 2);
    r = row();
    field(r, QStringLiteral("city"), &InstituteProfile::city, QStringLiteral("City"), {}, 1);
    field(r, QStringLiteral("state"), &InstituteProfile::state, QStringLiteral("State"), {}, 1);
    field(list, QStringLiteral("pincode"), &InstituteProfile::pincode, QStringLiteral("Pincode"), {}, 1,
          Keyboard::Number);
    section(QStringLiteral("Contact"), false);
    field(list, QStringLiteral("phone"), &InstituteProfile::phone, QStringLiteral("Phone"), {}, 1, Keyboard::Phone);
    field(list, QStringLiteral("website"), &InstituteProfile::website, QStringLiteral("Website"),
          QStringLiteral("https://\u2026"), 1, Keyboard::Url);

    list->addSpacing(Space::xxs);
    auto *box = new Box(ColorRole::surface);
    box->setObjectName(QStringLiteral("ShowContact"));
    auto *bl = new QHBoxLayout(box);
    bl->setContentsMargins(Space::margins(Space::ml, Space::m));
    bl->setSpacing(Space::m);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new TextLabel(QStringLiteral("Show on public page"), T::title(ColorRole::ink)));
    texts->addWidget(new TextLabel(QStringLiteral("Phone and website appear on your public storefront."),
                                   T::small(ColorRole::muted)));
    bl->addLayout(texts, 1);
    switch_ = new Switch(QStringLiteral("Show on public page"));
    switch_->setChecked(showContact_);
    bl->addWidget(switch_, 0, Qt::AlignVCenter);
    // Keeps showContact_ in step with the switch; requestBody() reads the member, not the widget.
    connect(switch_, &QAbstractButton::toggled, this, [this](bool on) { showContact_ = on; });
    list->addWidget(box);

    list->addSpacing(Space::l);
    save_ = new Button(QStringLiteral("SAVE PROFILE"), Button::Filled);
    save_->setFixedHeight(48);
    save_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    list->addWidget(save_);
    list->addStretch();
    connect(save_, &QAbstractButton::clicked, this, [this] { save(); });
    form::chainReturn(order, [this] { save(); });
    setFocusTarget(order.first());
}

// Sends every text field, changed or not. The switch is added apart because texts_ holds only
// members of type QString.
json::object ProfileEditPage::requestBody() const
{
    json::object o;
    for (const auto &text : texts_)
        o[text.first.toStdString()] = dec::toJson(v(text.first));
    o["showContact"] = showContact_;
    return o;
}

// The button and the Return key both end here, so the check stops a second request from either.
// The old error is cleared first, so no stale message stands beside a running save.
void ProfileEditPage::save()
{
    if (saving_.isBusy(kSave))
        return;
    saving_.replace(kSave);
    error_.clear();
    _redraw();
    within(this).run(lookup<ProfileService>(this).update(requestBody()), [this](Outcome<InstituteProfile> r) {
        // Cleared before either way out: finish() then leaves a page that is no longer saving, and
        // after a failure the button can be used again with the typed text still in place.
        saving_.clear();
        if (r.ok()) {
            finish(r.value());
            return;
        }
        error_ = r.message(QStringLiteral("Could not save."));
        _redraw();
    });
}

void ProfileEditPage::_redraw()
{
    save_->setBusy(saving_.isBusy(kSave));
    errorSlot_->setError(error_);
    if (error_.isEmpty())
        return;
    // The error slot is the first item of the column and the save button near its end, so the
    // message could be out of view. Without an error the form does not move.
    scroll_->verticalScrollBar()->setValue(0);
}

} // namespace ilv

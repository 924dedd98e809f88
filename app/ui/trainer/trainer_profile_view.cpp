/*
 * Shows the trainer's profile as read-only cards and, in StoreSettingsCard, lets the store's name,
 * categories and UPI id be edited. The profile cards are built once from the record. In the
 * settings card the category list lives in list_, shared with a running save, and chipSizes_ holds
 * one size per category at the same index. Adding and removing change both, raise the edit count
 * and rebuild the chips through _showChips(). _save() checks the input and marks the card busy,
 * _send() repeats the request until no edit was made meanwhile, and its answer brings the list,
 * the slug and the message up to date.
 */
#include "ui/trainer/trainer_profile_view.h"

#include "core/async.h"
#include "core/config.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/widgets/common.h"
#include "ui/widgets/copy_chip.h"
#include "ui/widgets/cover_card.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/removable_chip.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

namespace {

// The busy mark of the running save.
const QString kSave = QStringLiteral("save");

constexpr int kCardPad = 14;

// A card of the view: surface, line border, its title on top.
Card *titledCard(const QString &objectName, const QString &title, QVBoxLayout *&layout)
{
    auto *card = new Card;
    card->setObjectName(objectName);
    // The layout goes back through the reference so that the caller can append its rows under the
    // title. The card has no parent yet; the caller's layout gives it one.
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(kCardPad, kCardPad, kCardPad, kCardPad);
    layout->setSpacing(0);
    layout->addWidget(TextLabel::oneLine(title, T::title(ColorRole::ink)));
    layout->addSpacing(Space::sm);
    return card;
}

// An entry's box: sunken, line border.
Card *entryBox()
{
    auto *box = new Card;
    box->setFill(ColorRole::sunken);
    box->setRadius(8);
    return box;
}

QWidget *tagFlow(const QStringList &items, TagTone tone)
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 6);
    flow->setContentsMargins({});
    for (const QString &item : items)
        flow->addWidget(new Tag(item, tone));
    return box;
}

// Only exactly 1 is singular: 1 gives "1 year", 0 and 5 give "0 years" and "5 years".
QString yearsText(qint64 years, const QString &unit)
{
    return QString::number(years) + QLatin1Char(' ') + unit + (years == 1 ? QString() : QStringLiteral("s"));
}

// Cover band, avatar over its edge, name, subtitle and the copy chips.
QWidget *identity(const TrainerProfile &profile)
{
    auto *card = new CoverCard(profile.name, {.band = 56, .avatar = 54, .captionSize = 8, .captionOpacity = 0.5});
    card->setObjectName(QStringLiteral("TrainerIdentity"));
    auto *l = new QVBoxLayout(card);
    // The name starts just under the avatar that overlaps the band.
    l->setContentsMargins(CoverCard::kInset, card->contentTop() + 6, 16, 16);
    l->setSpacing(0);
    l->addWidget(new TextLabel(profile.name, T::display(ColorRole::ink).withSize(TextSize::accountName)));
    l->addSpacing(3);
    l->addWidget(new TextLabel(profile.subtitle(), T::small(ColorRole::muted)));
    // With neither an id nor a slug the whole chip row is left out, together with the gap above
    // it.
    if (!profile.ilvaranId.isEmpty() || !profile.storeSlug.isEmpty()) {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("IdentityChips"));
        auto *flow = new FlowLayout(chips, 8);
        flow->setContentsMargins({});
        if (!profile.ilvaranId.isEmpty())
            flow->addWidget(new CopyChip(QStringLiteral("ID"), profile.ilvaranId));
        // The chip is given the full link to copy and the short "/s/" form with the bare slug to
        // show.
        if (!profile.storeSlug.isEmpty())
            flow->addWidget(new CopyChip(QStringLiteral("STORE"), storeLink(profile.storeSlug),
                                         {.shown = QStringLiteral("/s/") + profile.storeSlug, .icon = Icon::globe}));
        l->addSpacing(Space::m);
        l->addWidget(chips);
    }
    return card;
}

QWidget *aboutCard(const TrainerProfile &profile)
{
    QVBoxLayout *l = nullptr;
    Card *card = titledCard(QStringLiteral("AboutCard"), QStringLiteral("About"), l);
    auto *about =
        profile.about.isEmpty()
            ? new TextLabel(QStringLiteral("No description yet — this is what institutions and students see."),
                            T::small(ColorRole::muted))
            : new TextLabel(profile.about, T::body(ColorRole::ink));
    about->setObjectName(QStringLiteral("AboutText"));
    l->addWidget(about);
    // A value that must not appear is made empty here, and the loop below skips empty values. So 0
    // years of experience gives no row, and phone and website give one only while showContact is
    // set.
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("Headline"), profile.headline},
        {QStringLiteral("Qualification"), profile.qualification},
        {QStringLiteral("Experience"),
         profile.experienceYears > 0 ? yearsText(profile.experienceYears, QStringLiteral("year")) : QString()},
        {QStringLiteral("City"), profile.place()},
        {QStringLiteral("Phone"), profile.showContact ? profile.phone : QString()},
        {QStringLiteral("Website"), profile.showContact ? profile.website : QString()},
    };
    // The rule goes in once, before the first row that has a value. A profile without any details
    // ends after the about text, with no line under it.
    bool divided = false;
    for (const auto &[label, value] : rows) {
        if (value.isEmpty())
            continue;
        if (!divided) {
            l->addSpacing(Space::m);
            l->addWidget(new Rule(ColorRole::rule));
            divided = true;
        }
        l->addSpacing(9);
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        auto *name = TextLabel::oneLine(label.toUpper(), T::label(ColorRole::muted, TextSize::caption));
        // One fixed width for the labels makes the values start at the same x in every row.
        name->setFixedWidth(92);
        row->addWidget(name, 0, Qt::AlignTop);
        // Shown as text only: a website is never opened from here.
        row->addWidget(new TextLabel(value, T::small(ColorRole::ink)), 1);
        l->addLayout(row);
    }
    if (profile.contactHiddenButSet()) {
        l->addSpacing(Space::m);
        l->addWidget(
            new Callout(QStringLiteral("Your phone and website are saved but kept off your public page."), Icon::lock));
    }
    return card;
}

// None when all four lists are empty.
QWidget *expertiseCard(const TrainerProfile &profile)
{
    const QList<QPair<QString, QStringList>> groups = {{QStringLiteral("Subjects"), profile.subjects},
                                                       {QStringLiteral("Languages"), profile.languages},
                                                       {QStringLiteral("Target exams"), profile.targetExams},
                                                       {QStringLiteral("Interests"), profile.interests}};
    QVBoxLayout *l = nullptr;
    Card *card = nullptr;
    // The card is made at the first group that has items, so four empty lists return null. Each
    // later group adds the gap before itself, which leaves none after the title or at the end.
    for (const auto &[label, items] : groups) {
        if (items.isEmpty())
            continue;
        if (!card)
            card = titledCard(QStringLiteral("ExpertiseCard"), QStringLiteral("Expertise"), l);
        else
            l->addSpacing(Space::ml);
        l->addWidget(TextLabel::oneLine(label.toUpper(), T::label(ColorRole::muted, TextSize::caption)));
        l->addSpacing(Space::xs);
        l->addWidget(tagFlow(items, TagTone::quiet));
    }
    return card;
}

QWidget *experienceCard(const QList<WorkEntry> &entries)
{
    QVBoxLayout *l = nullptr;
    Card *card = titledCard(QStringLiteral("ExperienceCard"), QStringLiteral("Teaching experience"), l);
    // The gap belongs between two entries; the title already brings its own space above the first.
    bool first = true;
    for (const WorkEntry &w : entries) {
        if (!first)
            l->addSpacing(Space::s);
        first = false;
        Card *box = entryBox();
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(Space::margins(Space::m, Space::sm));
        bl->setSpacing(Space::xxs);
        auto *head = new QHBoxLayout;
        head->setSpacing(Space::xs);
        head->addWidget(TextLabel::oneLine(w.institutionName, T::title(ColorRole::ink).withSize(TextSize::item)), 0);
        // The fixed size policy keeps a tag at its own size; the stretch added after the tags
        // takes the spare width and holds them beside the name.
        const auto addTag = [head](const QString &text, TagTone tone) {
            auto *tag = new Tag(text, tone);
            tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            head->addWidget(tag, 0, Qt::AlignVCenter);
        };
        if (w.isCurrent)
            addTag(QStringLiteral("current"), TagTone::solid);
        if (w.hidden)
            addTag(QStringLiteral("hidden"), TagTone::strike);
        head->addStretch(1);
        bl->addLayout(head);
        // A current post reads "2018 – present", whatever its toYear holds.
        const QString to = w.isCurrent ? QStringLiteral("present") : w.toYear;
        bl->addWidget(TextLabel::oneLine(w.fromYear + QStringLiteral(" \u2013 ") + to,
                                         T::mono(ColorRole::muted, TextSize::label)));
        if (!w.subjects.isEmpty()) {
            bl->addSpacing(Space::xxs);
            bl->addWidget(tagFlow(w.subjects, TagTone::outline));
        }
        l->addWidget(box);
    }
    return card;
}

QWidget *achievementsCard(const QList<AchievementEntry> &entries)
{
    QVBoxLayout *l = nullptr;
    Card *card = titledCard(QStringLiteral("AchievementsCard"), QStringLiteral("Achievements"), l);
    bool first = true;
    for (const AchievementEntry &a : entries) {
        if (!first)
            l->addSpacing(Space::s);
        first = false;
        Card *box = entryBox();
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(Space::margins(Space::m, Space::sm));
        row->setSpacing(Space::sm);
        row->addWidget(new IlvIcon(Icon::trophy, 16, ColorRole::ink2), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(new TextLabel(a.title, T::title(ColorRole::ink).withSize(TextSize::item)));
        // Date line and description are added only when they have text, so an entry with a bare
        // title has no empty lines under it.
        if (const QString meta = a.meta(); !meta.isEmpty())
            texts->addWidget(new TextLabel(meta, T::mono(ColorRole::muted, TextSize::meta)));
        if (!a.description.isEmpty())
            texts->addWidget(new TextLabel(a.description, T::small(ColorRole::ink2)));
        row->addLayout(texts, 1);
        if (a.hidden)
            row->addWidget(new Tag(QStringLiteral("hidden"), TagTone::strike), 0, Qt::AlignTop);
        l->addWidget(box);
    }
    return card;
}

// One category with its cross.
const RemovableChipStyle kCategoryChip{.text = T::small(ColorRole::ink).withWeight(600)};

// Measures a chip without making its widget, which lets the flow place chips that do not exist
// yet.
QSize chipSize(const QString &text) { return RemovableChip::sizeFor(kCategoryChip, text); }

// A titled panel of the store card, its content laid out in `layout`.
Card *panel(const QString &title, const QString &subtitle, QVBoxLayout *&layout)
{
    auto *card = new Card;
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(kCardPad, kCardPad, kCardPad, kCardPad);
    layout->setSpacing(0);
    layout->addWidget(TextLabel::oneLine(title, T::title(ColorRole::ink)));
    // Without a subtitle its gap goes too, and the content follows the title after the one space
    // below.
    if (!subtitle.isEmpty()) {
        layout->addSpacing(3);
        layout->addWidget(new TextLabel(subtitle, T::small(ColorRole::muted)));
    }
    layout->addSpacing(Space::m);
    return card;
}

// A text field with an optional caption above it.
QWidget *field(const QString &label, Input *input)
{
    // The input itself is returned when there is no label, so the caller adds the result to its
    // layout in either case. With a label the Field's own bottom gap is set to 0, as the panel
    // does the spacing.
    if (label.isEmpty())
        return input;
    auto *f = new Field(label, input);
    f->setBottomGap(0);
    return f;
}

// Drops a double click's second press: a save the first press sent may
// have ended by then, and the second would send it again.
class SingleClicks : public QObject {
public:
    using QObject::QObject;

protected:
    // Qt delivers the second press of a double click as MouseButtonDblClick in place of a press.
    // Returning true keeps it from the button, and the release that follows then makes no click.
    // Every other event passes through.
    bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::MouseButtonDblClick; }
};

} // namespace

// Encoding keeps the slug one path segment: "a b" becomes "a%20b", and a slash becomes "%2F". The
// encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString storeLink(const QString &slug)
{
    return AppConfig::publicWeb() + QStringLiteral("/s/") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
}

TrainerProfileView::TrainerProfileView(const TrainerProfile &profile, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrainerProfileView"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::s);
    l->addWidget(identity(profile));
    l->addWidget(aboutCard(profile));
    if (QWidget *expertise = expertiseCard(profile))
        l->addWidget(expertise);
    else
        l->addSpacing(0); // the gap above stays
    if (!profile.workExperience.isEmpty())
        l->addWidget(experienceCard(profile.workExperience));
    if (!profile.achievements.isEmpty())
        l->addWidget(achievementsCard(profile.achievements));
}

// Expects text that is already trimmed, since a space at either end would fail the pattern. Empty
// is valid, so settings can be saved without a UPI id.
bool StoreSettingsCard::upiLooksValid(const QString &trimmed)
{
    if (trimmed.isEmpty())
        return true;
    // Spelled out rather than \w, which would take any letter of any script.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_.\\-]{2,}@[a-zA-Z]{2,}$"));
    // "ab.c-1@bank" passes. "a@bank" fails with one character before the sign, and "ab@bank1"
    // fails because only letters may follow it.
    return form.match(trimmed).hasMatch();
}

StoreSettingsCard::StoreSettingsCard(const StoreSettings &settings, QWidget *parent)
    : QWidget(parent), list_(std::make_shared<List>(List{settings.categories})), slug_(settings.storeSlug)
{
    setObjectName(QStringLiteral("StoreSettingsCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::s);

    name_ = new Input(QStringLiteral("Your store name"));
    name_->setAccessibleName(QStringLiteral("Store name"));
    name_->setText(settings.storeName);
    upi_ = new Input(QStringLiteral("yourname@bank"));
    upi_->setAccessibleName(QStringLiteral("UPI id"));
    upi_->setKeyboard(Keyboard::Email);
    upi_->setText(settings.upiId);
    newCat_ = new Input(QStringLiteral("e.g. Crash Course"));
    newCat_->setAccessibleName(QStringLiteral("New category"));
    // The store's fields type in the body face.
    for (Input *input : {name_, upi_, newCat_})
        input->setFont(T::body(ColorRole::ink).font());

    QVBoxLayout *store = nullptr;
    l->addWidget(panel(QStringLiteral("Store"), {}, store));
    store->addWidget(field(QStringLiteral("Store name"), name_));
    store->addSpacing(Space::s);
    slugLine_ = new TextLabel({}, T::mono(ColorRole::muted, TextSize::label));
    slugLine_->setObjectName(QStringLiteral("StoreLink"));
    store->addWidget(slugLine_);

    QVBoxLayout *cats = nullptr;
    l->addWidget(
        panel(QStringLiteral("Categories"), QStringLiteral("Group and arrange your templates in the store."), cats));
    // Made only near the screen: the service may hold thousands.
    chips_ = new LazyFlow(6);
    chips_->setObjectName(QStringLiteral("CategoryChips"));
    cats->addWidget(chips_);
    // Chips come and go as the flow nears or leaves the screen, and each newly made cross has to
    // be linked into the Tab order.
    connect(chips_, &LazyArea::madeChanged, this, &StoreSettingsCard::_orderTabs);
    noCategories_ = new TextLabel(QStringLiteral("No categories yet."), T::small(ColorRole::muted));
    cats->addWidget(noCategories_);
    cats->addSpacing(Space::sm);
    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(Space::s);
    addRow->addWidget(newCat_, 1);
    auto *add = addButton_ = new Button(QStringLiteral("ADD"), Button::Outlined);
    add->setIcon(Icon::plus, 13);
    add->setFixedHeight(44);
    addRow->addWidget(add, 0);
    cats->addLayout(addRow);
    // The ADD button and the Return key share one slot, so both trim the text, refuse duplicates
    // and clear the field alike.
    connect(add, &QAbstractButton::clicked, this, &StoreSettingsCard::_addCategory);
    connect(newCat_, &QLineEdit::returnPressed, this, &StoreSettingsCard::_addCategory);

    QVBoxLayout *payouts = nullptr;
    l->addWidget(panel(QStringLiteral("Payouts"),
                       QStringLiteral("When a student buys your template, earnings settle to this UPI id."), payouts));
    payouts->addWidget(field(QStringLiteral("UPI id"), upi_));
    name_->setNext(newCat_);

    auto *saveRow = new QHBoxLayout;
    saveRow->setSpacing(Space::m);
    saveButton_ = new Button(QStringLiteral("SAVE SETTINGS"), Button::Filled);
    saveButton_->setFixedHeight(46);
    saveButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // As wide as its wider label: "SAVING…" does not narrow it.
    saveButton_->setText(QStringLiteral("SAVING…"));
    const int savingWidth = saveButton_->sizeHint().width();
    saveButton_->setText(QStringLiteral("SAVE SETTINGS"));
    saveButton_->setMinimumWidth(std::max(savingWidth, saveButton_->sizeHint().width()));
    saveRow->addWidget(saveButton_, 0, Qt::AlignVCenter);
    messageLabel_ = new TextLabel({}, T::small(ColorRole::ink2));
    messageLabel_->setObjectName(QStringLiteral("StoreMessage"));
    // Hidden, the message keeps its room: the button stays where it is.
    QSizePolicy keep = messageLabel_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    messageLabel_->setSizePolicy(keep);
    saveRow->addWidget(messageLabel_, 1, Qt::AlignVCenter);
    l->addSpacing(Space::xxs);
    l->addLayout(saveRow);
    // The button is the filter's parent too, so the two are destroyed together.
    saveButton_->installEventFilter(new SingleClicks(saveButton_));
    connect(saveButton_, &QAbstractButton::clicked, this, &StoreSettingsCard::_save);

    // Comes after all widgets are made: it reaches _orderTabs(), which links the fields and both
    // buttons, and _showState() writes to the labels.
    _setCategories(list_->categories);
    _showState();
}

// Blank text and a category already in the list add nothing, but the field is cleared all the
// same. The comparison minds case, so "Maths" and "maths" are two categories.
void StoreSettingsCard::_addCategory()
{
    const QString text = newCat_->text().trimmed();
    if (!text.isEmpty() && !list_->categories.contains(text, Qt::CaseSensitive)) {
        list_->categories.push_back(text);
        // The size goes to the end just as the category does, which keeps both lists matched index
        // by index.
        chipSizes_.push_back(chipSize(text));
        // Tells a save that is out that its list is stale, so that _send() sends the list again.
        ++list_->edits;
        _showChips();
    }
    newCat_->clear();
}

void StoreSettingsCard::_removeCategory(const QString &text)
{
    // Found by its text at the time of the click, so a chip needs no index that earlier removals
    // would have shifted. A category no longer in the list is ignored.
    const qsizetype at = list_->categories.indexOf(text);
    if (at >= 0) {
        list_->categories.removeAt(at);
        chipSizes_.removeAt(at);
        ++list_->edits;
        // `text` refers to the string held by the clicked chip's callback. The chips are made anew
        // in this call, so `text` must not be read after it.
        _showChips(int(at));
    }
}

// Takes a whole list, at the start or from a save's answer, and measures every chip again. The
// edit count stays as it is, because nothing here was changed by the user.
void StoreSettingsCard::_setCategories(const QStringList &categories)
{
    // The constructor passes list_->categories itself; the assignment then changes nothing, and
    // only the sizes are filled.
    list_->categories = categories;
    chipSizes_.clear();
    chipSizes_.reserve(list_->categories.size());
    // Metrics and line height are worked out once for the whole list, where chipSize() leaves that
    // to each call.
    const QFontMetricsF fm(kCategoryChip.text.font());
    const int lineHeight = lineHeightOf(kCategoryChip.text);
    for (const QString &c : std::as_const(list_->categories))
        chipSizes_.push_back(RemovableChip::sizeFor(kCategoryChip, fm, lineHeight, c));
    _showChips();
}

void StoreSettingsCard::_showChips(int removed)
{
    // The chips are made anew: a focused cross is found again by its
    // category; when its category went, the focus goes to the chip now in
    // its place, else to the new-category field.
    KeepPlace keep(nullptr, this);
    // The flow may ask for chip i long after this call, so the category is read from the list at
    // that moment. That holds only while chipSizes_ and the list have the same length and order.
    // The callback keeps its own copy of the text, as `c` ends with this function.
    chips_->setItems(chipSizes_, [this](int i) -> QWidget * {
        const QString c = list_->categories.at(i);
        auto *chip = new RemovableChip(c, kCategoryChip, [this, c] { _removeCategory(c); });
        chip->setObjectName(QStringLiteral("RemovableChip"));
        setPlaceKey(chip->cross(), QStringLiteral("category:") + c + QStringLiteral("/remove"));
        return chip;
    });
    chips_->setVisible(!list_->categories.isEmpty());
    noCategories_->setVisible(list_->categories.isEmpty());
    _orderTabs();
    // Removing index 2 of 5 picks the chip now at 2. Removing the last, index 4, gives min(4, 3) =
    // 3, the new last one. Without a removal, or when no chip is there, the fallback is the
    // new-category field.
    QWidget *next = removed >= 0 ? chips_->madeItem(qMin(removed, int(list_->categories.size()) - 1)) : nullptr;
    keep.fallback(next ? static_cast<RemovableChip *>(next)->cross() : static_cast<QWidget *>(newCat_));
}

// Links the store name, the crosses of the chips made so far, the new-category field, ADD, the UPI
// id and the save button, in that order. setTabOrder() joins two widgets at a time, so each step
// starts from the one before.
void StoreSettingsCard::_orderTabs()
{
    // Chips join the Tab order where they show, not at its end.
    QWidget *prev = name_;
    for (QWidget *chip : chips_->madeItems()) {
        // The cast holds because _showChips() makes nothing but RemovableChip; another kind of
        // item in the flow would break it here and in _showChips().
        QWidget *cross = static_cast<RemovableChip *>(chip)->cross();
        setTabOrder(prev, cross);
        prev = cross;
    }
    for (QWidget *w : {static_cast<QWidget *>(newCat_), static_cast<QWidget *>(addButton_),
                       static_cast<QWidget *>(upi_), static_cast<QWidget *>(saveButton_)}) {
        setTabOrder(prev, w);
        prev = w;
    }
}

// Brings the link, the button and the message in line with slug_, saving_, message_ and success_.
// Whatever changes one of these has to call it afterwards, as nothing else redraws them.
void StoreSettingsCard::_showState()
{
    slugLine_->setText(QStringLiteral("Public store link:  /s/") + slug_);
    saveButton_->setText(saving_.isBusy(kSave) ? QStringLiteral("SAVING…") : QStringLiteral("SAVE SETTINGS"));
    saveButton_->setAvailable(!saving_.isBusy(kSave));
    messageLabel_->setText(message());
    messageLabel_->setTextStyle(success_ ? T::small(ColorRole::ink).withWeight(700) : T::small(ColorRole::ink2));
    messageLabel_->setVisible(message_.has_value());
}

void StoreSettingsCard::_save()
{
    // A save asked for while one is running is dropped. Category edits made meanwhile are not lost
    // by that, since _send() picks them up itself.
    if (saving_.isBusy(kSave))
        return;
    const QString upi = upi_->text().trimmed();
    // An invalid UPI id stops the whole save, so the name and the categories are not sent either.
    if (!upiLooksValid(upi)) {
        message_ = QStringLiteral("That UPI id looks invalid (expected like name@bank).");
        success_ = false;
        _showState();
        return;
    }
    // Marked busy before _showState() reads it, which switches the label to "SAVING…" and makes
    // the button unavailable. The old message is cleared in the same step, so an earlier "Saved."
    // does not stand beside a running save.
    saving_.replace(kSave);
    message_.reset();
    _showState();
    _send(name_->text().trimmed(), upi);
}

void StoreSettingsCard::_send(const QString &name, const QString &upi)
{
    // The coroutine holds the list and the service, both outliving the card.
    auto saveUntilCurrent = [](ProfileService &service, std::shared_ptr<const List> list, QString name,
                               QString upi) -> QCoro::Task<StoreSettings> {
        // The lambda is gone once _send() returns, while the coroutine may still be waiting. It
        // therefore captures nothing and takes what it needs as parameters, which live in the
        // coroutine's own frame; name and UPI id are copies for the same reason.
        for (;;) {
            // Read before the request goes out. Sent at 3 edits, with a category added while
            // waiting, the count is 4 on return, so the answer is passed over and the list is sent
            // again; the loop ends once both numbers match. A failed request leaves the loop at
            // once.
            const int edits = list->edits;
            StoreSettings saved = co_await service.updateStoreSettings(list->categories, name, upi);
            // Edited while this save was out: the service has not seen the
            // edit yet, so the list goes again with this save's name and UPI id.
            if (list->edits == edits)
                co_return saved;
        }
    };
    within(this).run(saveUntilCurrent(lookup<ProfileService>(this), list_, name, upi),
                     [this](Outcome<StoreSettings> r) {
                         if (r.ok()) {
                             const StoreSettings &saved = r.value();
                             slug_ = saved.storeSlug;
                             // The loop has made sure that this answer covers the user's last
                             // edit, so replacing the list drops none. Name and UPI id are not
                             // written back, and the fields keep what was typed while the save
                             // ran.
                             _setCategories(saved.categories);
                             message_ = QStringLiteral("Saved.");
                             success_ = true;
                         } else {
                             // The list and the fields stay untouched after a failure, so pressing
                             // save again sends them as they stand.
                             message_ = r.message(QStringLiteral("Could not save."));
                             success_ = false;
                         }
                         // Both outcomes end the busy state, and before _showState(): the other
                         // way round the button would stay on "SAVING…" and unavailable.
                         saving_.clear();
                         _showState();
                     });
}

} // namespace ilv

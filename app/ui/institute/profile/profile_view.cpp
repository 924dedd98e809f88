/*
 * Builds the cards of the profile segment from one InstituteProfile: identity, counts, about text
 * and a summary of what is managed. The cards take their values while they are built and are not
 * updated afterwards, so a changed profile is shown by making a new ProfileView. EDIT runs
 * _edit(), which pushes the edit page and hands a saved profile to onChanged_, leaving the
 * replacement to whoever made this view. The two chips paint themselves and put text on the
 * clipboard when tapped.
 */
#include "ui/institute/profile/profile_view.h"

#include "theme/spacing.h"
#include "ui/institute/profile/profile_edit_page.h"
#include "ui/widgets/figure_grid.h"

#include "core/config.h"
#include "ui/widgets/common.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/copy_chip.h"
#include "ui/widgets/cover_card.h"
#include "ui/widgets/overlays.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ilv {

namespace {

// A chip's outline: surface, a 1-px line border, corner radius 6.
void paintChip(QPainter &p, const QWidget *w)
{
    const BrandTokens &b = BrandContext::brand(w);
    paintBox(p, w->rect(), Radius::control, b.surface, b.line);
}

// "ID", the identifier and COPY; a tap copies the identifier and shows
// COPIED for 1.6 s, counted from the first tap.
class IlvaranId : public Tappable {
public:
    IlvaranId(const QString &id, QWidget *parent) : Tappable(parent), id_(id)
    {
        setObjectName(QStringLiteral("IlvaranId"));
        _rename();
        mark_.setSingleShot(true);
        // Qt's default coarse timer may be off by five percent, about 80 ms in 1.6 s.
        mark_.setTimerType(Qt::PreciseTimer);
        mark_.setInterval(CopyChip::kMarkMs);
        connect(&mark_, &QTimer::timeout, this, [this] {
            copied_ = false;
            _rename();
        });
        connect(this, &QAbstractButton::clicked, this, [this] {
            // Every tap copies, even while the mark is showing: a second tap after 1 s sets the
            // clipboard again, but the mark still ends at 1.6 s.
            QGuiApplication::clipboard()->setText(id_);
            // The mark runs from the tap that set it; a repeat meanwhile
            // neither lengthens it nor leaves a stale end for a later mark.
            if (!mark_.isActive())
                mark_.start();
            copied_ = true;
            _rename();
        });
    }

    // Reserves room for COPIED even while COPY is shown, so the chip keeps its width when tapped.
    // The 20 is the 10 px of padding at both sides: with widths of 12, 80 and 44 the hint is 12 +
    // 6 + 80 + 8 + 44 + 20 = 170.
    QSize sizeHint() const override
    {
        return {qCeil(_labelW(QStringLiteral("ID")) + 6 + _monoW() + 8 + _labelW(QStringLiteral("COPIED"))) + 20, 26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintChip(p, this);
        // `x` is the left edge of the next piece and moves right past ID, the identifier and their
        // gaps; the steps must match those summed in sizeHint().
        qreal x = 10;
        p.setFont(_label());
        p.setPen(b.muted);
        p.drawText(QRectF(x, 0, 40, height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ID"));
        x += _labelW(QStringLiteral("ID")) + 6;
        p.setFont(_mono());
        p.setPen(b.ink);
        // What is left for the identifier after the gap, the word COPIED and the right padding. If
        // ID is 12 wide and COPIED 44, a chip of 170 leaves 170 - 28 - 8 - 44 - 10 = 80, and one
        // of 150 leaves 60, so a longer identifier is cut.
        const qreal room = width() - x - 8 - _labelW(QStringLiteral("COPIED")) - 10;
        // Cut in the middle; a huge id is first cut to both its ends, since
        // elidedText measures all it is given.
        const QString ends = id_.size() > 2 * kTextLineChars
                                 ? id_.left(kTextLineChars) + QChar(0x2026) + id_.right(kTextLineChars)
                                 : id_;
        const QString shown = QFontMetricsF(_mono()).elidedText(ends, Qt::ElideMiddle, room);
        p.drawText(QRectF(x, 0, room + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        // Advances by the text as drawn, so COPY follows a shortened identifier directly.
        x += QFontMetricsF(_mono()).horizontalAdvance(shown) + 8;
        p.setFont(_label());
        p.setPen(copied_ ? b.ink : b.muted);
        p.drawText(QRectF(x, 0, 80, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   copied_ ? QStringLiteral("COPIED") : QStringLiteral("COPY"));
        // Painted last, so the chip's fill does not cover it.
        paintFocusRing(p, rect(), Radius::control);
    }

private:
    static QFont _label() { return T::label(ColorRole::muted, TextSize::caption).font(); }
    static QFont _mono() { return T::mono(ColorRole::ink, TextSize::compact).font(); }
    static qreal _labelW(const QString &t) { return QFontMetricsF(_label()).horizontalAdvance(t); }
    // Measures the whole identifier, not the shortened one, so the size hint asks for enough room
    // to show it uncut.
    qreal _monoW() const { return lineAdvance(QFontMetricsF(_mono()), id_); }
    // Sets the button's text, which paintEvent() does not draw; Qt offers a button's text as its
    // accessible name by default. It has to run whenever copied_ changes, as it also asks for the
    // repaint that swaps the word.
    void _rename()
    {
        setText(QStringLiteral("ID ") + id_ + (copied_ ? QStringLiteral(" COPIED") : QStringLiteral(" COPY")));
        update();
    }

    QString id_;
    bool copied_ = false;
    QTimer mark_;
};

// The globe and PUBLIC PAGE; a tap copies the public page's address.
class PublicLink : public Tappable {
public:
    PublicLink(const QString &slug, QWidget *parent) : Tappable(parent), slug_(slug)
    {
        setObjectName(QStringLiteral("PublicLink"));
        setText(QStringLiteral("PUBLIC PAGE"));
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The address is put together at the tap: slug "my-school" gives the public web
            // address followed by "/s/my-school". The slug goes in as it is, without any encoding.
            QGuiApplication::clipboard()->setText(AppConfig::publicWeb() + QStringLiteral("/s/") + slug_);
            showMessage(this, QStringLiteral("Public page link copied."));
        });
    }

    QSize sizeHint() const override
    {
        // Adds up the globe (13), a gap (6), the label and 10 px of padding at both sides;
        // paintEvent() places its pieces by the same figures.
        return {qCeil(13 + 6 + QFontMetricsF(_label()).horizontalAdvance(text())) + 20, 26};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintChip(p, this);
        // Centres the globe by height: in a chip 26 high it starts at (26 - 13) / 2 = 6.5.
        paintIcon(p, Icon::globe, QRectF(10, (height() - 13) / 2.0, 13, 13), b.ink2);
        p.setFont(_label());
        p.setPen(b.ink2);
        // The label starts at 29, which is the padding of 10, the globe's 13 and the gap of 6.
        p.drawText(QRectF(29, 0, width() - 29, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintFocusRing(p, rect(), Radius::control);
    }

private:
    static QFont _label() { return T::label(ColorRole::ink2, TextSize::caption).font(); }
    QString slug_;
};

// Cover band, initials, name, subtitle and the two chips.
QWidget *identity(const InstituteProfile &profile)
{
    auto *card = new CoverCard(profile.name, {.band = 64, .avatar = 56});
    card->setObjectName(QStringLiteral("Identity"));
    auto *l = new QVBoxLayout(card);
    // The top margin starts from contentTop(), so the text follows the card's own cover measures
    // when the band or avatar size changes.
    l->setContentsMargins(CoverCard::kInset, card->contentTop() + 12, 16, 16);
    l->setSpacing(0);
    l->addWidget(new TextLabel(profile.name, T::display(ColorRole::ink)));
    l->addSpacing(Space::xxs);
    l->addWidget(new TextLabel(profile.subtitle(), T::small(ColorRole::muted)));
    const bool id = !profile.ilvaranId.isEmpty();
    const bool link = !profile.storeSlug.isEmpty();
    // Without an identifier and a slug neither the row nor the space above it is added, so the
    // card ends at the subtitle.
    if (id || link) {
        l->addSpacing(Space::ml);
        auto *row = new QHBoxLayout;
        row->setSpacing(Space::s);
        if (id)
            row->addWidget(new IlvaranId(profile.ilvaranId, card), 0);
        // Added even when there is no identifier, so a lone link still sits at the right edge.
        row->addStretch(1);
        if (link)
            row->addWidget(new PublicLink(profile.storeSlug, card), 0);
        l->addLayout(row);
    }
    return card;
}

// Six tiles: six columns above 520 px, else three; each 1.3 times as wide as high.
QWidget *statGrid(const InstituteStats &s)
{
    // The tiles are made without a parent and handed to the grid together; their order here is
    // their order on screen.
    QList<QWidget *> tiles;
    const auto tile = [&tiles](qint64 value, const QString &label, bool highlighted, bool dim) {
        auto *t = new StatTile(QString::number(value), label, {.highlighted = highlighted, .dim = dim});
        t->setObjectName(QStringLiteral("StatTile"));
        tiles.push_back(t);
    };
    tile(s.students, QStringLiteral("students"), true, false);
    tile(s.grades, QStringLiteral("grades"), false, false);
    tile(s.staff, QStringLiteral("staff"), false, false);
    tile(s.teaching, QStringLiteral("teaching"), false, false);
    tile(s.nonTeaching, QStringLiteral("non-teaching"), false, false);
    // The alumni count is the one shown dimmed, under the caption "on record".
    tile(s.alumni, QStringLiteral("on record"), false, true);
    auto *grid = new FigureGrid(tiles, {.wide = 6, .narrow = 3, .aspect = 1.3});
    grid->setObjectName(QStringLiteral("StatGrid"));
    return grid;
}

QWidget *atAGlance(const InstituteProfile &profile)
{
    const InstituteStats &s = profile.institute;
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins({});
    l->setSpacing(Space::m);
    l->addWidget(statGrid(s));
    QString note = QStringLiteral("Counted from your roster and staff list — nothing here is typed in, so it can’t "
                                  "drift.");
    // One year adds "1 academic year on ilvaran.", three add "3 academic years on ilvaran."; below
    // one the sentence is left out.
    if (s.years >= 1)
        note += QStringLiteral(" ") + QString::number(s.years) + QStringLiteral(" academic year") +
                (s.years == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" on ilvaran.");
    auto *noteLabel = new TextLabel(note, T::small(ColorRole::muted));
    noteLabel->setObjectName(QStringLiteral("GlanceNote"));
    l->addWidget(noteLabel);
    // An academic year of "2024-25" gives "Counted · 2024-25"; an empty one falls back to wording
    // that needs no year.
    const QString subtitle = s.academicYear.isEmpty() ? QStringLiteral("Counted from your roster")
                                                      : QStringLiteral("Counted · ") + s.academicYear;
    auto *card =
        new CollapseCard(QStringLiteral("At a glance"), {.subtitle = subtitle, .initiallyOpen = true}, content);
    card->setObjectName(QStringLiteral("AtAGlance"));
    return card;
}

// Shows the about text, the EDIT button and the details that have a value. The card does not open
// the editor itself: it runs the callable it was given.
class About : public Card {
public:
    About(const InstituteProfile &profile, const std::function<void()> &edit, QWidget *parent) : Card(parent)
    {
        setObjectName(QStringLiteral("About"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(Space::margins(Space::ml));
        l->setSpacing(0);
        auto *header = new QHBoxLayout;
        header->setSpacing(Space::s);
        header->addWidget(TextLabel::oneLine(QStringLiteral("About"), T::title(ColorRole::ink)), 1, Qt::AlignVCenter);
        auto *editButton = new Button(QStringLiteral("EDIT"), Button::Outlined);
        // A save replaces the whole view, and InstituteProfilePage does that under KeepPlace. The
        // key is the same in the old and the new view, so the new EDIT button can be matched with
        // the one that had the focus.
        setPlaceKey(editButton, QStringLiteral("profile/edit"));
        editButton->setIcon(Icon::pencil, 12);
        // The callable refers to the ProfileView that made it. With the card as context the
        // connection ends with the card, which is a child of that view.
        connect(editButton, &QAbstractButton::clicked, this, edit);
        header->addWidget(editButton, 0, Qt::AlignVCenter);
        l->addLayout(header);
        l->addSpacing(Space::sm);
        // An empty text is replaced by a muted prompt, so the card does not show a blank gap above
        // the rule.
        TextLabel *about = profile.about.isEmpty()
                               ? new TextLabel(QStringLiteral("No description yet — tell students and teachers what "
                                                              "your school is known for."),
                                               T::small(ColorRole::muted))
                               : new TextLabel(profile.about, T::body(ColorRole::ink));
        about->setObjectName(QStringLiteral("AboutText"));
        l->addWidget(about);
        l->addSpacing(Space::m);
        l->addWidget(new Rule(ColorRole::rule));
        // With showContact off both values become empty and the loop below drops their rows, so no
        // separate check is needed there.
        const QString phone = profile.showContact ? profile.phone : QString();
        const QString website = profile.showContact ? profile.website : QString();
        const QList<QPair<QString, QString>> rows = {{QStringLiteral("Board"), profile.board},
                                                     {QStringLiteral("Founded"), profile.founded},
                                                     {QStringLiteral("Address"), profile.fullAddress()},
                                                     {QStringLiteral("Phone"), phone},
                                                     {QStringLiteral("Website"), website}};
        for (const auto &[label, value] : rows) {
            // Skips before any spacing is added, so a missing value leaves no gap between the rows
            // around it.
            if (value.isEmpty())
                continue;
            l->addSpacing(Space::sm);
            auto *row = new QHBoxLayout;
            row->setSpacing(0);
            auto *name = TextLabel::oneLine(label.toUpper(), T::label(ColorRole::muted));
            // One fixed width for all labels makes the values line up in a column.
            name->setFixedWidth(84);
            row->addWidget(name, 0, Qt::AlignTop);
            row->addWidget(new TextLabel(value, T::small(ColorRole::ink)), 1);
            l->addLayout(row);
        }
        if (profile.contactHiddenButSet()) {
            l->addSpacing(Space::m);
            auto *note = new Callout(QStringLiteral("Your phone and website are saved but kept off your public page."),
                                     Icon::lock);
            note->setObjectName(QStringLiteral("Callout"));
            l->addWidget(note);
        }
    }
};

// A title over a value, with an outline and a chevron. The row handles no clicks; the note under
// the rows in manage() tells the user so.
class ManageRow : public QWidget {
public:
    ManageRow(const QString &title, const QString &value, QWidget *parent) : QWidget(parent)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(Space::m, Space::sm, Space::sm, Space::sm);
        l->setSpacing(Space::s);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(TextLabel::oneLine(title, T::title(ColorRole::ink)));
        texts->addWidget(TextLabel::oneLine(value, T::mono(ColorRole::muted, TextSize::compact)));
        l->addLayout(texts, 1);
        l->addWidget(new IlvIcon(Icon::chevronRight, 15, ColorRole::muted), 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The fill is transparent, so only the outline is drawn and the card's own colour shows
        // through.
        paintBox(p, rect(), Radius::box, Qt::transparent, BrandContext::brand(this).line);
    }
};

// Uses the same InstituteStats as statGrid(), so the students, staff and grades named here agree
// with the tiles. The "Batches" row shows the number of grades.
QWidget *manage(const InstituteStats &s)
{
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins({});
    l->setSpacing(Space::s);
    l->addWidget(new ManageRow(QStringLiteral("Students"), QString::number(s.students) + QStringLiteral(" on the roll"),
                               content));
    l->addWidget(new ManageRow(QStringLiteral("Trainers & staff"),
                               QString::number(s.staff) + QStringLiteral(" employed"), content));
    l->addWidget(new ManageRow(QStringLiteral("Batches"),
                               QString::number(s.grades) + QStringLiteral(" grades this year"), content));
    l->addSpacing(Space::hair);
    l->addWidget(new TextLabel(QStringLiteral("Open these from the hub — this card is a summary, not a shortcut."),
                               T::small(ColorRole::muted)));
    auto *card = new CollapseCard(QStringLiteral("Manage"), {}, content);
    card->setObjectName(QStringLiteral("Manage"));
    return card;
}

} // namespace

// The cards are built from the member profile_, because the parameter of nearly the same name has
// been moved from when the body runs.
ProfileView::ProfileView(InstituteProfile profile, std::function<void(InstituteProfile)> onChanged, QWidget *parent)
    : QWidget(parent), profile_(std::move(profile)), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("ProfileView"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::s);
    l->addWidget(identity(profile_));
    l->addWidget(atAGlance(profile_));
    l->addWidget(new About(
        profile_, [this] { _edit(); }, this));
    l->addWidget(manage(profile_.institute));
}

} // namespace ilv

namespace ilv {

// The edit page gets its own copy of profile_, so typing there changes nothing here. Leaving
// without a save gives an empty optional and no call. onChanged_ is checked as well, since calling
// an empty std::function throws. The call comes last because the receiver may answer it by
// replacing this view.
void ProfileView::_edit()
{
    nav::push(this, new ProfileEditPage(profile_), [this](std::optional<InstituteProfile> saved) {
        if (saved && onChanged_)
            onChanged_(std::move(*saved));
    });
}

} // namespace ilv

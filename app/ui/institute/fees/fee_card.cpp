/*
 * Draws a student's fee account as one line and runs the open card where payments for it are
 * recorded. FeeLine measures and paints the line, and the card's header paints the same line from
 * a pointer to the card's row_. A payment goes from _markPaid or _recordPayment through a question
 * to _send, then through reload_ and _reloaded to _ended, which lifts the busy mark. _build
 * remakes the term rows and ends in _refresh, which brings row_, the messages and the button
 * states to the widgets. When a payment leaves no usable new account, unsettled_ blocks further
 * payments until settle() lifts it. settle() has to come before setRow(), since it decides whether
 * the new row is compared with the old one.
 */
#include "ui/institute/fees/fee_card.h"

#include "core/async.h"
#include "services/student_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/box.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/text_functions.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ilv {

namespace {

// The busy key of the ad-hoc payment, which shares one set of keys with the terms (see termKey).
const QString kAdhoc = QStringLiteral("adhoc");
const QString kUnreachable = QStringLiteral("Could not reach ilvaran.");
const QString kRecorded = QStringLiteral("Payment recorded.");
// Shown when the payment went through but neither its reply nor the reload gave a balance to
// trust, so it asks for a refresh first. kListNotLoaded is the milder case where the reply already
// brought the new row, and kNotLoaded the one where it is unknown whether the payment went
// through.
const QString kRecordedNotLoaded = QStringLiteral(
    "Payment recorded. The new balance could not be loaded: refresh the list before taking another payment.");
const QString kListNotLoaded = QStringLiteral("Payment recorded. The fee list could not be loaded again.");
const QString kNotLoaded =
    QStringLiteral("The account could not be loaded again: refresh the list before trying another payment.");
const QString kNotRecorded = QStringLiteral("The account as loaded again shows no such payment: it was not recorded.");

// What a payment changes: the sum paid and the terms marked paid.
std::pair<qint64, int> paidState(const FeeRow &row)
{
    // Two of these are compared to find out whether an unanswered payment arrived. An account with
    // 5000 paid and one paid term gives {5000, 1}; if it loads again as {8000, 2} the payment is
    // taken as recorded, and if it is still {5000, 1} it is not.
    return {row.paid, int(std::count_if(row.terms.begin(), row.terms.end(), [](const FeeTerm &t) { return t.paid; }))};
}

// The prefix keeps terms apart from kAdhoc: a term named "adhoc" gets the key "term:adhoc" and is
// never busy because of an ad-hoc payment.
QString termKey(const QString &name) { return QStringLiteral("term:") + name; }

TextStyle amountStyle() { return T::mono(ColorRole::ink, TextSize::body, 700); }
TextStyle metaStyle() { return T::mono(ColorRole::ink2, FeeLine::kMetaSize); }

// The header of the open card: the summary line, with a turning chevron.
class CardHeader : public Tappable {
public:
    // The row belongs to the card and has to outlive the header's use of it. The card assigns new
    // values into the same object, so the pointer stays good, but the text and the description are
    // copies and need sync() after each assignment.
    CardHeader(const FeeRow *row, QWidget *parent) : Tappable(parent), row_(row)
    {
        setObjectName(QStringLiteral("FeeCardHeader"));
        // The padding plus one pixel is added above and below, and content() takes the same amount
        // off again, so the line is painted in exactly FeeLine::height().
        setFixedHeight(FeeLine::height() + 2 * (RollMetrics::kPadY + 1));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chevron_ = new IlvChevron(false, FeeLine::kChevron, ColorRole::muted, this);
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        a11y::setExpanded(this, true); // it closes the open card
        sync();
    }
    IlvChevron *chevron() const { return chevron_; }
    void sync()
    {
        setText(row_->fullName);
        setAccessibleDescription(FeeLine::accessibleText(*row_));
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QRectF c = content();
        // The same place where FeeLine::paint draws its own chevron, at the right edge and
        // centred, so the widget fills the room that paint leaves empty for a negative turn.
        chevron_->move(int(c.right()) - FeeLine::kChevron, int(c.center().y() - FeeLine::kChevron / 2.0));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const BrandTokens &t = BrandContext::brand(this);
        if (hovered() || isDown()) {
            QColor h = t.ink;
            h.setAlphaF(isDown() ? 0.06 : 0.03);
            QPainterPath clip;
            // The tint is cut to a rounded shape one pixel inside the left, top and right edges,
            // with the radius reduced by the same pixel, so it doesn't cover the card's outline
            // there.
            clip.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, 0), RollMetrics::kRadius - 1,
                                RollMetrics::kRadius - 1);
            p.save();
            p.setClipPath(clip);
            p.fillRect(rect(), h);
            p.restore();
        }
        // The turn of -1 tells paint to leave out the chevron, which here is a child widget that
        // turns by itself.
        FeeLine::paint(p, content(), *row_, -1, t);
        if (showsFocus())
            paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), RollMetrics::kRadius - 1);
    }

private:
    QRectF content() const
    {
        return QRectF(rect()).adjusted(RollMetrics::kPadX + 1, RollMetrics::kPadY + 1, -(RollMetrics::kPadX + 1),
                                       -(RollMetrics::kPadY + 1));
    }
    const FeeRow *row_;
    IlvChevron *chevron_;
};

// The small square before a term's name: filled once paid.
class Marker : public QWidget {
public:
    Marker(bool filled) : filled_(filled)
    {
        setFixedSize(10, 10);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &t = BrandContext::brand(this);
        paintBox(p, QRectF(rect()), 2, filled_ ? t.ink : QColor(Qt::transparent), filled_ ? t.ink : t.muted, 1.2);
    }

private:
    bool filled_;
};

QString termTagText(TermStatus s)
{
    switch (s) {
    case TermStatus::paid: return QStringLiteral("paid");
    case TermStatus::overdue: return QStringLiteral("overdue");
    case TermStatus::pending: return QStringLiteral("pending");
    case TermStatus::upcoming: return QStringLiteral("upcoming");
    }
    // The switch has no default, so a compiler can point out a state added later without a text. A
    // value outside the listed states gives an empty tag.
    return {};
}

TagTone termTagTone(TermStatus s)
{
    switch (s) {
    case TermStatus::paid: return TagTone::solid;
    case TermStatus::overdue: return TagTone::outline;
    // Pending and upcoming share the quiet tone; only the tag's text tells them apart.
    default: return TagTone::quiet;
    }
}

// One term: marker, name, amount and state; its dates, payment and
// remarks; MARK PAID once it has started and until it is paid.
class TermRow : public Box {
public:
    // The row is a snapshot: it copies what it shows from the term and never updates it, so a
    // changed account needs new rows from _build. Only the busy and payable states of its button
    // change later. The term's name serves as its identity for the busy key, the place key and the
    // payment call.
    TermRow(const FeeRow &row, const FeeTerm &term, std::function<void()> markPaid)
        : Box(ColorRole::paper), name_(term.name)
    {
        setObjectName(QStringLiteral("TermRow"));
        setAccessibleName(term.name);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(Space::margins(Space::m, Space::sm));
        l->setSpacing(Space::xxs);
        auto *top = new QHBoxLayout;
        top->setSpacing(Space::s);
        top->addWidget(new Marker(term.paid), 0, Qt::AlignVCenter);
        auto *name = TextLabel::oneLine(term.name, T::title(ColorRole::ink).withSize(TextSize::body));
        name->setObjectName(QStringLiteral("TermName"));
        top->addWidget(name, 1);
        auto *amount = TextLabel::oneLine(money(term.amount), T::mono(ColorRole::ink, TextSize::figure));
        amount->setObjectName(QStringLiteral("TermAmount"));
        top->addWidget(amount);
        auto *tag = new Tag(termTagText(term.status()), termTagTone(term.status()));
        tag->setObjectName(QStringLiteral("TermStatus"));
        top->addWidget(tag, 0, Qt::AlignVCenter);
        l->addLayout(top);

        const int indent = 18;
        const auto indented = [&](TextLabel *label) {
            label->setContentsMargins(indent, 0, 0, 0);
            l->addWidget(label);
            return label;
        };
        QStringList dates;
        if (!term.startDate.isEmpty())
            dates << QStringLiteral("Starts ") + term.startDate;
        if (!term.dueDate.isEmpty())
            dates << QStringLiteral("due ") + term.dueDate;
        auto *when = indented(new TextLabel(dates.join(QStringLiteral(" \u00b7 ")), T::small(ColorRole::muted)));
        when->setObjectName(QStringLiteral("TermDates"));
        // Without a start or due date the text is empty; the minimum keeps one line of height for
        // it all the same.
        when->setMinimumHeight(int(std::ceil(when->lineHeight())));
        if (term.paid) {
            // A term can be marked paid without a matching payment entry. Then this line is left
            // out and only the tag and the filled marker show it.
            if (const auto pay = row.paymentFor(term.name)) {
                QString text = QStringLiteral("Paid ") + pay->date;
                if (!pay->mode.isEmpty())
                    text += QStringLiteral(" \u00b7 ") + pay->mode;
                indented(new TextLabel(text, T::small(ColorRole::ink2)))->setObjectName(QStringLiteral("TermPaid"));
            }
        }
        if (!term.remarks.isEmpty())
            indented(new TextLabel(term.remarks, T::small(ColorRole::muted)))
                ->setObjectName(QStringLiteral("TermRemarks"));
        if (!term.paid) {
            if (term.started()) {
                button_ = new Button(QStringLiteral("MARK PAID"), Button::Filled);
                button_->setAccessibleName(QStringLiteral("MARK PAID, ") + term.name);
                // Names the button by its term and not by its position, so that the focus can be
                // found again on the new button after _build has replaced every row, even when the
                // order changed.
                setPlaceKey(button_, QStringLiteral("term:") + term.name + QStringLiteral("/markPaid"));
                auto *line = new QHBoxLayout;
                line->setContentsMargins(indent, 4, 0, 0);
                line->addWidget(button_);
                line->addStretch();
                l->addLayout(line);
                QObject::connect(button_, &QAbstractButton::clicked, this,
                                 [markPaid = std::move(markPaid)] { markPaid(); });
            } else {
                indented(TextLabel::oneLine(QStringLiteral("Opens ") + term.startDate,
                                            T::label(ColorRole::muted, TextSize::caps)))
                    ->setObjectName(QStringLiteral("TermOpens"));
            }
        }
    }
    const QString &name() const { return name_; }
    void setBusy(bool on)
    {
        // There is a button only for a term that has started and is unpaid. For other terms this
        // call and setPayable do nothing, so _refresh can call both on every row.
        if (button_)
            button_->setBusy(on);
    }
    void setPayable(bool on)
    {
        if (button_)
            button_->setAvailable(on);
    }
    bool hasHeightForWidth() const override { return true; }
    // The dates, payment and remarks can wrap, so the height depends on the width and is taken
    // from the layout.
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

private:
    QString name_;
    Button *button_ = nullptr;
};

// The terms latest due first, by plain text; terms without a due date last.
QList<FeeTerm> sortedTerms(QList<FeeTerm> terms)
{
    // The list is a copy, so the account keeps its own order. With due dates "2025-01-10", none
    // and "2025-04-10" the result is April, January, none. Terms with equal or no due dates
    // compare as equal, and the stable sort leaves them in the account's order.
    std::stable_sort(terms.begin(), terms.end(), [](const FeeTerm &a, const FeeTerm &b) {
        if (a.dueDate.isEmpty() != b.dueDate.isEmpty())
            return b.dueDate.isEmpty();
        return a.dueDate > b.dueDate;
    });
    return terms;
}

} // namespace

// The status texts

QString feeStatusText(const QString &status)
{
    if (status == QLatin1String("paid"))
        return QStringLiteral("Paid");
    if (status == QLatin1String("pending"))
        return QStringLiteral("Pending");
    if (status == QLatin1String("overdue"))
        return QStringLiteral("Overdue");
    if (status == QLatin1String("no-fee"))
        return QStringLiteral("No fee");
    // A status not known here is shown as it came, and an empty one stays empty, which makes
    // FeeLine::paint leave out the tag.
    return status;
}

TagTone feeStatusTone(const QString &status)
{
    if (status == QLatin1String("paid"))
        return TagTone::solid;
    if (status == QLatin1String("overdue"))
        return TagTone::outline;
    return TagTone::quiet;
}

// FeeLine

int FeeLine::height()
{
    // Measured once: every row asks for it.
    static const int h = [] {
        // The height is that of the tallest of the three columns: the avatar, the name over the
        // class line, and the balance over its tag. The tag counts even for an account without a
        // status, so all lines are equally high.
        const int text = lineHeightOf(T::title(ColorRole::ink)) + kLineGap + lineHeightOf(metaStyle());
        const int amount = lineHeightOf(amountStyle()) + kLineGap + TagPainter::size(QStringLiteral("A")).height();
        return std::max({kAvatar, text, amount});
    }();
    return h;
}

// Empty parts drop out together with their separators. Class "7", section "B" and ID "S12" give
// "7-B · S12"; without a section it is "7 · S12", and with nothing set the text is empty.
QString FeeLine::meta(const FeeRow &row)
{
    QStringList place;
    if (!row.className.isEmpty())
        place << row.className;
    if (!row.section.isEmpty())
        place << row.section;
    QStringList parts;
    if (!place.isEmpty())
        parts << place.join(QLatin1Char('-'));
    if (!row.instituteId.isEmpty())
        parts << row.instituteId;
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString FeeLine::accessibleText(const FeeRow &row)
{
    QStringList parts{row.fullName};
    if (!row.concession().isEmpty())
        parts << row.concession();
    if (!meta(row).isEmpty())
        parts << meta(row);
    parts << money(row.balance);
    if (!row.status.isEmpty())
        parts << feeStatusText(row.status);
    return parts.join(QStringLiteral(", "));
}

void FeeLine::paintCard(QPainter &p, const QRectF &card, bool concession, const BrandTokens &t)
{
    paintBox(p, card, RollMetrics::kRadius, t.surface, t.line);
    if (concession)
        paintBar(p, card, t);
}

void FeeLine::paintBar(QPainter &p, const QRectF &card, const BrandTokens &t)
{
    QPainterPath clip;
    clip.addRoundedRect(card, RollMetrics::kRadius, RollMetrics::kRadius);
    p.save();
    // The bar is a plain rectangle, so the card's rounded shape has to cut its corners.
    // Intersecting keeps a clip the caller has already set, and the save and restore bring it back
    // afterwards.
    p.setClipPath(clip, Qt::IntersectClip);
    p.fillRect(QRectF(card.left(), card.top(), kConcessionBar, card.height()), t.ink);
    p.restore();
}

// Lays the line out from both ends: the avatar at the left, then the chevron and the balance
// column from the right, each moving `right` inward. The name and the class line get what is left
// between them.
void FeeLine::paint(QPainter &p, const QRectF &c, const FeeRow &row, qreal turn, const BrandTokens &t)
{
    AvatarPainter::paint(p, QRectF(c.left(), c.center().y() - kAvatar / 2.0, kAvatar, kAvatar),
                         initialsOf(row.fullName), t);
    // A negative turn leaves the chevron's room empty (a widget draws it).
    qreal right = c.right();
    if (turn >= 0)
        paintIcon(p, Icon::chevronDown, QRectF(right - kChevron, c.center().y() - kChevron / 2.0, kChevron, kChevron),
                  t.muted, 180 * turn);
    // Taken off even when no chevron was drawn, so the balance stands at the same place in a
    // closed row and in the open card's header.
    right -= kChevron + kChevronGap;

    // The balance over the account's state, right-aligned.
    const TextStyle amount = amountStyle();
    const QString balance = money(row.balance);
    const QString status = feeStatusText(row.status).toUpper();
    const QSize ts = status.isEmpty() ? QSize() : TagPainter::size(status);
    const qreal amountW = std::ceil(QFontMetricsF(amount.font()).horizontalAdvance(balance));
    const qreal colW = std::max<qreal>(amountW, ts.width());
    const int amountH = lineHeightOf(amount);
    const qreal colH = amountH + (status.isEmpty() ? 0 : kLineGap + ts.height());
    const qreal colTop = c.top() + (c.height() - colH) / 2;
    paintTextLine(p, QRectF(right - colW, colTop, colW, amountH), balance, amount, t, Qt::AlignRight);
    if (!status.isEmpty())
        TagPainter::paint(p, QRectF(right - ts.width(), colTop + amountH + kLineGap, ts.width(), ts.height()), status,
                          feeStatusTone(row.status), t);
    right -= colW + kAmountGap;

    // The name with its concession, over the class and ID.
    const qreal left = c.left() + kAvatar + kAvatarGap;
    // On a very narrow line the fixed parts can use up more than there is; the room for the text
    // then stops at zero and doesn't turn negative.
    const qreal width = std::max<qreal>(0, right - left);
    const TextStyle title = T::title(ColorRole::ink);
    const TextStyle mono = metaStyle();
    const int titleH = lineHeightOf(title);
    const int monoH = lineHeightOf(mono);
    const qreal top = c.top() + (c.height() - (titleH + kLineGap + monoH)) / 2;
    const QString concession = row.concession().toUpper();
    const QSize cs = concession.isEmpty() ? QSize() : TagPainter::size(concession);
    // The concession takes at most half the room, so a long one can't push out the name. With a
    // width of 200, a tag needing 60 with its gap leaves the name 140, while one needing 120 is
    // held to 100.
    const qreal tagRoom = concession.isEmpty() ? 0 : std::min<qreal>(cs.width() + kTagGap, width / 2);
    const qreal nameW = paintTextLine(p, QRectF(left, top, width - tagRoom, titleH), row.fullName, title, t);
    // The tag follows the end of the painted name, not the right edge. It is left out when 12
    // pixels or less would remain for it after the gap.
    if (!concession.isEmpty() && tagRoom > kTagGap + 12) {
        const qreal x = left + nameW + kTagGap;
        TagPainter::paint(p, QRectF(x, top + (titleH - cs.height()) / 2.0, tagRoom - kTagGap, cs.height()), concession,
                          TagTone::outline, t);
    }
    paintTextLine(p, QRectF(left, top + titleH + kLineGap, width, monoH), meta(row), mono, t);
}

// FeeCard

FeeCard::FeeCard(FeeRow row, QString year, Reload reload, QWidget *parent)
    : QWidget(parent), row_(std::move(row)), year_(std::move(year)), reload_(std::move(reload))
{
    setObjectName(QStringLiteral("FeeCard"));
    setAccessibleName(row_.fullName);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(0);
    // The header gets the address of the member row_, not of the constructor's argument, which has
    // been moved from by now.
    auto *header = new CardHeader(&row_, this);
    header_ = header;
    l->addWidget(header_);
    auto *rule = new Rule(ColorRole::line);
    rule->setContentsMargins(1, 0, 1, 0);
    l->addWidget(rule);

    auto *body = new QWidget;
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(RollMetrics::kPadX + 1, 12, RollMetrics::kPadX + 1, RollMetrics::kPadY + 1);
    bl->setSpacing(Space::sm);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(Space::s);
    net_ = new StatTile(QString(), QString());
    net_->setObjectName(QStringLiteral("FeeNet"));
    paid_ = new StatTile(QString(), QStringLiteral("paid"), {.highlighted = true});
    paid_->setObjectName(QStringLiteral("FeePaid"));
    balance_ = new StatTile(QString(), QStringLiteral("balance"));
    balance_->setObjectName(QStringLiteral("FeeBalance"));
    for (StatTile *tile : {net_, paid_, balance_})
        tiles->addWidget(tile, 1);
    bl->addLayout(tiles);
    termsLabel_ = TextLabel::oneLine(QString(), T::label(ColorRole::muted));
    termsLabel_->setObjectName(QStringLiteral("TermsLabel"));
    bl->addWidget(termsLabel_);
    terms_ = new QWidget;
    termsLayout_ = new QVBoxLayout(terms_);
    termsLayout_->setContentsMargins({});
    termsLayout_->setSpacing(Space::s);
    bl->addWidget(terms_);
    errorBox_ = Callout::failure(QString());
    errorBox_->setObjectName(QStringLiteral("FeeCardError"));
    errorBox_->hide();
    // The card's messages are brought into view by the list once it has
    // placed the card at its new height (takeReveal), not before.
    markAlert(errorBox_, Reveal::No);
    bl->addWidget(errorBox_);
    noticeBox_ = new Callout(QString(), Icon::alertCircle);
    noticeBox_->setObjectName(QStringLiteral("FeeCardNotice"));
    noticeBox_->hide();
    bl->addWidget(noticeBox_);
    adhoc_ = new Button(QStringLiteral("RECORD AD-HOC PAYMENT"), Button::Outlined);
    adhoc_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bl->addWidget(adhoc_);
    l->addWidget(body);

    connect(header, &QAbstractButton::clicked, this, &FeeCard::closeRequested);
    // Esc in the open card closes it before it leaves the screen.
    nav::onEscape(this, [this] {
        if (!open_)
            return false;
        Q_EMIT closeRequested();
        return true;
    });
    connect(adhoc_, &QAbstractButton::clicked, this, &FeeCard::_recordPayment);
    // Has to come last: _refresh, which it ends in, writes to the tiles, the labels, both message
    // boxes and the ad-hoc button.
    _build();
}

QWidget *FeeCard::header() const { return header_; }

QWidget *FeeCard::takeReveal()
{
    // Only once the card stands at the height its content now asks for.
    if (!reveal_ || !isVisible() || height() != heightForWidth(width()))
        return nullptr;
    return std::exchange(reveal_, nullptr);
}

// Payments are sent for the year given to the card; the account's own year is used only when none
// was given.
QString FeeCard::paymentYear() const { return year_.isEmpty() ? row_.academicYear : year_; }

void FeeCard::setOpen(bool open)
{
    if (open_ == open)
        return;
    open_ = open;
    // The cast holds because the constructor makes header_ as a CardHeader and nothing replaces
    // it.
    static_cast<CardHeader *>(header_)->chevron()->setOpen(open);
}

void FeeCard::setRow(FeeRow row, QString year)
{
    row_ = std::move(row);
    year_ = std::move(year);
    setAccessibleName(row_.fullName);
    static_cast<CardHeader *>(header_)->sync();
    if (checking_) {
        // The account read after a failed payment tells whether it went through.
        checking_ = false;
        // Compares the new row with the state kept when the payment failed, so row_ must already
        // be assigned. Reading before_ is sound because settle() sets checking_ only when it has a
        // value, and _send clears the two together.
        notice_ = paidState(row_) != *before_ ? kRecorded : kNotRecorded;
        before_.reset();
    }
    _build();
}

// Ends the wait for a fresh account: payments are offered again and the old notice goes. Called
// after setRow() it would wipe the notice that setRow() has just set, and the comparison would
// wait for the next row.
void FeeCard::settle()
{
    if (!unsettled_ && notice_.isEmpty())
        return;
    // The failure gives way to what the fresh account shows (setRow).
    checking_ = unsettled_ && before_.has_value();
    // A failure message is cleared only when setRow() is about to replace it with an answer; any
    // other error stays.
    if (checking_)
        error_.clear();
    unsettled_ = false;
    notice_.clear();
    _refresh();
}

int FeeCard::heightForWidth(int w) const { return layout()->totalHeightForWidth(w); }

QSize FeeCard::sizeHint() const
{
    // Without a width yet, 480 is assumed, since the height can't be worked out for a width of
    // zero.
    const int w = width() > 0 ? width() : 480;
    return {w, heightForWidth(w)};
}

void FeeCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    FeeLine::paintCard(p, QRectF(rect()), !row_.concession().isEmpty(), BrandContext::brand(this));
}

void FeeCard::_build()
{
    {
        // The terms are made anew: a focused MARK PAID is found again by its
        // term, and when its term was paid the header keeps the focus; before
        // the busy marks, since a focused control marked busy stays enabled.
        KeepPlace keep(nullptr, this);
        keep.fallback(header_);
        clearLayoutLater(termsLayout_);
        const QList<FeeTerm> terms = sortedTerms(row_.terms);
        if (terms.isEmpty())
            termsLayout_->addWidget(new EmptyNote(QStringLiteral("No terms configured yet.")));
        // The term is captured by value: the sorted list ends with this block, and row_ may have
        // been replaced by the time the button is clicked.
        for (const FeeTerm &term : terms)
            termsLayout_->addWidget(new TermRow(row_, term, [this, term] { _markPaid(term); }));
    }
    orderTabsByLayout(this); // the terms, made anew, before the ad-hoc payment below them
    _refresh();
}

void FeeCard::_refresh()
{
    // A net below 1 is shown as a dash, not as a sum of zero. The label names the discount only
    // when there is one of at least 1.
    net_->setValue(row_.net < 1 ? QStringLiteral("\u2014") : money(row_.net));
    net_->setLabel(row_.discount < 1 ? QStringLiteral("total (net)")
                                     : QStringLiteral("net after \u2212") + money(row_.discount));
    paid_->setValue(money(row_.paid));
    balance_->setValue(money(row_.balance));
    termsLabel_->setText(QStringLiteral("TERM FEES \u00b7 ") +
                         (row_.academicYear.isEmpty() ? QStringLiteral("this year") : row_.academicYear));
    for (int i = 0; i < termsLayout_->count(); ++i)
        if (auto *term = dynamic_cast<TermRow *>(termsLayout_->itemAt(i)->widget())) {
            term->setBusy(busy_.isBusy(termKey(term->name())));
            term->setPayable(!unsettled_);
        }
    // Both tests compare with what the boxes show now, so they must run before the new texts are
    // set; afterwards every message would look old. A message already on show is not brought into
    // view again by a later refresh.
    const bool errorAppears = !error_.isEmpty() && (errorBox_->isHidden() || errorBox_->text() != error_);
    const bool noticeAppears = !notice_.isEmpty() && (noticeBox_->isHidden() || noticeBox_->text() != notice_);
    errorBox_->setText(error_);
    errorBox_->setVisible(!error_.isEmpty());
    noticeBox_->setText(notice_);
    noticeBox_->setVisible(!notice_.isEmpty());
    if (errorAppears)
        reveal_ = errorBox_;
    else if (noticeAppears && busy_.isEmpty())
        reveal_ = noticeBox_; // what a payment's end left ("Payment recorded. …") is seen where it stands
    else if (error_.isEmpty() && notice_.isEmpty())
        reveal_ = nullptr;
    adhoc_->setBusy(busy_.isBusy(kAdhoc));
    adhoc_->setAvailable(!unsettled_);
    update();
    Q_EMIT resized();
}

void FeeCard::_markPaid(const FeeTerm &term)
{
    // asking_ is shared with the ad-hoc sheet, so only one question is open at a time. The busy
    // key is the term's own, so a payment under way for one term doesn't stop another from being
    // asked about.
    if (asking_ || unsettled_ || busy_.isBusy(termKey(term.name)))
        return;
    asking_ = true;
    const QString message = QStringLiteral("Record ") + money(term.amount) + QStringLiteral(" as received for ") +
                            row_.fullName + QStringLiteral(". This adds a payment entry.");
    auto ask = confirmDialog(
        this, QStringLiteral("Mark ") + term.name + QStringLiteral(" paid?"), message, QStringLiteral("MARK PAID"),
        {.cancel = QStringLiteral("CANCEL"), .focusAction = true, .name = QStringLiteral("ConfirmPaid")});
    within(this).run(std::move(ask), [this, name = term.name](Outcome<bool> yes) {
        // Cleared before the answer is looked at, so cancelling or a failed dialog doesn't leave
        // the card unable to ask again.
        asking_ = false;
        // A write that ended meanwhile may have left nothing to pay.
        if (!yes.ok() || !yes.value() || unsettled_)
            return;
        _send(termKey(name), lookup<StudentService>(this).payTerm(row_.id, paymentYear(), name));
    });
}

void FeeCard::_recordPayment()
{
    if (asking_ || unsettled_ || busy_.isBusy(kAdhoc))
        return;
    asking_ = true;
    showSheet<PaymentAnswer>(this, new PaymentSheet(row_), [this](std::optional<PaymentAnswer> answer) {
        asking_ = false;
        // No answer means the sheet was left without a payment. unsettled_ is tested again because
        // another payment may have ended while the sheet was open.
        if (!answer || unsettled_)
            return;
        _send(kAdhoc, lookup<StudentService>(this).recordPayment(row_.id, paymentYear(), answer->amount, answer->mode,
                                                                 answer->note));
    });
}

// Marks the key busy, drops what the last payment left behind and waits for the reply. The key
// stays busy through the reload too, so reload_ has to call back with true or false in every case;
// otherwise the button would stay busy.
void FeeCard::_send(const QString &key, QCoro::Task<std::optional<FeeRow>> call)
{
    busy_.mark(key);
    error_.clear();
    notice_.clear();
    checking_ = false;
    before_.reset();
    _refresh();
    within(this).run(std::move(call), [this, key](Outcome<std::optional<FeeRow>> r) {
        if (const auto refused = r.api()) {
            // Refused: nothing was recorded, the row stands.
            error_ = refused->message();
            _ended(key);
            return;
        }
        // Recorded, or unknown after it was sent: the list loads again, and
        // until it has, the old balance is not offered for payment.
        bool fromReply = false;
        if (r.ok()) {
            const std::optional<FeeRow> &now = r.value();
            // The reply is taken only for the same student and the same academic year as the row
            // on show. Payments go to paymentYear(), which can differ from the row's year, and
            // such a reply must not replace the account shown here.
            if (now && now->id == row_.id && now->academicYear == row_.academicYear) {
                row_ = *now;
                static_cast<CardHeader *>(header_)->sync();
                _build();
                fromReply = true;
                Q_EMIT rowRecorded(row_);
            } else {
                notice_ = kRecorded;
            }
        } else {
            // "May have gone through" when it was sent and not answered.
            error_ = r.message(kUnreachable);
            // Kept before the reload is asked for, because setRow() overwrites row_ and the old
            // state would be lost for the comparison.
            before_ = paidState(row_);
        }
        // Set before _refresh so that the payment buttons are already off while the list loads.
        if (!fromReply)
            unsettled_ = true;
        _refresh();
        reload_(guard(this, [this, key, fromReply](bool loaded) { _reloaded(key, loaded, fromReply); }));
    });
}

void FeeCard::_reloaded(const QString &key, bool loaded, bool fromReply)
{
    if (!loaded) {
        // The reply's row is already on show, so only the list is out of date. Otherwise an empty
        // error_ means the payment was recorded, and a set one that its outcome is unknown. If
        // settle() has run in the meantime, the messages are left alone.
        if (fromReply)
            notice_ = kListNotLoaded;
        else if (unsettled_)
            notice_ = error_.isEmpty() ? kRecordedNotLoaded : kNotLoaded;
    }
    _ended(key);
}

void FeeCard::_ended(const QString &key)
{
    // Unmarked before the refresh, which reads the busy marks for the buttons and brings a new
    // notice into view only when no payment is left under way.
    busy_.unmark(key);
    _refresh();
}

} // namespace ilv

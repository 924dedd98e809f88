/*
 * Stacks a clickable header, a rule and a padded body in one column, and shows or hides the last
 * two on a click. The subtitle and badge are built even when absent, only hidden, so their setters
 * need just change text and visibility. The state lives in open_, which toggle carries to the
 * other parts. As header texts may wrap, resizeEvent and sizeHint together ask for a new height
 * when the width changes.
 */
#include "ui/widgets/collapse_card.h"

#include "theme/spacing.h"
#include "ui/widgets/accessible.h"

#include "ui/widgets/chevron.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/header_button.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/tag.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace ilv {

CollapseCard::CollapseCard(const QString &title, const Options &options, QWidget *child, QWidget *parent)
    : QWidget(parent), open_(options.initiallyOpen)
{
    using M = CollapseCardMetrics;
    auto *outer = new QVBoxLayout(this);
    // Keeps the children off the 1-px border that paintEvent draws on the card itself.
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    header_ = new HeaderButton;
    header_->setCardTop(M::kRadius);
    header_->setOpenBelow(open_);
    auto *row = new QHBoxLayout(header_);
    // The outer margin already gives 1 px, so a left padding of 14 is set as 13 and the content
    // starts 14 px from the card's edge.
    row->setContentsMargins(M::kHeaderLeft - 1, M::kHeaderTop - 1, M::kHeaderRight - 1, M::kHeaderBottom - 1);
    row->setSpacing(0);
    if (options.index) {
        index_ = new TextLabel(indexText(*options.index), T::mono(ColorRole::muted, M::kIndexSize, 700));
        index_->setWrapping(false);
        row->addWidget(index_, 0, Qt::AlignVCenter);
        row->addSpacing(M::kIndexGap);
        auto *vrule = new Rule(ColorRole::line);
        vrule->setFixedSize(1, M::kIndexRule);
        row->addWidget(vrule, 0, Qt::AlignVCenter);
        row->addSpacing(M::kIndexGap);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(M::kSubtitleGap);
    title_ = new TextLabel(title, T::title(ColorRole::ink));
    subtitle_ = new TextLabel(options.subtitle.value_or(QString()), T::small(ColorRole::ink2));
    if (!options.subtitle)
        subtitle_->hide();
    column->addWidget(title_);
    column->addWidget(subtitle_);
    row->addLayout(column, 1);
    badge_ = new Tag(options.badge.toString(), TagTone::quiet);
    row->addSpacing(M::kGap);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    // Validity decides, not the text: a badge of 0 is shown as "0".
    if (!options.badge.isValid())
        badge_->hide();
    row->addSpacing(M::kGap);
    chevron_ = new IlvChevron(open_, M::kChevron, ColorRole::muted);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    header_->setText(title);
    a11y::setExpanded(header_, open_);
    outer->addWidget(header_);

    rule_ = new Rule(ColorRole::line);
    outer->addWidget(rule_);
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(M::kBodyPad, M::kBodyPad, M::kBodyPad, M::kBodyPad);
    outer->addWidget(body_);
    rule_->setVisible(open_);
    body_->setVisible(open_);
    setChild(child);

    connect(header_, &QAbstractButton::clicked, this, &CollapseCard::toggle);
    // Maximum makes sizeHint the upper limit on height, so spare room in a column does not stretch
    // the card.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

// 3 gives "03" and 12 stays "12"; a longer number such as 123 is not cut.
QString CollapseCard::indexText(int index) { return QString::number(index).rightJustified(2, QLatin1Char('0')); }

QString CollapseCard::shownIndex() const { return index_ ? index_->text() : QString(); }

QAbstractButton *CollapseCard::header() const { return header_; }

void CollapseCard::toggle()
{
    open_ = !open_;
    rule_->setVisible(open_);
    body_->setVisible(open_);
    chevron_->setOpen(open_);
    header_->setOpenBelow(open_);
    a11y::setExpanded(header_, open_);
    update();
    // Emitted last, so a listener finds the card already in its new state.
    Q_EMIT toggled(open_);
}

void CollapseCard::setTitle(const QString &title)
{
    title_->setText(title);
    header_->setText(title);
}

void CollapseCard::setSubtitle(const std::optional<QString> &subtitle)
{
    subtitle_->setText(subtitle.value_or(QString()));
    subtitle_->setVisible(subtitle.has_value());
}

void CollapseCard::setBadge(const QVariant &badge)
{
    badge_->setText(badge.toString());
    badge_->setVisible(badge.isValid());
}

void CollapseCard::setChild(QWidget *child)
{
    // Without this return, passing the current child again would delete it and then add the dead
    // pointer to the layout.
    if (child_ == child)
        return;
    // The old content is destroyed at once, so pointers to it are invalid after this call. Null
    // leaves the body empty.
    delete child_;
    child_ = child;
    if (child_) {
        bodyLayout_->addWidget(child_);
        orderTabsByLayout(this); // a child made after the cards below is still reached before them
    }
}

QSize CollapseCard::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    // The base hint does not know the current width, so once there is one, the height is worked
    // out for it.
    if (width() > 0 && hasHeightForWidth())
        s.setHeight(heightForWidth(width()));
    return s;
}

void CollapseCard::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Wrapped texts in the header change the height the card needs.
    if (width() != hintedWidth_) {
        // Only a new width asks for another layout pass; the height change that follows does not
        // start one again. The initial -1 makes the first resize count.
        hintedWidth_ = width();
        updateGeometry();
    }
}

void CollapseCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), CollapseCardMetrics::kRadius, b.surface, b.line);
}

} // namespace ilv

#include "ui/institute/grade/section_actions.h"

#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/common.h"

#include <QFontMetricsF>
#include <cmath>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

namespace {

constexpr int kPadX = 12;
constexpr int kHeight = 34;
constexpr int kIcon = 14;
constexpr int kIconGap = 6;

TextStyle btnStyle(bool primary) { return T::label(primary ? ColorRole::onAccent : ColorRole::ink2); }

} // namespace

Btn::Btn(Icon icon, const QString &label, bool primary, QWidget *parent)
    : Tappable(parent), icon_(icon), primary_(primary)
{
    setText(label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (active_)
            Q_EMIT pressedActive();
    });
}

void Btn::setIcon(Icon icon)
{
    icon_ = icon;
    update();
}

void Btn::setLabel(const QString &label)
{
    setText(label);
    updateGeometry();
    update();
}

void Btn::setActive(bool on)
{
    active_ = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QSize Btn::sizeHint() const
{
    const QFontMetricsF fm(btnStyle(primary_).font());
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 2 * kPadX + kIcon + kIconGap, kHeight};
}

void Btn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    if (!active_)
        p.setOpacity(0.5);
    const QRectF box = QRectF(rect());
    if (primary_)
        paintBox(p, box, Radius::box, b.accent, b.accent);
    else
        paintBox(p, box, Radius::box, hovered() && active_ ? b.sunken : QColor(Qt::transparent), b.line);
    const QColor fg = primary_ ? b.onAccent : b.ink2;
    paintIcon(p, icon_, QRectF(kPadX, (height() - kIcon) / 2.0, kIcon, kIcon), fg);
    paintTextLine(p, QRectF(kPadX + kIcon + kIconGap, 0, width() - 2 * kPadX - kIcon - kIconGap, height()), text(),
                  btnStyle(primary_), b);
    p.setOpacity(1);
    paintFocusRing(p, box, Radius::box);
}

SectionActions::SectionActions(Actions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("SectionActions"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::sm);
    hint_ = new TextLabel({}, T::small(ColorRole::muted));
    hint_->setObjectName(QStringLiteral("SectionHint"));
    l->addWidget(hint_);
    auto *buttons = new QWidget;
    auto *wrap = new FlowLayout(buttons, 8);
    shuffle_ = new Btn(Icon::crossingArrows, QStringLiteral("Shuffle"));
    split_ = new Btn(Icon::scales, QStringLiteral("Split even"));
    add_ = new Btn(Icon::plus, QStringLiteral("Add section"));
    save_ = new Btn(Icon::disk, QStringLiteral("Save"), true);
    for (Btn *btn : {shuffle_, split_, add_, save_})
        wrap->addWidget(btn);
    l->addWidget(buttons);
    connect(shuffle_, &Btn::pressedActive, this, [this] { actions_.shuffle(); });
    connect(split_, &Btn::pressedActive, this, [this] { actions_.split(); });
    connect(add_, &Btn::pressedActive, this, [this] { actions_.add(); });
    connect(save_, &Btn::pressedActive, this, [this] { actions_.save(); });
}

void SectionActions::setState(bool canShuffle, bool hasSections, bool busy, bool saved)
{
    hint_->setText(canShuffle ? QStringLiteral("Reassign students across sections, or add a new one.")
                              : QStringLiteral("Add sections to organise students."));
    shuffle_->setVisible(canShuffle);
    split_->setVisible(canShuffle);
    save_->setVisible(hasSections);
    save_->setLabel(saved ? QStringLiteral("Saved") : QStringLiteral("Save"));
    save_->setIcon(saved ? Icon::tick : Icon::disk);
    for (Btn *btn : {shuffle_, split_, add_, save_})
        btn->setActive(!busy);
    layout()->invalidate();
    updateGeometry();
}

} // namespace ilv

/*
 * Provides the small painted parts from which screens are assembled. Most take their colours from
 * the brand during painting, not at construction, so a repaint is enough to pick up a changed
 * palette. Text that wraps is left to child TextLabels, while the frames behind it are drawn by
 * the parent's paintEvent. CollapseCard joins a clickable header to a body it shows or hides, and
 * Spinner repaints itself from a running animation.
 */
#include "ui/shell/shell_widgets.h"

#include "ui/shell/tappable.h"
#include "ui/shell/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ilv::shell {

// The upper-cased form is what is stored, so the painted text and the accessible name are the same
// string.
SectionLabel::SectionLabel(const QString &text, QWidget *parent) : QWidget(parent), text_(text.toUpper())
{
    setAccessibleName(text_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Measured with the same style and size that paintEvent uses; the two must change together or
    // the text may be cut.
    setFixedHeight(qCeil(QFontMetricsF(textStyle(Style::Label, 11).font).height()) + 2);
}

QSize SectionLabel::sizeHint() const { return {200, height()}; }

void SectionLabel::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    const QFont f = textStyle(Style::Label, 11).font;
    p.setFont(f);
    p.setPen(b.ink2);
    const qreal w = QFontMetricsF(f).horizontalAdvance(text_);
    p.drawText(QRectF(0, 0, w + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    // The line starts 10 px after the text, rounded up: text 80.4 wide puts it at x = 91. When the
    // text leaves no room, no line is drawn.
    const int x = qCeil(w) + 10;
    if (x < width())
        p.fillRect(QRect(x, height() / 2, width() - x, 1), b.line);
}

EmptyNote::EmptyNote(const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EmptyNote"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(18, 22, 18, 22);
    auto *label = new TextLabel(text, textStyle(Style::Small), &Brand::muted);
    // Zero lifts the line limit, so a long note wraps and makes the box taller.
    label->setMaxLines(0);
    label->setAlignment(Qt::AlignHCenter);
    l->addWidget(label);
}

void EmptyNote::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.line, 1));
    p.setBrush(b.sunken);
    // The half-pixel inset centres the 1-px pen on whole pixels; on the bare rectangle the
    // antialiased border would blur and lose its outer half.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// The roles are pointers to members of Brand, not colours, and are resolved against the current
// brand on each paint.
Box::Box(Role fill, Role border, qreal radius, QWidget *parent)
    : QWidget(parent), fill_(fill), border_(border), radius_(radius)
{
}

void Box::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.*border_, 1));
    p.setBrush(b.*fill_);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

IconBox::IconBox(const QString &icon, int size, Role role, QWidget *parent)
    : QWidget(parent), icon_(icon), role_(role)
{
    setFixedSize(size, size);
}

void IconBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawIcon(p, rect(), icon_, brand(this).*role_);
}

// Takes the first character of the first two words, so "anna maria lee" gives "AM" and a single
// word gives one letter. Runs of white space count as one separator, and a blank name gives "?".
QString initialsOf(const QString &name)
{
    const QStringList parts = name.trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    QString out = parts[0].left(1).toUpper();
    if (parts.size() > 1)
        out += parts[1].left(1).toUpper();
    return out;
}

Avatar::Avatar(int size, QWidget *parent) : QWidget(parent), size_(size)
{
    setObjectName(QStringLiteral("Avatar"));
    setFixedSize(size, size);
}

void Avatar::setText(const QString &initials)
{
    text_ = initials;
    setAccessibleName(initials);
    update();
}

void Avatar::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.line, 1));
    p.setBrush(b.sunken);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The text scales with the square: a size of 40 gives 12-px initials.
    p.setFont(textStyle(Style::Mono, size_ * 0.3, 700).font);
    p.setPen(b.ink2);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

Callout::Callout(const QString &text, const QString &icon, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Callout"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(12, 12, 12, 12);
    l->setSpacing(9);
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    l->addWidget(new IconBox(icon, 15, &Brand::ink2), 0, Qt::AlignTop);
    auto *label = new TextLabel(text, textStyle(Style::Small), &Brand::ink2);
    label->setMaxLines(0);
    l->addWidget(label, 1);
}

void Callout::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.line, 1));
    p.setBrush(b.sunken);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

namespace {
// The clickable top of a CollapseCard. It draws the chevron from `open` but never changes that
// flag itself; the card sets it and asks for the repaint.
class CollapseHeader : public Tappable {
public:
    CollapseHeader(const QString &title, const QString &subtitle, QWidget *parent) : Tappable(parent)
    {
        setName(title);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(14, 14, 12, 14);
        l->setSpacing(8);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *t = new TextLabel(title, textStyle(Style::Title), &Brand::ink);
        // The labels cover much of the header, so they let the mouse through and a click on the
        // text reaches the button.
        t->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(t);
        if (!subtitle.isEmpty()) {
            auto *s = new TextLabel(subtitle, textStyle(Style::Small), &Brand::ink2);
            s->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(s);
        }
        l->addLayout(texts, 1);
        // Holds back room for the chevron, which is painted rather than laid out: 16 px here plus
        // the right margin of 12 match the box in paintEvent.
        l->addSpacing(16);
    }
    bool open = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(width() - 12 - 16, (height() - 16) / 2.0, 16, 16);
        // With the origin at the middle of the box, the half turn flips the chevron in place
        // instead of swinging it across the header.
        p.translate(box.center());
        if (open)
            p.rotate(180);
        drawIcon(p, QRectF(-8, -8, 16, 16), QStringLiteral("chevronDown"), brand(this).muted);
        p.resetTransform();
        paintFocus(p, rect(), 10);
    }
};
} // namespace

// Adding `child` to the body's layout makes it a child widget of the body, so the card then owns
// it.
CollapseCard::CollapseCard(const QString &title, const QString &subtitle, bool initiallyOpen, QWidget *child,
                           QWidget *parent)
    : QWidget(parent), open_(initiallyOpen)
{
    setObjectName(QStringLiteral("CollapseCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *header = new CollapseHeader(title, subtitle, this);
    header_ = header;
    l->addWidget(header_);
    rule_ = new Box(&Brand::line, &Brand::line, 0);
    rule_->setFixedHeight(1);
    l->addWidget(rule_);
    body_ = new QWidget;
    auto *bl = new QVBoxLayout(body_);
    bl->setContentsMargins(14, 14, 14, 14);
    bl->addWidget(child);
    l->addWidget(body_);
    connect(header, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
    // Applies the starting state through the same path as a click, so the chevron, rule and body
    // agree from the beginning.
    setOpen(open_);
}

void CollapseCard::setOpen(bool open)
{
    open_ = open;
    // The cast holds because the constructor only ever stores a CollapseHeader in header_; its
    // type is local to this source file, which is why the member is a plain QWidget.
    static_cast<CollapseHeader *>(header_)->open = open;
    header_->update();
    rule_->setVisible(open);
    body_->setVisible(open);
}

void CollapseCard::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(b.line, 1));
    p.setBrush(b.surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

Spinner::Spinner(int size, QWidget *parent) : QWidget(parent), turn_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("Spinner"));
    setFixedSize(size, size);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(1000);
    // -1 repeats without end, giving one turn per second until the widget is destroyed along with
    // its animation.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    turn_->start();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(brand(this).ink, 2, Qt::SolidLine, Qt::RoundCap));
    // The inset leaves room for the 2-px pen and its round caps inside the widget.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign makes
    // the ring turn clockwise. At a value of 90 the arc starts at -1440 and spans 4320, which is
    // 270 degrees.
    p.drawArc(r, int(-turn_->currentValue().toReal() * 16), 270 * 16);
}

} // namespace ilv::shell

#include "ui/login/form_parts.h"

#include "ui/login/look.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedLayout>

namespace ilv::login {

Tappable::Tappable(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void Tappable::paintFocus(QPainter &p, const QRectF &r, qreal radius) const
{
    QPen pen(tokens(this).ink, 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

FilledButton::FilledButton(const QString &text, const QString &trailingIcon, QWidget *parent)
    : Tappable(parent), icon_(trailingIcon)
{
    setText(text);
    setAccessibleName(text);
    setFont(labelFont(11));
}

void FilledButton::setBusy(bool on)
{
    if (busy_ == on)
        return;
    busy_ = on;
    if (on) {
        ring_ = new Ring(15, 1.8, Role::OnAccent, this);
        ring_->move((width() - 15) / 2, (height() - 15) / 2);
        ring_->show();
    } else {
        delete ring_;
        ring_ = nullptr;
    }
    update();
}

void FilledButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokens(this);
    QColor fill = t.accent;
    QColor ink = t.onAccent;
    if (!isEnabled() && !busy_) {
        fill = t.muted;
        fill.setAlphaF(0.22);
        ink = t.muted;
    }
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);
    if (hasFocus()) {
        p.setPen(QPen(t.ink, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
    }
    if (ring_) {
        ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
        return;
    }
    p.setFont(font());
    p.setPen(ink);
    const QFontMetrics fm(font());
    const int textW = fm.horizontalAdvance(text());
    const int iconW = icon_.isEmpty() ? 0 : 16 + 8;
    int x = (width() - textW - iconW) / 2;
    p.drawText(QRect(x, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!icon_.isEmpty())
        p.drawPixmap(x + textW + 8, (height() - 16) / 2, iconPixmap(icon_, 16, ink, devicePixelRatioF()));
}

EyeToggle::EyeToggle(QLineEdit *field, int iconSize) : Tappable(field), field_(field), iconSize_(iconSize)
{
    setObjectName(QStringLiteral("EyeToggle"));
    setFixedSize(iconSize + 12, iconSize + 12);
    connect(this, &QAbstractButton::clicked, this, [this] {
        field_->setEchoMode(field_->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        _sync();
    });
    _sync();
}

void EyeToggle::_sync()
{
    const bool hidden = field_->echoMode() == QLineEdit::Password;
    setText(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    setAccessibleName(text());
    setToolTip(text());
    update();
}

void EyeToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tokens t = tokens(this);
    const bool hidden = field_->echoMode() == QLineEdit::Password;
    const int o = (width() - iconSize_) / 2;
    p.drawPixmap(o, o, iconPixmap(hidden ? QStringLiteral("eye") : QStringLiteral("eyeOff"), iconSize_, t.muted,
                                  devicePixelRatioF()));
    if (hasFocus())
        paintFocus(p, QRectF(rect()), 6);
}

Rule::Rule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

void Rule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), tokens(this).line);
}

namespace {
// Keeps a field's start and end pieces in place as it resizes.
class Decor : public QObject {
public:
    Decor(QLineEdit *field) : QObject(field), field_(field) { field->installEventFilter(this); }
    QWidget *lead = nullptr;
    QWidget *trail = nullptr;
    void place()
    {
        if (lead)
            lead->move(14, (field_->height() - lead->height()) / 2);
        if (trail)
            trail->move(field_->width() - trail->width() - 8, (field_->height() - trail->height()) / 2);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            place();
        return false;
    }

private:
    QLineEdit *field_;
};

Decor *decorOf(QLineEdit *field)
{
    for (QObject *child : field->children())
        if (auto *d = dynamic_cast<Decor *>(child))
            return d;
    return new Decor(field);
}
} // namespace

QLineEdit *makeField(const QString &hint, QWidget *next)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setFont(monoFont(13));
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (next)
        moveOnReturn(field, next);
    return field;
}

void moveOnReturn(QLineEdit *field, QWidget *next)
{
    QObject::connect(field, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
}

void addLeadIcon(QLineEdit *field, const QString &icon)
{
    Decor *d = decorOf(field);
    d->lead = new Icon(icon, 16, Role::Muted, field);
    field->setProperty("lead", true);
    d->place();
}

EyeToggle *addEyeToggle(QLineEdit *field, int iconSize)
{
    Decor *d = decorOf(field);
    auto *eye = new EyeToggle(field, iconSize);
    d->trail = eye;
    field->setProperty("trail", true);
    d->place();
    return eye;
}

namespace {
QStackedLayout *pageStack(QWidget *from)
{
    for (QWidget *w = from; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("Root"))
            if (QWidget *host = w->parentWidget())
                if (auto *stack = qobject_cast<QStackedLayout *>(host->layout()); stack && stack->indexOf(w) >= 0)
                    return stack;
    return nullptr;
}
} // namespace

void pushPage(QWidget *from, QWidget *page)
{
    if (QStackedLayout *stack = pageStack(from)) {
        stack->addWidget(page);
        stack->setCurrentWidget(page);
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->resize(from->window()->size());
    page->show();
}

void popPage(QWidget *page)
{
    QWidget *host = page->parentWidget();
    if (auto *stack = host ? qobject_cast<QStackedLayout *>(host->layout()) : nullptr) {
        stack->removeWidget(page);
        page->hide();
        page->deleteLater();
        if (stack->count() > 0)
            stack->setCurrentIndex(stack->count() - 1);
        return;
    }
    page->close();
}

FlowRow::FlowRow(QWidget *parent, int spacing) : QLayout(parent), spacing_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowRow::addItem(QLayoutItem *item) { items_.append(item); }

QLayoutItem *FlowRow::takeAt(int i)
{
    if (i < 0 || i >= items_.size())
        return nullptr;
    return items_.takeAt(i);
}

QSize FlowRow::minimumSize() const
{
    QSize s;
    for (QLayoutItem *item : items_)
        s = s.expandedTo(item->minimumSize());
    return s;
}

void FlowRow::setGeometry(const QRect &r)
{
    QLayout::setGeometry(r);
    _place(r, true);
}

int FlowRow::_place(const QRect &r, bool apply) const
{
    // Lines are gathered first so items can be centred on their line.
    int y = r.y();
    int i = 0;
    while (i < items_.size()) {
        int lineWidth = 0;
        int lineHeight = 0;
        int j = i;
        for (; j < items_.size(); ++j) {
            const QSize s = items_[j]->sizeHint();
            const int w = lineWidth + (j > i ? spacing_ : 0) + s.width();
            if (j > i && w > r.width())
                break;
            lineWidth = w;
            lineHeight = qMax(lineHeight, s.height());
        }
        if (apply) {
            int x = r.x();
            for (int k = i; k < j; ++k) {
                const QSize s = items_[k]->sizeHint();
                items_[k]->setGeometry(QRect(QPoint(x, y + (lineHeight - s.height()) / 2), s));
                x += s.width() + spacing_;
            }
        }
        y += lineHeight + spacing_;
        i = j;
    }
    return qMax(0, y - r.y() - spacing_);
}

} // namespace ilv::login

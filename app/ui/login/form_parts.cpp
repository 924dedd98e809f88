#include "ui/login/form_parts.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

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
    QPen pen(palette().color(QPalette::Highlight), 1.5);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
}

QLineEdit *makeField(const QString &hint, QWidget *next)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (next)
        moveOnReturn(field, next);
    return field;
}

void moveOnReturn(QLineEdit *field, QWidget *next)
{
    QObject::connect(field, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
}

QToolButton *addEyeToggle(QLineEdit *field, int iconSize)
{
    auto *eye = new QToolButton(field);
    eye->setObjectName(QStringLiteral("EyeToggle"));
    eye->setCursor(Qt::PointingHandCursor);
    eye->setFocusPolicy(Qt::StrongFocus);
    eye->setAutoRaise(true);
    eye->setIconSize(QSize(iconSize, iconSize));
    auto sync = [field, eye] {
        const bool hidden = field->echoMode() == QLineEdit::Password;
        eye->setAccessibleName(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
        eye->setToolTip(eye->accessibleName());
        eye->setText(hidden ? QStringLiteral("show") : QStringLiteral("hide"));
    };
    QObject::connect(eye, &QToolButton::clicked, field, [field, sync] {
        field->setEchoMode(field->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        sync();
    });
    sync();
    return eye;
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
    // Lines are gathered first so each can be centred.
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
            int x = r.x() + qMax(0, (r.width() - lineWidth) / 2);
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

#include "ui/login/form_parts.h"


#include <QEvent>
#include <QStyle>
#include <QKeyEvent>
#include <QPainter>

namespace ilv::login {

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
    setToolTip(text());
    update();
}

void EyeToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    const bool hidden = field_->echoMode() == QLineEdit::Password;
    const qreal o = (width() - iconSize_) / 2.0;
    paintIcon(p, hidden ? Icon::eye : Icon::eyeOff, QRectF(o, o, iconSize_, iconSize_), b.muted);
    paintFocusRing(p, QRectF(rect()), 6);
}

namespace {
// Keeps a field's start and end pieces in place as it resizes.
class Decor : public QObject {
public:
    explicit Decor(QLineEdit *field) : QObject(field), field_(field) { field->installEventFilter(this); }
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

void repolish(QWidget *w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}
} // namespace

void growWithText(QWidget *box)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    box->setSizePolicy(policy);
}

QLineEdit *makeField(const QString &hint, QWidget *next)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setFont(T::mono(ColorRole::ink, 13).font());
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (next)
        moveOnReturn(field, next);
    return field;
}

void moveOnReturn(QLineEdit *field, QWidget *next)
{
    QObject::connect(field, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
}

void addLeadIcon(QLineEdit *field, Icon icon)
{
    Decor *d = decorOf(field);
    auto *mark = new IlvIcon(icon, 16, ColorRole::muted, field);
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->lead = mark;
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

void setFlagged(QLineEdit *field, bool on)
{
    if (field->property("flagged").toBool() == on)
        return;
    field->setProperty("flagged", on);
    repolish(field);
}

QString formSheet()
{
    const BrandTokens &b = BrandContext::brand();
    return QStringLiteral(
               "QLineEdit { lineedit-password-character: 8226; }"
               "QLineEdit[flagged=\"true\"] { border: 1.4px solid %1; }"
               "QLineEdit[flagged=\"true\"]:focus { border: 2px solid %1; }"
               "QLineEdit[lead=\"true\"] { padding-left: 40px; }"
               "QLineEdit[lead=\"true\"]:focus { padding-left: 39px; }"
               "QLineEdit[trail=\"true\"] { padding-right: 40px; }"
               "QLineEdit[trail=\"true\"]:focus { padding-right: 39px; }")
        .arg(b.ink.name());
}

FormSheet::FormSheet(QWidget *page) : QObject(page), page_(page), dark_(BrandContext::brand().dark)
{
    page->setStyleSheet(formSheet());
    page->installEventFilter(this);
}

bool FormSheet::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == page_ && (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)) {
        const BrandTokens &b = BrandContext::brand();
        if (b.dark != dark_) {
            dark_ = b.dark;
            page_->setStyleSheet(formSheet());
        }
    }
    return false;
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

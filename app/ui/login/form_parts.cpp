#include "ui/login/form_parts.h"



namespace ilv::login {

void growWithText(QWidget *box)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    box->setSizePolicy(policy);
}

Input *makeField(const QString &hint, QWidget *next)
{
    auto *field = new Input(hint);
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (next)
        field->setNext(next);
    return field;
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

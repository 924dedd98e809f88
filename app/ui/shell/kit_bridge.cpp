#include "ui/shell/kit_bridge.h"

#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ilv::shell {

namespace {

Icon iconNamed(const QString &name)
{
    static const QHash<QString, Icon> byName = [] {
        QHash<QString, Icon> all;
        for (int i = 0; i < kIconCount; ++i)
            all.insert(iconName(Icon(i)), Icon(i));
        return all;
    }();
    return byName.value(name, Icon::circle);
}

// A pushed page follows the size of the window it covers.
class Cover : public QObject {
public:
    Cover(QWidget *page, QWidget *window) : QObject(page), page_(page)
    {
        window->installEventFilter(this);
        page->setGeometry(window->rect());
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Resize && page_)
            page_->setGeometry(static_cast<QWidget *>(o)->rect());
        return false;
    }

private:
    QPointer<QWidget> page_;
};

} // namespace

Brand brand(const QWidget *w)
{
    const BrandTokens &t = BrandContext::brand(w);
    return {t.paper, t.surface, t.sunken, t.ink, t.ink2, t.muted, t.line, t.rule, t.accent, t.onAccent, t.dark};
}

QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

TextStyle textStyle(Style s, qreal size, int weight)
{
    ilv::TextStyle style;
    switch (s) {
    case Style::Display: style = T::display(ColorRole::ink); break;
    case Style::Title: style = T::title(ColorRole::ink); break;
    case Style::Body: style = T::body(ColorRole::ink); break;
    case Style::Small: style = T::small(ColorRole::ink); break;
    case Style::Label: style = T::label(ColorRole::ink, size > 0 ? size : 10.5); break;
    case Style::Mono: style = T::mono(ColorRole::ink, size > 0 ? size : 13, weight > 0 ? weight : 600); break;
    }
    if (size > 0)
        style = style.withSize(size);
    if (weight > 0)
        style = style.withWeight(weight);
    return {style.font(), style.lineHeight, style.size};
}

QPixmap icon(const QString &name, int size, const QColor &color, qreal dpr)
{
    return iconPixmap(iconNamed(name), size, color, dpr);
}

void drawIcon(QPainter &p, const QRectF &box, const QString &name, const QColor &color)
{
    paintIcon(p, iconNamed(name), box, color);
}

void push(QWidget *from, QWidget *page)
{
    QWidget *window = from->window();
    page->setParent(window);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, brand(from).paper);
    page->setPalette(pal);
    new Cover(page, window);
    page->show();
    page->raise();
    page->setFocus();
}

void pop(QWidget *from)
{
    QWidget *page = from;
    while (page->parentWidget() && page->parentWidget() != page->window())
        page = page->parentWidget();
    if (page != page->window())
        page->deleteLater();
}

void showMessage(QWidget *from, const QString &text, int ms)
{
    QWidget *window = from->window();
    const Brand b = brand(from);
    auto *label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("FloatingMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyle(Style::Body, 12).font);
    label->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:8px;padding:12px 16px;")
                             .arg(b.accent.name(), b.onAccent.name()));
    label->adjustSize();
    label->move((window->width() - label->width()) / 2, window->height() - label->height() - 24);
    label->show();
    label->raise();
    QTimer::singleShot(ms, label, &QObject::deleteLater);
}

} // namespace ilv::shell

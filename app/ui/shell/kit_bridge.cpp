/*
 * Maps the shell's colours, text styles and icon names onto the app's theme and icon set, and runs
 * page navigation without keeping a list of pages. The stack lives in the widget tree: push makes
 * the page a sibling of the current screen, and a Cover owned by the page remembers which screen
 * it hid. push and pop both climb from the widget they are given to the screen around it, so a
 * nested control is a valid argument. Deleting a page deletes its Cover, and that brings the
 * screen below back.
 */
#include "ui/shell/kit_bridge.h"

#include "main/root.h"
#include "theme/tokens.h"
#include "ui/widgets/grid_background.h"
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
    // Built once, on the first call, from the icon set's own names, so an icon added below
    // kIconCount is found here without a second list to maintain.
    static const QHash<QString, Icon> byName = [] {
        QHash<QString, Icon> all;
        for (int i = 0; i < kIconCount; ++i)
            all.insert(iconName(Icon(i)), Icon(i));
        return all;
    }();
    // An unknown name draws the circle instead of failing.
    return byName.value(name, Icon::circle);
}

// A pushed page covers the window and follows its size; the screen below
// is hidden meanwhile and shown again when the page goes.
class Cover : public QObject {
public:
    // Being a child of the page, the Cover lives exactly as long as the page needs it, and Qt
    // drops the event filter when it is destroyed.
    Cover(QWidget *page, QWidget *window, QWidget *below) : QObject(page), page_(page), below_(below)
    {
        window->installEventFilter(this);
        page->setGeometry(window->rect());
        if (below_)
            below_->hide();
    }
    ~Cover() override
    {
        // The pointer is guarded because the lower screen may be destroyed first; it then reads as
        // null.
        if (below_)
            below_->show();
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Resize && page_)
            page_->setGeometry(static_cast<QWidget *>(o)->rect());
        // False passes the event on, so the window still handles its own resize.
        return false;
    }

private:
    QPointer<QWidget> page_;
    QPointer<QWidget> below_;
};

// The whole screen that holds `w`: the child of the window, of the home
// screen or of the backdrop, whichever comes first going up.
bool holdsScreens(const QWidget *w)
{
    return w->isWindow() || qobject_cast<const Root *>(w) || qobject_cast<const GridBackground *>(w);
}

QWidget *screenOf(QWidget *w)
{
    // For a button inside a bar inside a page, the climb ends at the page, because the page's
    // parent is the first widget that holds screens.
    while (w->parentWidget() && !holdsScreens(w->parentWidget()))
        w = w->parentWidget();
    return w->parentWidget() ? w : nullptr;
}

} // namespace

Brand brand(const QWidget *w)
{
    const BrandTokens &t = BrandContext::brand(w);
    // Filled by position, so this order must match the field order of Brand.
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
    // Label and Mono are given their size up front: with none passed, Label gets 10.5 and Mono
    // gets 13 at weight 600.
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
    QWidget *below = screenOf(from);
    // Without a surrounding screen, `from` has no parent; the page then goes straight onto its
    // window and nothing is hidden.
    QWidget *window = below ? below->parentWidget() : from->window();
    page->setParent(window);
    // Drawn over the window's backdrop like every screen.
    page->setAutoFillBackground(false);
    new Cover(page, window, below);
    // setParent leaves a widget hidden, so the page has to be shown explicitly after the move.
    page->show();
    page->raise();
    page->setFocus();
}

void pop(QWidget *from)
{
    if (QWidget *page = screenOf(from)) {
        page->hide();
        // Deletion is deferred because pop may run inside a click of a control on this very page;
        // the hide takes effect at once.
        page->deleteLater();
    }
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
    // The size must be settled before the move, which centres by it: a label 200 wide in a window
    // 400 wide lands at x = 100.
    label->adjustSize();
    label->move((window->width() - label->width()) / 2, window->height() - label->height() - 24);
    label->show();
    label->raise();
    // With the label as context, the timer does nothing if the window has already taken the label
    // down.
    QTimer::singleShot(ms, label, &QObject::deleteLater);
}

} // namespace ilv::shell

/*
 * Lays out and paints a fixed-height title row with an optional back control. Clicking back hands
 * the bar itself to pop, which climbs to the page around it, so the bar needs no pointer to that
 * page.
 */
#include "ui/shell/page_bar.h"

#include "ui/shell/kit_bridge.h"
#include "ui/shell/tappable.h"
#include "ui/shell/text_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace ilv {

using namespace shell;

namespace {
class BackButton : public Tappable {
public:
    explicit BackButton(QWidget *parent) : Tappable(parent)
    {
        setName(QStringLiteral("Back"));
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Moving the origin to the right edge before flipping keeps the drawing inside the
        // control: x becomes 36 - x, so the icon box from 8 to 28 maps onto itself.
        p.translate(width(), 0);
        p.scale(-1, 1); // the right chevron, turned to point back
        drawIcon(p, QRectF(8, 8, 20, 20), QStringLiteral("chevronRight"), brand(this).ink);
        // The focus ring is drawn in plain widget coordinates, so the mirroring must be undone
        // first.
        p.resetTransform();
        paintFocus(p, rect(), 8);
    }
};
} // namespace

PageBar::PageBar(const QString &title, bool back, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageBar"));
    setFixedHeight(56);
    auto *l = new QHBoxLayout(this);
    // The bottom pixel is kept free for the line drawn in paintEvent.
    l->setContentsMargins(back ? 8 : 20, 0, 16, 1);
    l->setSpacing(6);
    if (back) {
        auto *b = new BackButton(this);
        connect(b, &QAbstractButton::clicked, this, [this] { pop(this); });
        l->addWidget(b);
    }
    l->addWidget(new TextLabel(title, textStyle(Style::Title, 16), &Brand::ink), 1);
}

void PageBar::paintEvent(QPaintEvent *)
{
    const Brand b = brand(this);
    QPainter p(this);
    p.fillRect(rect(), b.paper);
    p.fillRect(QRect(0, height() - 1, width(), 1), b.line);
}

} // namespace ilv

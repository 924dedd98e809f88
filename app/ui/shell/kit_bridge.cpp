#include "ui/shell/kit_bridge.h"

#include "main/app_scope.h"
#include "state/settings_controller.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>

namespace ilv::shell {

namespace {

Brand lightSet()
{
    return {QColor(0xF7F6F0), QColor(0xFFFFFF), QColor(0xEEF0F8), QColor(0x161E42), QColor(0x2B3560),
            QColor(0x545E80), QColor(0xD3D9EC), QColor(0xE9ECF7), QColor(0x2B4FDB), QColor(0xFFFFFF), false};
}

Brand darkSet()
{
    return {QColor(0x0C132C), QColor(0x131C3A), QColor(0x1B2549), QColor(0xD6E0FF), QColor(0xBEC9F0),
            QColor(0x96A5CD), QColor(0x2A3A6B), QColor(0x182142), QColor(0x8CADFF), QColor(0x0C132C), true};
}

QString svg(const char *body, const char *width = "1.8")
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
                          "stroke=\"currentColor\" stroke-linecap=\"round\" stroke-linejoin=\"round\" "
                          "stroke-width=\"%1\">%2</svg>")
        .arg(QLatin1String(width), QLatin1String(body));
}

const QHash<QString, QString> &icons()
{
    static const QHash<QString, QString> all = {
        {"grid", svg("<rect x=\"4\" y=\"4\" width=\"6.5\" height=\"6.5\" rx=\"1.5\"/>"
                     "<rect x=\"13.5\" y=\"4\" width=\"6.5\" height=\"6.5\" rx=\"1.5\"/>"
                     "<rect x=\"4\" y=\"13.5\" width=\"6.5\" height=\"6.5\" rx=\"1.5\"/>"
                     "<rect x=\"13.5\" y=\"13.5\" width=\"6.5\" height=\"6.5\" rx=\"1.5\"/>")},
        {"book", svg("<path d=\"M5 19V6a2 2 0 0 1 2-2h12v13H7a2 2 0 0 0-2 2zm0 0a2 2 0 0 0 2 2h12\"/>")},
        {"user", svg("<circle cx=\"12\" cy=\"8\" r=\"4\"/><path d=\"M4.5 20.5c1.2-3.8 4-5.5 7.5-5.5s6.3 1.7 7.5 5.5\"/>")},
        {"chevronRight", svg("<path d=\"M9 5l7 7-7 7\"/>")},
        {"chevronDown", svg("<path d=\"M5 9l7 7 7-7\"/>")},
        {"globe", svg("<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M3 12h18\"/>"
                      "<path d=\"M12 3c2.5 2.6 3.8 5.6 3.8 9s-1.3 6.4-3.8 9c-2.5-2.6-3.8-5.6-3.8-9S9.5 5.6 12 3z\"/>")},
        {"lock", svg("<rect x=\"5\" y=\"11\" width=\"14\" height=\"10\" rx=\"2\"/><path d=\"M8 11V8a4 4 0 0 1 8 0v3\"/>")},
        {"pencil", svg("<path d=\"M4 20l1-4L16.5 4.5a2.1 2.1 0 0 1 3 3L8 19z\"/><path d=\"M14.5 6.5l3 3\"/>")},
        {"warning", svg("<path d=\"M12 3.5l9.5 16.5h-19z\"/><path d=\"M12 10v4.5\"/><circle cx=\"12\" cy=\"17.3\" r=\"0.4\"/>")},
        {"hubUsers", svg("<circle cx=\"9\" cy=\"8\" r=\"3.5\"/><path d=\"M2.5 20c.8-3.5 3.2-5.5 6.5-5.5s5.7 2 6.5 5.5\"/>"
                         "<path d=\"M15.5 4.7a3.5 3.5 0 0 1 0 6.6\"/><path d=\"M18 14.8c1.8.8 3 2.5 3.5 5.2\"/>",
                         "1.7")},
        {"hubFolder", svg("<path d=\"M3 7a2 2 0 0 1 2-2h4l2 2.5h8a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z\"/>",
                          "1.7")},
        {"hubCap", svg("<path d=\"M2.5 9.5L12 5l9.5 4.5L12 14z\"/><path d=\"M6.5 11.5v4.5c1.5 1.5 3.5 2.2 5.5 2.2s4-.7 5.5-2.2v-4.5\"/>"
                       "<path d=\"M21.5 9.5v5\"/>",
                       "1.7")},
        {"hubBook", svg("<path d=\"M12 6.5C10 5 7 4.5 3 5v13c4-.5 7 0 9 1.5 2-1.5 5-2 9-1.5V5c-4-.5-7 0-9 1.5z\"/>"
                        "<path d=\"M12 6.5v13\"/>",
                        "1.7")},
        {"hubCard", svg("<rect x=\"3\" y=\"5.5\" width=\"18\" height=\"13\" rx=\"2\"/><path d=\"M3 10h18\"/><path d=\"M7 15h4\"/>",
                        "1.7")},
        {"hubClipboardTick", svg("<rect x=\"5\" y=\"4.5\" width=\"14\" height=\"16.5\" rx=\"2\"/>"
                                 "<rect x=\"9\" y=\"3\" width=\"6\" height=\"3\" rx=\"1\"/><path d=\"M9 13.5l2 2 4-4.5\"/>",
                                 "1.7")},
        {"hubBuilding", svg("<rect x=\"5\" y=\"3\" width=\"14\" height=\"18\" rx=\"1.5\"/><path d=\"M9 7h1.5M13.5 7H15\"/>"
                            "<path d=\"M9 11h1.5M13.5 11H15\"/><path d=\"M10 21v-4.5h4V21\"/>",
                            "1.7")},
        {"hubShieldTick", svg("<path d=\"M12 3l7.5 3v5.5c0 4.5-3 8-7.5 9.5-4.5-1.5-7.5-5-7.5-9.5V6z\"/>"
                              "<path d=\"M9 12l2.2 2.2L15.5 10\"/>",
                              "1.7")},
        {"hubList", svg("<path d=\"M9 6.5h11M9 12h11M9 17.5h11\"/><circle cx=\"4.5\" cy=\"6.5\" r=\"0.8\"/>"
                        "<circle cx=\"4.5\" cy=\"12\" r=\"0.8\"/><circle cx=\"4.5\" cy=\"17.5\" r=\"0.8\"/>",
                        "1.7")},
    };
    return all;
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
    ThemeMode mode = ThemeMode::System;
    if (AppScope::current())
        mode = lookup<SettingsController>(w).themeMode();
    if (mode == ThemeMode::Dark)
        return darkSet();
    if (mode == ThemeMode::Light)
        return lightSet();
    return QApplication::palette().color(QPalette::Window).lightness() < 128 ? darkSet() : lightSet();
}

QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

TextStyle textStyle(Style s, qreal size, int weight)
{
    QFont f = QApplication::font();
    qreal px = 13;
    int w = 400;
    qreal spacing = 0;
    qreal lh = 1.2;
    switch (s) {
    case Style::Display: px = 26; w = 800; spacing = -0.8; lh = 1.1; break;
    case Style::Title: px = 14.5; w = 700; spacing = -0.2; lh = 1.25; break;
    case Style::Body: px = 13; w = 400; lh = 1.5; break;
    case Style::Small: px = 11.5; w = 400; lh = 1.45; break;
    case Style::Label: px = 10.5; w = 600; spacing = 1.2; lh = 1.2; break;
    case Style::Mono: px = 13; w = 600; lh = 1.2; break;
    }
    if (s == Style::Label || s == Style::Mono) {
        f.setFamilies({QStringLiteral("monospace"), QStringLiteral("Menlo"), QStringLiteral("SF Mono"),
                       QStringLiteral("Roboto Mono"), QStringLiteral("Courier New")});
        f.setStyleHint(QFont::Monospace);
    }
    if (size > 0)
        px = size;
    if (weight > 0)
        w = weight;
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(w));
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return {f, lh};
}

QPixmap icon(const QString &name, int size, const QColor &color, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') +
                        QString::number(color.rgba(), 16) + QLatin1Char('/') + QString::number(dpr);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QString text = icons().value(name);
    text.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));
    QSvgRenderer renderer(text.toUtf8());
    QPixmap pm(QSize(size, size) * dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setOpacity(color.alphaF());
        renderer.render(&p, QRectF(0, 0, size * dpr, size * dpr));
    }
    pm.setDevicePixelRatio(dpr);
    cache.insert(key, pm);
    return pm;
}

void drawIcon(QPainter &p, const QRectF &box, const QString &name, const QColor &color)
{
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QPixmap pm = icon(name, qRound(box.width()), color, dpr);
    p.drawPixmap(box.topLeft(), pm);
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

/*
 * Finds widgets by what a user reads on them, waits for a button to settle, and renders and
 * compares pictures. The lookups share one rule: a widget counts when it is visible within its
 * window and its text or accessible name equals the wanted string exactly. They search the
 * descendants of the root, not the root itself.
 */
#include "support/test_app.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QPainter>
#include <QTest>

namespace ilv::test {

namespace {
QString textOf(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    return {};
}
bool matches(const QWidget *w, const QString &text)
{
    // Visibility is judged relative to the window, so a widget can match before the window itself
    // is shown.
    return w->isVisibleTo(w->window()) && (textOf(w) == text || w->accessibleName() == text);
}
} // namespace

QAbstractButton *findButton(const QWidget *root, const QString &text)
{
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (matches(b, text))
            return b;
    return nullptr;
}

QAbstractButton *inPlace(const QWidget *root, const QString &text)
{
    QAbstractButton *b = nullptr;
    waitUntil([&] {
        // Looked up afresh at every turn, since the button may not exist yet or may be replaced
        // while the loop spins.
        b = root ? findButton(root, text) : nullptr;
        return b && b->width() > 0 && b->window()->rect().contains(b->mapTo(b->window(), b->rect().bottomRight()));
    });
    return b;
}

bool renderShot(QWidget *w, const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A 400 by 300 widget gives an 800 by 600 image; the ratio set next keeps the painting in
    // widget coordinates.
    QImage img(w->size() * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(Qt::transparent);
    QPainter p(&img);
    w->render(&p);
    p.end();
    // Whole or not at all, for a reader of the same file beside it.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && img.save(&out, "PNG") && out.commit();
}

void addShotRows(std::initializer_list<Shot> shots)
{
    // QTest needs the columns before the rows, and each row has to stream its values in this order
    // and with these types.
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("suffix");
    for (const Shot &s : shots)
        QTest::newRow(s.suffix) << s.dark << s.width << QString::fromLatin1(s.suffix);
}

QWidget *findByName(const QWidget *root, const QString &text)
{
    for (QWidget *w : root->findChildren<QWidget *>())
        if (matches(w, text))
            return w;
    return nullptr;
}

bool showsText(const QWidget *root, const QString &text)
{
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisibleTo(root->window()) && (textOf(w) == text || w->accessibleName() == text))
            return true;
    return false;
}

int differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return qMax(a.width() * a.height(), b.width() * b.height());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // One channel is enough to count a pixel: red 100 against 102 passes as equal, 100
            // against 103 does not.
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 || qAbs(qBlue(p) - qBlue(q)) > 2 ||
                qAbs(qAlpha(p) - qAlpha(q)) > 2)
                ++n;
        }
    return n;
}

} // namespace ilv::test

// The grid backdrop painted area by area in opaque colours gives the same
// pixels as blending its strokes over a whole-window picture of the paper.

#include "theme/tokens.h"
#include "ui/widgets/grid_background.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTest>

using namespace ilv;

namespace {

// The reference: the grid as it was drawn into a window-sized picture, each
// stroke blended over the paper, verticals first.
QImage blendedGrid(const BrandTokens &b, QSize size, qreal ratio, QPoint origin)
{
    const GridPainter painter(b.line, b.dark);
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(b.paper);
    QPainter p(&pm);
    for (const auto &l : GridPainter::lines(size.width(), origin.x()))
        p.fillRect(QRect(l.pos, 0, 1, size.height()), l.major ? painter.majorColor() : painter.minorColor());
    for (const auto &l : GridPainter::lines(size.height(), origin.y()))
        p.fillRect(QRect(0, l.pos, size.width(), 1), l.major ? painter.majorColor() : painter.minorColor());
    p.end();
    return pm.toImage().convertToFormat(QImage::Format_RGB32);
}

// The grid painted in areas of `tile` (the whole size when empty), as
// exposed parts of a window are, directly or from one picture of its period.
QImage areaGrid(const BrandTokens &b, QSize size, qreal ratio, QPoint origin, QSize tile, bool tiled)
{
    QImage img(size * ratio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::magenta);
    const GridPainter::Shades shades = GridPainter(b.line, b.dark).shades(b.paper);
    QPainter p(&img);
    if (tile.isEmpty())
        tile = size;
    GridTile period;
    for (int y = 0; y < size.height(); y += tile.height())
        for (int x = 0; x < size.width(); x += tile.width()) {
            const QRect area = QRect(QPoint(x, y), tile).intersected(QRect(QPoint(), size));
            if (tiled)
                period.paint(p, area, origin, shades);
            else
                GridPainter::paint(p, area, origin, shades);
        }
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TstGridPaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // clang-format off
    void sameAsBlended_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("origin");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<bool>("tiled");
        for (const bool tiled : {false, true})
            for (const bool dark : {false, true})
                for (const qreal ratio : {1.0, 2.0}) {
                    const QByteArray tag = QByteArray(tiled ? "tiled " : "") + (dark ? "dark" : "light") + " x" + QByteArray::number(ratio);
                    QTest::newRow(tag + " window") << dark << ratio << QSize(1280, 800) << QPoint() << QSize() << tiled;
                    QTest::newRow(tag + " odd size, shifted") << dark << ratio << QSize(261, 131) << QPoint(13, 40) << QSize() << tiled;
                    QTest::newRow(tag + " exposed areas") << dark << ratio << QSize(700, 420) << QPoint() << QSize(97, 61) << tiled;
                    QTest::newRow(tag + " areas on a line") << dark << ratio << QSize(390, 390) << QPoint(3, 5) << QSize(26, 130) << tiled;
                    QTest::newRow(tag + " far from the corner") << dark << ratio << QSize(300, 200) << QPoint(1337, 911) << QSize(83, 47) << tiled;
                }
    }
    // clang-format on

    void sameAsBlended()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, ratio);
        QFETCH(QSize, size);
        QFETCH(QPoint, origin);
        QFETCH(QSize, tile);
        QFETCH(bool, tiled);
        const BrandTokens &b = dark ? BrandTokens::darkSet() : BrandTokens::lightSet();
        const QImage want = blendedGrid(b, size, ratio, origin);
        const QImage got = areaGrid(b, size, ratio, origin, tile, tiled);
        QCOMPARE(got.size(), want.size());
        if (got != want) {
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x)
                    if (got.pixel(x, y) != want.pixel(x, y))
                        QFAIL(qPrintable(QStringLiteral("first difference at %1,%2: %3 instead of %4")
                                             .arg(x)
                                             .arg(y)
                                             .arg(QColor(got.pixel(x, y)).name(), QColor(want.pixel(x, y)).name())));
        }
    }

    // The widget inside a window: anchored to the window, every pixel as the
    // blended picture of the window's own grid.
    void widgetInWindow()
    {
        for (const bool dark : {false, true}) {
            const BrandTokens &b = dark ? BrandTokens::darkSet() : BrandTokens::lightSet();
            BrandContext::setCurrent(b);
            QWidget window;
            window.resize(400, 300);
            auto *bg = new GridBackground(&window);
            bg->setGeometry(31, 17, 300, 250);
            const QImage got = bg->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(got, blendedGrid(b, bg->size(), 1, QPoint(31, 17)));
        }
        BrandContext::setCurrent(BrandTokens::lightSet());
    }
};

QTEST_MAIN(TstGridPaint)
#include "tst_grid_paint.moc"

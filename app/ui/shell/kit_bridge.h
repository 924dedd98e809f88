#pragma once
// What the shell's screens take from the shared UI kit, in one place: the
// colour roles, the text styles, icons, the navigation stack and the message
// at the bottom of the window.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

namespace ilv::shell {

struct Brand {
    QColor paper, surface, sunken, ink, ink2, muted, line, rule, accent, onAccent;
    bool dark = false;
};

// A colour role: &Brand::ink, &Brand::line, ...
using Role = QColor Brand::*;

// The colour roles in force for `w`.
Brand brand(const QWidget *w);

// `c` at opacity `a` (0..1).
QColor alpha(QColor c, qreal a);

enum class Style { Display, Title, Body, Small, Label, Mono };

struct TextStyle {
    QFont font;
    qreal lineHeight = 1.2; // multiple of the size
    qreal px = 13;          // the size in logical pixels
};

// The text style; `size` and `weight` (100..900) replace its own when given.
TextStyle textStyle(Style s, qreal size = 0, int weight = 0);

// Icons by name ("grid", "book", "user", "hubUsers", "chevronRight", ...).
QPixmap icon(const QString &name, int size, const QColor &color, qreal dpr);
void drawIcon(QPainter &p, const QRectF &box, const QString &name, const QColor &color);

// Puts `page` on the navigation stack above the screen holding `from`.
void push(QWidget *from, QWidget *page);
// Closes the page holding `from`.
void pop(QWidget *from);

// The message at the bottom of the window for `ms` milliseconds.
void showMessage(QWidget *from, const QString &text, int ms = 4000);

} // namespace ilv::shell

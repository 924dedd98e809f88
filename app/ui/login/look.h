#pragma once
// The colours, text styles and drawn pieces the sign-in screens use.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

class QVariantAnimation;

namespace ilv::login {

struct Tokens {
    QColor paper, surface, sunken, ink, ink2, muted, line, rule, accent, onAccent;
    bool dark = false;
};

// The set in force (dark when the application's palette is dark).
Tokens tokens(const QWidget *w);

enum class Role { Ink, Ink2, Muted, Accent, OnAccent };
QColor colour(const Tokens &t, Role r);

// Text styles: font and letter spacing.
QFont displayFont();
QFont titleFont(qreal size = 14.5, int weight = 700);
QFont bodyFont(qreal size = 13);
QFont smallFont(qreal size = 11.5, int weight = 400);
QFont labelFont(qreal size = 10.5);
QFont monoFont(qreal size, int weight = 600);

// A label drawn in a token colour read at paint time; plain text only.
// Single-line labels are cut with an ellipsis.
class Text : public QLabel {
public:
    Text(const QString &text, const QFont &font, Role role, QWidget *parent = nullptr);
    void setRole(Role r)
    {
        role_ = r;
        update();
    }
    void setOpacity(qreal o)
    {
        opacity_ = o;
        update();
    }
    void setElide(bool on) { elide_ = on; }
    // Wrapped text shown on at most `n` lines, the last cut with an ellipsis.
    void setMaxLines(int n)
    {
        maxLines_ = n;
        setWordWrap(true);
        updateGeometry();
    }
    QSize minimumSizeHint() const override;
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Role role_;
    qreal opacity_ = 1.0;
    bool elide_ = false;
    int maxLines_ = 0;
};

// An inline icon by name ("user", "lock", "eye", "eyeOff", "arrowRight",
// "warning", "institution", "cap").
QPixmap iconPixmap(const QString &name, int size, const QColor &colour, qreal dpr);

class Icon : public QWidget {
public:
    Icon(const QString &name, int size, Role role, QWidget *parent = nullptr);
    void setName(const QString &name)
    {
        name_ = name;
        update();
    }
    void setRole(Role r)
    {
        role_ = r;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString name_;
    int size_;
    Role role_;
};

// A strong message box with the warning icon.
class Callout : public QWidget {
public:
    explicit Callout(const QString &text, QWidget *parent = nullptr);
    QLabel *label() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QLabel *text_;
};

// A turning progress ring.
class Ring : public QWidget {
public:
    Ring(int size, qreal stroke, Role role, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal stroke_;
    Role role_;
    qreal angle_ = 0;
    QVariantAnimation *turn_;
};

// The style sheet of the screens' fields and buttons for a token set.
QString formSheet(const Tokens &t);

} // namespace ilv::login

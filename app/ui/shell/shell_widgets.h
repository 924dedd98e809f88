#pragma once
// Small display pieces of the shell's screens.

#include "ui/shell/kit_bridge.h"

#include <QWidget>

class QVariantAnimation;

namespace ilv::shell {

// The text upper-cased, then a line filling the row.
class SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
};

// A centred note in a sunken box, where a list has nothing to show.
class EmptyNote : public QWidget {
    Q_OBJECT
public:
    explicit EmptyNote(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A box: fill, 1-px border, corner radius. Children are laid out by the caller.
class Box : public QWidget {
    Q_OBJECT
public:
    Box(Role fill, Role border, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Role fill_;
    Role border_;
    qreal radius_;
};

// An icon in a colour role.
class IconBox : public QWidget {
    Q_OBJECT
public:
    IconBox(const QString &icon, int size, Role role, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString icon_;
    Role role_;
};

// Up to two initials of a name ("?" for none).
QString initialsOf(const QString &name);

// The initials of a name in a sunken square.
class Avatar : public QWidget {
    Q_OBJECT
public:
    explicit Avatar(int size, QWidget *parent = nullptr);
    void setText(const QString &initials);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int size_;
    QString text_;
};

// A plain note box: icon, then the text.
class Callout : public QWidget {
    Q_OBJECT
public:
    Callout(const QString &text, const QString &icon, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A card whose header opens and closes its content.
class CollapseCard : public QWidget {
    Q_OBJECT
public:
    CollapseCard(const QString &title, const QString &subtitle, bool initiallyOpen, QWidget *child,
                 QWidget *parent = nullptr);
    bool isOpen() const { return open_; }
    void setOpen(bool open);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool open_;
    QWidget *header_;
    QWidget *rule_;
    QWidget *body_;
};

// A small turning progress ring in the ink colour.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 22, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QVariantAnimation *turn_;
};

} // namespace ilv::shell

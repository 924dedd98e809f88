#pragma once
// Small pieces the wizard's steps share: the filled box and the column of
// a step (title, description, content).

#include "theme/tokens.h"

#include <QWidget>

class QVBoxLayout;

namespace ilv::wizard {

// A rounded box with a 1-px border; its layout's margins are the space
// inside.
class Box : public QWidget {
    Q_OBJECT
public:
    explicit Box(ColorRole fill = ColorRole::sunken, qreal radius = 8, ColorRole border = ColorRole::line,
                 QWidget *parent = nullptr);
    void setFill(ColorRole fill);
    void setBorder(ColorRole border);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorRole fill_;
    ColorRole border_;
    qreal radius_;
};

// The layout every step uses: the title (T::title at 15), 6 px below it the
// description (T::small, muted), then 12 px below the content, which goes in
// `content()`.
class StepFrame : public QWidget {
    Q_OBJECT
public:
    StepFrame(const QString &title, const QString &description, QWidget *parent = nullptr);
    QVBoxLayout *content() const { return content_; }

private:
    QVBoxLayout *content_;
};

// Removes every item of `layout`; its widgets go on a later turn, so a
// control that was tapped is never deleted inside its own handler.
void clearLater(QLayout *layout);

} // namespace ilv::wizard

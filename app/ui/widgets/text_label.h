#pragma once
// The one label of the kit: plain text in a TextStyle, laid out with the
// style's line height, wrapped by default, and cut with an ellipsis after
// `maxLines` lines. Never shows rich text.
//
//     auto *name = new TextLabel(person.name, T::title(ColorRole::ink));
//     name->setMaxLines(1);                 // one line, cut with "…"
//
// It is a QLabel, so text() and tests that look for labels find it.

#include "theme/tokens.h"

#include <QLabel>

namespace ilv {

class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString &text = {}, const TextStyle &style = T::body(ColorRole::ink),
                       QWidget *parent = nullptr);

    const TextStyle &textStyle() const { return style_; }
    void setTextStyle(const TextStyle &style);
    // 0: as many lines as the text needs.
    int maxLines() const { return maxLines_; }
    void setMaxLines(int lines);
    // Off: one line per paragraph at its natural width, never cut.
    void setWrapping(bool on);

    // The lines as drawn at `width`.
    QStringList lines(int width) const;
    bool isElided(int width) const;
    qreal lineHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    void _policy();

    TextStyle style_;
    int maxLines_ = 0;
    bool wrap_ = true;
};

// Lays `text` out in `font` at `width`: paragraphs are split at line
// breaks, wrapped when `wrap`, and the last of `maxLines` lines ends in an
// ellipsis when text is left over (0: no limit).
QStringList layoutText(const QString &text, const QFont &font, qreal width, int maxLines, bool wrap);

} // namespace ilv

#pragma once
// Form elements of the kit: the caption, the text inputs and the labelled
// form row. Inputs paint their own box from the tokens (no style sheet).
//
//     auto *name = new Input(QStringLiteral("Your name"));
//     auto *row = new Field(QStringLiteral("Full name"), name);
//     row->setCheck([](const QString &t) {
//         return t.trimmed().isEmpty() ? QStringLiteral("Enter a name.") : QString();
//     });
//     if (!row->validate()) return;            // shows the message, marks the box
//
//     auto *notes = new InputArea(QString(), 3); // three lines, wraps and scrolls

#include "theme/spacing.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/text_label.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {

// The sizes of every text input, for sizing and painting alike.
struct InputMetrics {
    static constexpr int padX = 14;
    static constexpr int padY = 15;
    static constexpr qreal radius = Radius::box;
    static constexpr qreal border = 1;
    static constexpr qreal focusBorder = 1.5;
    static constexpr qreal flaggedBorder = 1.4;
    // Room for an icon at the start or end: 16 px and its gap.
    static constexpr int iconSlot = 26;
    static constexpr int leadIcon = 16;
    static qreal textSize() { return 13; }
    static qreal hintSize() { return 13; }
};

// Which on-screen keyboard suits an input. A hint only: nothing typed is
// refused.
enum class Keyboard { Text, Number, Phone, Email, Url, MultiLine };
Qt::InputMethodHints hintsFor(Keyboard keyboard);

// The font of an input's hint: the body style at 13 px.
QFont inputHintFont();

// The box of an input: `fill` (`sunken` unless a form says otherwise), a
// 1-px `line` border; `ink` at 1.5 px when focused, at 1.4 px when flagged
// (a refused value).
void paintInputBox(QPainter &p, const QRectF &rect, const BrandTokens &b, bool focused, bool flagged,
                   ColorRole fill = ColorRole::sunken);

// A field caption: the text upper-cased in the label style, muted.
class Caption : public TextLabel {
    Q_OBJECT
public:
    explicit Caption(const QString &text = {}, QWidget *parent = nullptr);
    void setText(const QString &text);
};

class Input;

// The password field's eye toggle: the eye while hidden, the crossed-out eye
// while shown.
class EyeToggle : public Tappable {
    Q_OBJECT
public:
    EyeToggle(QLineEdit *field, int iconSize);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _sync();
    QLineEdit *field_;
    int iconSize_;
};

// A one-line text input: monospace 13 in `ink` on the input box, the hint in
// the body style, muted.
class Input : public QLineEdit {
    Q_OBJECT
public:
    explicit Input(const QString &hint = {}, QWidget *parent = nullptr);

    // Shown while the input is empty, in the body style, muted, 13 px.
    QString hint() const { return hint_; }
    void setHint(const QString &hint);
    Keyboard keyboard() const { return keyboard_; }
    void setKeyboard(Keyboard keyboard);
    // A refused value: the border turns `ink`.
    bool isFlagged() const { return flagged_; }
    void setFlagged(bool on);
    // The box's fill: `sunken` unless set.
    void setFill(ColorRole fill);
    // An icon at the start (16 px, muted).
    void setLeadIcon(Icon icon);
    // The eye toggle at the end; the input starts hidden (dots).
    EyeToggle *addEyeToggle(int iconSize = 16);
    // A control at the end, inside the box (taken over; replaces the eye).
    void setTrailing(QWidget *trailing);
    QWidget *trailing() const { return trail_; }
    // Return moves the focus on to `next`.
    void setNext(QWidget *next);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void _margins();
    void _place();

    QString hint_;
    Keyboard keyboard_ = Keyboard::Text;
    bool flagged_ = false;
    ColorRole fill_ = ColorRole::sunken;
    QWidget *lead_ = nullptr;
    QWidget *trail_ = nullptr;
};

// A text input of several lines: wraps its text and scrolls it when it holds
// more lines than it shows.
class InputArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit InputArea(const QString &hint = {}, int lines = 3, QWidget *parent = nullptr);

    // Shown while the input is empty, as Input's hint.
    QString hint() const { return hint_; }
    void setHint(const QString &hint);
    int lines() const { return lines_; }
    Keyboard keyboard() const { return keyboard_; }
    void setKeyboard(Keyboard keyboard);
    bool isFlagged() const { return flagged_; }
    void setFlagged(bool on);
    QString text() const { return toPlainText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    QString hint_;
    int lines_;
    Keyboard keyboard_ = Keyboard::MultiLine;
    bool flagged_ = false;
};

// A labelled form row: the caption, 7 px, the child, and 14 px below. With a
// check, validate() shows the check's message under the child and flags an
// input child; once shown, the message follows every edit until it clears.
class Field : public QWidget {
    Q_OBJECT
public:
    // Answers the message for a refused text, or an empty text.
    using Check = std::function<QString(const QString &text)>;

    Field(const QString &label, QWidget *child, QWidget *parent = nullptr);

    Caption *caption() const { return caption_; }
    QWidget *child() const { return child_; }
    // The child's text when it is an input (else empty).
    QString text() const;

    void setCheck(Check check) { check_ = std::move(check); }
    // Runs the check now; true when the text passes (or there is no check).
    bool validate();
    // Shows `message` under the child (empty: none) and flags an input child.
    void setError(const QString &message);
    QString error() const { return error_; }
    // The space below the row (14 by default).
    void setBottomGap(int px);

Q_SIGNALS:
    void errorChanged();

private:
    void _edited();

    Caption *caption_;
    QWidget *child_;
    TextLabel *message_;
    QVBoxLayout *layout_;
    Check check_;
    QString error_;
    bool live_ = false;
};

} // namespace ilv

/*
 * Paints and sizes the form inputs from InputMetrics and the brand tokens, and ties them into
 * labelled rows. Input and InputArea paint the box and the hint first and let Qt draw the text
 * over them, which needs Qt's base and placeholder colours to be transparent. changeEvent() makes
 * them so again when a new palette brings them back. Field runs its check on the child's text and
 * hands the result to setError(), which updates the message, the child's error and its border.
 */
#include "ui/widgets/fields.h"

#include "ui/widgets/announce.h"

#include "theme/spacing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ilv {

Qt::InputMethodHints hintsFor(Keyboard keyboard)
{
    switch (keyboard) {
    case Keyboard::Text: return Qt::ImhNone;
    case Keyboard::Number: return Qt::ImhFormattedNumbersOnly;
    case Keyboard::Phone: return Qt::ImhDialableCharactersOnly;
    case Keyboard::Email: return Qt::ImhEmailCharactersOnly;
    case Keyboard::Url: return Qt::ImhUrlCharactersOnly;
    case Keyboard::MultiLine: return Qt::ImhMultiLine;
    }
    return Qt::ImhNone;
}

void paintInputBox(QPainter &p, const QRectF &rect, const BrandTokens &b, bool focused, bool flagged, ColorRole fill)
{
    // Focus wins over the flag: an input with both gets the 1.5 px border, not the 1.4 px one.
    // Either way the colour is `ink`.
    const qreal width = focused   ? InputMetrics::focusBorder
                        : flagged ? InputMetrics::flaggedBorder
                                  : InputMetrics::border;
    paintBox(p, rect, InputMetrics::radius, b.color(fill), focused || flagged ? b.ink : b.line, width);
}

QFont inputHintFont()
{
    // The body face set explicitly: a painter on the input would otherwise
    // take the family it leaves unset from the input's monospace font.
    QFont f = T::body(ColorRole::muted).withSize(InputMetrics::hintSize()).font();
    const QFont app = QApplication::font();
    f.setFamily(app.family());
    if (!app.families().isEmpty())
        f.setFamilies(app.families());
    // Style hint and pitch are set for the same reason as the family: left unset, they too would
    // come from the input's monospace font.
    f.setStyleHint(app.styleHint());
    f.setFixedPitch(false);
    return f;
}

namespace {

QFont textFont() { return T::mono(ColorRole::ink, InputMetrics::textSize()).font(); }
QFont hintFont() { return inputHintFont(); }

// The input paints its own box and its hint in its own font: the style's
// panel and Qt's hint are made invisible.
void hideQtHint(QWidget *w)
{
    QPalette pal = w->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::PlaceholderText, Qt::transparent);
        pal.setColor(group, QPalette::Base, Qt::transparent);
    }
    w->setPalette(pal);
}

// The text in the tokens' colours, `ink` (`muted` while disabled), which a
// change of tokens brings without a palette change: set as the input paints.
void inkText(QWidget *w)
{
    const BrandTokens &b = BrandContext::brand(w);
    QPalette pal = w->palette();
    bool same = true;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? b.muted : b.ink;
        same = same && pal.color(group, QPalette::Text) == text;
        pal.setColor(group, QPalette::Text, text);
    }
    // This runs during a paint, and setPalette() asks for another one. Setting it just on a
    // difference lets the next paint find the colours equal and stop.
    if (!same)
        w->setPalette(pal);
}

// One line of text in the box: the hint font's height or the text's.
int lineHeight() { return qMax(QFontMetrics(textFont()).height(), 14); }

} // namespace

// Caption

Caption::Caption(const QString &text, QWidget *parent) : TextLabel(text.toUpper(), T::label(ColorRole::muted), parent)
{
}

void Caption::setText(const QString &text) { TextLabel::setText(text.toUpper()); }

// EyeToggle

EyeToggle::EyeToggle(QLineEdit *field, int iconSize) : Tappable(field), field_(field), iconSize_(iconSize)
{
    setObjectName(QStringLiteral("EyeToggle"));
    // Leaves 6 px on each side of the icon: a 16 px icon gives a 28 px square, and paintEvent()
    // puts the icon at (28 - 16) / 2 = 6.
    setFixedSize(iconSize + 12, iconSize + 12);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The field's echo mode is the state; the toggle keeps no copy of its own.
        field_->setEchoMode(field_->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        _sync();
    });
    _sync();
}

void EyeToggle::_sync()
{
    const bool hidden = field_->echoMode() == QLineEdit::Password;
    // The text is not painted. It names the button for assistive technology and fills the tooltip,
    // and tells what a click will do, not the present state.
    setText(hidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    setToolTip(text());
    update();
}

void EyeToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    const bool hidden = field_->echoMode() == QLineEdit::Password;
    const qreal o = (width() - iconSize_) / 2.0;
    paintIcon(p, hidden ? Icon::eye : Icon::eyeOff, QRectF(o, o, iconSize_, iconSize_), b.muted);
    paintFocusRing(p, QRectF(rect()), Radius::control);
}

// Input

Input::Input(const QString &hint, QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(textFont());
    hint_ = hint;
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideQtHint(this);
    _margins();
}

void Input::setHint(const QString &hint)
{
    if (hint_ == hint)
        return;
    hint_ = hint;
    update();
}

void Input::setFill(ColorRole fill)
{
    fill_ = fill;
    update();
}

void Input::setKeyboard(Keyboard keyboard)
{
    // Takes out the previous keyboard's bits and keeps the rest, such as the hints QLineEdit sets
    // for a password. Email to Url drops ImhEmailCharactersOnly and adds ImhUrlCharactersOnly.
    const Qt::InputMethodHints kept = inputMethodHints() & ~hintsFor(keyboard_);
    keyboard_ = keyboard;
    setInputMethodHints(kept | hintsFor(keyboard));
}

void Input::setFlagged(bool on)
{
    if (flagged_ == on)
        return;
    flagged_ = on;
    update();
}

void Input::setLeadIcon(Icon icon)
{
    delete lead_;
    auto *mark = new IlvIcon(icon, InputMetrics::leadIcon, ColorRole::muted, this);
    // A click on the icon goes through to the input.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    lead_ = mark;
    mark->show();
    _margins();
    _place();
}

EyeToggle *Input::addEyeToggle(int iconSize)
{
    // Comes before the toggle is made, because its constructor reads the echo mode to choose its
    // text.
    setEchoMode(QLineEdit::Password);
    auto *eye = new EyeToggle(this, iconSize);
    setTrailing(eye);
    return eye;
}

void Input::setTrailing(QWidget *trailing)
{
    // Without this check, passing the present control again would delete it and then use it.
    if (trail_ == trailing)
        return;
    // The input owns its trailing control, so pointers to the former one, an eye toggle included,
    // end here. Null just empties the slot.
    delete trail_;
    trail_ = trailing;
    if (trail_) {
        trail_->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        trail_->show();
    }
    _margins();
    _place();
}

void Input::setNext(QWidget *next)
{
    // With `next` as the context the connection ends when `next` is destroyed. Each call adds a
    // connection and leaves earlier ones in place.
    connect(this, &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
}

void Input::_margins()
{
    // The border, then the padding; an icon takes its slot inside it.
    const int side = InputMetrics::padX + int(InputMetrics::border);
    // A side is 14 + 1 = 15 px, or 41 px with an icon. The plain border's width is used in every
    // state, so the text doesn't shift when focus thickens the border.
    setTextMargins(side + (lead_ ? InputMetrics::iconSlot : 0), 0, side + (trail_ ? InputMetrics::iconSlot : 0), 0);
}

void Input::_place()
{
    if (lead_)
        lead_->move(InputMetrics::padX, (height() - lead_->height()) / 2);
    if (trail_)
        trail_->move(width() - trail_->width() - 8, (height() - trail_->height()) / 2);
}

QSize Input::sizeHint() const
{
    // Adds 34 px to the line: a 17 px line gives 17 + 2 + 30 + 2 = 51. The vertical policy is
    // Fixed, so layouts keep this height.
    const int h = lineHeight() + 2 + 2 * InputMetrics::padY + 2 * int(InputMetrics::border);
    return {QFontMetrics(textFont()).horizontalAdvance(QLatin1Char('x')) * 17 + 2 * InputMetrics::padX, h};
}

QSize Input::minimumSizeHint() const { return {2 * InputMetrics::padX + 20, sizeHint().height()}; }

void Input::paintEvent(QPaintEvent *e)
{
    inkText(this);
    {
        // The block ends this painter before QLineEdit::paintEvent() opens its own: a widget takes
        // one active painter at a time.
        QPainter p(this);
        const BrandTokens &b = BrandContext::brand(this);
        paintInputBox(p, QRectF(rect()), b, hasFocus(), flagged_, fill_);
        if (text().isEmpty() && !hint_.isEmpty()) {
            const QMargins m = textMargins();
            // The 2 px match QLineEdit's inner margin, so the hint starts where typed text would.
            const QRect r = rect().marginsRemoved(m).adjusted(2, 0, -2, 0);
            p.setFont(hintFont());
            p.setPen(b.muted);
            p.drawText(r, (alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(hintFont()).elidedText(hint_, Qt::ElideRight, r.width()));
        }
    }
    QLineEdit::paintEvent(e);
}

void Input::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    // The trailing control hangs on the width and both icons on the height, so they are placed
    // anew.
    _place();
}

void Input::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    update();
}

void Input::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    update();
}

void Input::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    // The application's palette changed (a theme switch): keep Qt's hint
    // hidden, the input paints its own.
    if (e->type() == QEvent::PaletteChange &&
        (palette().color(QPalette::PlaceholderText).alpha() != 0 || palette().color(QPalette::Base).alpha() != 0))
        hideQtHint(this);
}

// InputArea

InputArea::InputArea(const QString &hint, int lines, QWidget *parent) : QPlainTextEdit(parent), lines_(qMax(1, lines))
{
    setFrameShape(QFrame::NoFrame);
    setFont(textFont());
    hint_ = hint;
    setInputMethodHints(hintsFor(keyboard_));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // With no document margin the text starts at the viewport's corner, where event() paints the
    // hint, and sizeHint() can count whole lines.
    document()->setDocumentMargin(0);
    // Lets the box and hint painted by event() show through the viewport.
    viewport()->setAutoFillBackground(false);
    const int side = InputMetrics::padX + int(InputMetrics::border);
    const int top = InputMetrics::padY + int(InputMetrics::border);
    setViewportMargins(side, top, side, top);
    hideQtHint(this);
    // Typing repaints the viewport, but the hint belongs to this widget's own paint, which has to
    // be asked for separately.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // The hint shows only while empty.
        if (!hint_.isEmpty())
            update();
    });
    setFixedHeight(sizeHint().height());
}

void InputArea::setHint(const QString &hint)
{
    if (hint_ == hint)
        return;
    hint_ = hint;
    update();
}

void InputArea::changeEvent(QEvent *e)
{
    QPlainTextEdit::changeEvent(e);
    // hideQtHint() sets the palette and so brings another PaletteChange; by then both alphas are 0
    // and the chain stops.
    if (e->type() == QEvent::PaletteChange &&
        (palette().color(QPalette::PlaceholderText).alpha() != 0 || palette().color(QPalette::Base).alpha() != 0))
        hideQtHint(this);
}

void InputArea::setKeyboard(Keyboard keyboard)
{
    keyboard_ = keyboard;
    setInputMethodHints(hintsFor(keyboard));
}

void InputArea::setFlagged(bool on)
{
    if (flagged_ == on)
        return;
    flagged_ = on;
    update();
}

QSize InputArea::sizeHint() const
{
    // Three lines of 17 px give 51 + 2 * (15 + 1) = 83. The constructor fixes the height to this,
    // so longer text scrolls.
    const int h =
        QFontMetrics(textFont()).lineSpacing() * lines_ + 2 * (InputMetrics::padY + int(InputMetrics::border));
    return {200, h};
}

QSize InputArea::minimumSizeHint() const { return {2 * InputMetrics::padX + 20, sizeHint().height()}; }

// Paint is caught here because in a scroll area paintEvent() serves the viewport, not the widget
// around it.
bool InputArea::event(QEvent *e)
{
    // The scroll area's own paint (its frame): the input box behind the text.
    if (e->type() == QEvent::Paint) {
        inkText(this); // before the viewport paints the text
        QPainter p(this);
        const BrandTokens &b = BrandContext::brand(this);
        paintInputBox(p, QRectF(rect()), b, hasFocus(), flagged_);
        // The hint lies under the transparent viewport, on its first line.
        if (!hint_.isEmpty() && document()->isEmpty()) {
            const QRect v = viewport()->geometry();
            const int line = QFontMetrics(textFont()).lineSpacing();
            p.setFont(hintFont());
            p.setPen(b.muted);
            p.drawText(QRect(v.left(), v.top(), v.width(), line), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(hintFont()).elidedText(hint_, Qt::ElideRight, v.width()));
        }
        // Handled: the base class would paint its frame here.
        return true;
    }
    return QPlainTextEdit::event(e);
}

void InputArea::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    update();
}

void InputArea::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    update();
}

// Field

Field::Field(const QString &label, QWidget *child, QWidget *parent)
    : QWidget(parent), caption_(new Caption(label)), child_(child),
      message_(new TextLabel(QString(), T::small(ColorRole::ink2))), layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, Space::ml);
    layout_->setSpacing(0);
    layout_->addWidget(caption_);
    layout_->addSpacing(7);
    layout_->addWidget(child_);
    message_->setObjectName(QStringLiteral("FieldMessage"));
    markAlert(message_);
    message_->setContentsMargins(0, Space::xs, 0, 0);
    message_->hide();
    layout_->addWidget(message_);
    // A name the child already has is kept, so set it before making the row. Otherwise "FULL NAME"
    // becomes "Full name"; an empty label is left out because name[0] needs a character.
    if (child_->accessibleName().isEmpty() && !label.isEmpty()) {
        QString name = label.toLower();
        name[0] = name[0].toUpper();
        child_->setAccessibleName(name);
    }
    // textEdited comes from the user's edits and not from setText(), while an area's textChanged
    // comes from both.
    if (auto *line = qobject_cast<QLineEdit *>(child_))
        connect(line, &QLineEdit::textEdited, this, &Field::_edited);
    else if (auto *area = qobject_cast<QPlainTextEdit *>(child_))
        connect(area, &QPlainTextEdit::textChanged, this, &Field::_edited);
}

QString Field::text() const
{
    if (auto *line = qobject_cast<QLineEdit *>(child_))
        return line->text();
    if (auto *area = qobject_cast<QPlainTextEdit *>(child_))
        return area->toPlainText();
    return {};
}

bool Field::validate()
{
    const QString message = check_ ? check_(text()) : QString();
    // A refusal makes later edits run the check again, and the first text that passes ends that.
    // An empty name is refused, typing "A" clears the message, and deleting it shows nothing until
    // the next validate(). A message given straight to setError() doesn't turn this on.
    live_ = !message.isEmpty();
    setError(message);
    return message.isEmpty();
}

void Field::_edited()
{
    if (live_)
        validate();
}

void Field::setError(const QString &message)
{
    // The same message again emits no errorChanged() and isn't announced twice.
    if (message == error_)
        return;
    error_ = message;
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    // The message is an alert, and the field's description while it stands.
    alertChanged(message_);
    setFieldError(child_, message);
    // Other kinds of child get the message but no flagged border.
    if (auto *input = qobject_cast<Input *>(child_))
        input->setFlagged(!message.isEmpty());
    else if (auto *area = qobject_cast<InputArea *>(child_))
        area->setFlagged(!message.isEmpty());
    Q_EMIT errorChanged();
}

void Field::setBottomGap(int px) { layout_->setContentsMargins(0, 0, 0, px); }

} // namespace ilv

#pragma once
// The shared display elements. Each takes its colours from the current
// token set when it is drawn, so it follows a change of theme, and upper-
// cases its own label where it has one: callers pass ordinary text.
//
//     layout->addWidget(new Tag(QStringLiteral("paid"), TagTone::solid));      // PAID
//     layout->addWidget(Callout::failure(message));                            // strong, warning icon
//     layout->addWidget(new Callout(QStringLiteral("Locked"), Icon::lock));     // plain note
//     layout->addWidget(new CollapseCard(title, {.subtitle = sub, .badge = 3, .index = 1}, content));
//
// Each element's sizes live once, in its painter (TagPainter, AvatarPainter,
// ...), which both sizes and paints it: the widget and a list row that
// paints the element (the roll view's delegates) draw the same thing.

#include "theme/tokens.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/text_functions.h"
#include "ui/widgets/text_label.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace ilv {

// One line of text in a style, cut with an ellipsis to `box`'s width and
// centred on its height. Returns the width drawn.
qreal paintTextLine(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style,
                    const BrandTokens &tokens, Qt::Alignment align = Qt::AlignLeft);
// The height one line of a style takes.
int lineHeightOf(const TextStyle &style);

struct TagPainter {
    static constexpr double kFontSize = 9;
    static constexpr double kRadius = 4;
    // Inside the 1-px border.
    static constexpr double kPadX = 7;
    static constexpr double kPadY = 3;

    struct Colors {
        QColor fill; // transparent for none
        QColor text;
        QColor border;
        bool strike = false;
    };
    static Colors colorsFor(TagTone tone, const BrandTokens &tokens);
    static TextStyle textStyle(TagTone tone);
    // The whole tag around `shown` (already upper-cased).
    static QSize size(const QString &shown);
    static void paint(QPainter &p, const QRectF &box, const QString &shown, TagTone tone, const BrandTokens &tokens);
};

struct AvatarPainter {
    static constexpr double kRadius = 6;
    static constexpr double kTextScale = 0.3;
    static void paint(QPainter &p, const QRectF &box, const QString &initials, const BrandTokens &tokens);
};

struct SectionLabelPainter {
    static constexpr double kFontSize = 11;
    static constexpr int kGap = 10;
    static TextStyle textStyle();
    static int height();
    static void paint(QPainter &p, const QRectF &box, const QString &shown, const BrandTokens &tokens);
};

struct EmptyNotePainter {
    static constexpr double kRadius = 8;
    // Inside the 1-px border.
    static constexpr int kPadX = 18;
    static constexpr int kPadY = 22;
    static TextStyle textStyle();
    static int heightForWidth(const QString &text, int width);
    static void paint(QPainter &p, const QRectF &box, const QString &text, const BrandTokens &tokens);
};

struct CalloutPainter {
    static constexpr double kRadius = 8;
    // Inside the 1-px border.
    static constexpr int kPad = 12;
    static constexpr int kIconSize = 15;
    static constexpr int kIconGap = 9;
    static ColorRole textRole(bool strong) { return strong ? ColorRole::onAccent : ColorRole::ink2; }
    static void paintBox(QPainter &p, const QRectF &box, bool strong, const BrandTokens &tokens);
    // A text callout: box, icon and the text in T::small.
    static int heightForWidth(const QString &text, int width);
    static void paint(QPainter &p, const QRectF &box, const QString &text, Icon icon, bool strong,
                      const BrandTokens &tokens);
};

class Tag : public QWidget {
    Q_OBJECT
public:
    using Colors = TagPainter::Colors;
    static Colors colorsFor(TagTone tone, const BrandTokens &tokens) { return TagPainter::colorsFor(tone, tokens); }

    Tag(const QString &text, TagTone tone, QWidget *parent = nullptr);
    // The text as shown (upper-cased).
    QString text() const { return text_; }
    TagTone tone() const { return tone_; }
    void setText(const QString &text);
    void setTone(TagTone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    TagTone tone_;
};

struct CalloutOptions {
    // On the accent colour, for failures and what must not be missed.
    bool strong = false;
};

class Callout : public QWidget {
    Q_OBJECT
public:
    using Options = CalloutOptions;
    // A text in T::small in the callout's colour.
    //     new Callout(message, Icon::warning, {.strong = true});
    Callout(const QString &text, Icon icon, const Options &options = {}, QWidget *parent = nullptr);
    // Any content; labels in it that set no colour of their own may follow
    // textRole().
    Callout(QWidget *content, Icon icon, const Options &options = {}, QWidget *parent = nullptr);
    // The failure form: strong, with the warning triangle.
    static Callout *failure(const QString &text, QWidget *parent = nullptr);

    bool isStrong() const { return strong_; }
    void setStrong(bool strong);
    void setIcon(Icon icon);
    // For text callouts.
    void setText(const QString &text);
    QString text() const;
    ColorRole textRole() const { return strong_ ? ColorRole::onAccent : ColorRole::ink2; }
    TextLabel *label() const { return label_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _build(QWidget *content, Icon icon);

    bool strong_;
    IlvIcon *icon_ = nullptr;
    TextLabel *label_ = nullptr;
};

class EmptyNote : public QWidget {
    Q_OBJECT
public:
    explicit EmptyNote(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TextLabel *label_;
};

struct StatTileMetrics {
    static constexpr double kRadius = 8;
    // Inside the 1-px border: left, top and right, and bottom.
    static constexpr int kPad = 12;
    static constexpr int kPadBottom = 11;
    static constexpr int kLabelGap = 5;
    static constexpr double kValueSize = 17;
    // The value shrinks no further than the smallest text the kit sets (a
    // tag's 9) and is cut with an ellipsis beyond that.
    static constexpr double kValueMinSize = 9;
    static constexpr int kValueWeight = 700;
    static constexpr double kLabelSize = 9.5;
    static constexpr int kLabelLines = 2;
};

struct StatTileOptions {
    // On the accent colour; wins over `dim`.
    bool highlighted = false;
    // The value in `muted`.
    bool dim = false;
};

class StatTile : public QWidget {
    Q_OBJECT
public:
    using Options = StatTileOptions;
    //     new StatTile(money(total), QStringLiteral("collected"), {.highlighted = true});
    StatTile(const QString &value, const QString &label, const Options &options = {}, QWidget *parent = nullptr);
    void setValue(const QString &value);
    void setLabel(const QString &label);
    void setHighlighted(bool on);
    void setDim(bool on);
    QString value() const;
    // How much the value is shrunk to fit (1 when it fits; never above 1,
    // never below kValueMinSize / kValueSize).
    qreal valueScale() const;
    // The value as drawn: cut with an ellipsis when even the smallest size
    // does not fit.
    QString shownValue() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _colors();
    class FitValue;
    FitValue *value_;
    TextLabel *label_;
    bool highlighted_;
    bool dim_;
};

class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(const QString &name, int size, QWidget *parent = nullptr);
    QString initials() const { return initials_; }
    void setName(const QString &name);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int size_;
    QString initials_;
};

class Meter : public QWidget {
    Q_OBJECT
public:
    explicit Meter(std::optional<double> percent, QWidget *parent = nullptr);
    void setPercent(std::optional<double> percent);
    std::optional<double> percent() const { return percent_; }
    // The filled part, held between 0 and 1; 0 without a percent.
    double fraction() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<double> percent_;
};

class SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
};

struct CollapseCardMetrics {
    static constexpr double kRadius = 10;
    // The header's padding inside the card's 1-px border.
    static constexpr int kHeaderLeft = 14;
    static constexpr int kHeaderTop = 14;
    static constexpr int kHeaderRight = 12;
    static constexpr int kHeaderBottom = 14;
    static constexpr int kIndexGap = 12;
    static constexpr int kIndexRule = 22;
    static constexpr double kIndexSize = 10;
    static constexpr int kSubtitleGap = 3;
    static constexpr int kGap = 8;
    static constexpr int kChevron = 16;
    static constexpr int kBodyPad = 14;
};

struct CollapseCardOptions {
    std::optional<QString> subtitle;
    // Any value, shown by its text form (invalid: no badge).
    QVariant badge;
    std::optional<int> index;
    bool initiallyOpen = false;
};

// A card that opens and closes its content. The open flag is taken from
// `initiallyOpen` once and then belongs to the card: later setters change
// what the header shows, never whether it is open. A screen that must reset
// a card makes a new one.
class CollapseCard : public QWidget {
    Q_OBJECT
public:
    using Options = CollapseCardOptions;
    //     new CollapseCard(title, {.subtitle = sub, .badge = 3, .index = 1, .initiallyOpen = true}, content);
    explicit CollapseCard(const QString &title, const Options &options = {}, QWidget *child = nullptr,
                          QWidget *parent = nullptr);

    // The index as shown: padded with "0" to two digits.
    static QString indexText(int index);

    bool isOpen() const { return open_; }
    void toggle();
    void setTitle(const QString &title);
    void setSubtitle(const std::optional<QString> &subtitle);
    void setBadge(const QVariant &badge);
    // The content, owned by the card (replaces the previous one).
    void setChild(QWidget *child);
    QWidget *child() const { return child_; }
    QAbstractButton *header() const;
    // The number shown in the header, empty without an index.
    QString shownIndex() const;
    Tag *badgeTag() const { return badge_; }

    // As tall as the header and content need at the current width.
    QSize sizeHint() const override;

Q_SIGNALS:
    void toggled(bool open);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    class Header;
    Header *header_;
    TextLabel *index_ = nullptr;
    TextLabel *title_;
    TextLabel *subtitle_;
    Tag *badge_;
    IlvChevron *chevron_;
    Rule *rule_;
    QWidget *body_;
    QVBoxLayout *bodyLayout_;
    QWidget *child_ = nullptr;
    bool open_;
    int hintedWidth_ = -1;
};

} // namespace ilv

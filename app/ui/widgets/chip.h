#pragma once
// A chip: a short label in a box, or over an underline as a tab, with an
// optional icon before it. It can be one of a choice (selected or not) and
// busy (a small spinner in place of its content, taking no press). A
// ChipStyle says how it looks; screens keep theirs as named constants.
//
//     const ChipStyle kYearChip{.padX = 12, .padY = 7, .text = T::label(ColorRole::ink2, TextSize::chip)};
//     auto *chip = new Chip(QStringLiteral("2024"), kYearChip, Chip::Choice::single);
//     chip->setSelected(true);                   // heard as the checked option
//     connect(chip, &QAbstractButton::clicked, ...);

#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/tappable.h"

#include <QMarginsF>

#include <optional>

namespace ilv {

class Spinner;

struct ChipStyle {
    // The box's fill and line and the text, in one state; no fill or line
    // draws none.
    struct Look {
        std::optional<ColorRole> fill;
        std::optional<ColorRole> line;
        ColorRole text;
        // The icon's and the spinner's colour, when not the text's.
        std::optional<ColorRole> icon = std::nullopt;
        // The look's own icon (a toggle's plus or tick), when the chip has none.
        std::optional<Icon> mark = std::nullopt;
        bool strike = false;
    };
    // A radius of half the chip's height.
    static constexpr qreal kPill = -1;

    Look idle{ColorRole::surface, ColorRole::line, ColorRole::ink2};
    Look selected{ColorRole::accent, ColorRole::accent, ColorRole::onAccent};
    // Under the pointer or pressed while not selected: this fill, or ink at
    // `wash` opacity over the box (`pressWash` while pressed), inside its
    // border or over it (`washToEdge`).
    std::optional<ColorRole> hoverFill;
    qreal wash = 0;
    qreal pressWash = 0;
    bool washToEdge = false;
    qreal radius = 6;
    // Around the content, inside the 1-px border.
    int padX = 10;
    int padY = 7;
    // A fixed height in place of the one padY gives; 0 for none.
    int height = 0;
    // The text line's height from the font's metrics rather than the style's
    // line height, and those metrics in whole pixels (QFontMetrics) rather
    // than exact ones, for the text's advance too.
    bool fontLine = false;
    bool wholeMetrics = false;
    // Taken off the text's box below (room for an underline).
    int padBottom = 0;
    // Above the content in place of padY (padY stays below it), the text
    // centred on the content's row, which a count taller than the text
    // makes taller.
    int padTop = -1;
    // Room after the content, inside the padding.
    int slack = 0;
    // The text; its colour comes from the look.
    TextStyle text = T::label(ColorRole::ink2, TextSize::label);
    // Room measured per character beyond the text's advance.
    qreal extraTrack = 0;
    bool upper = false;
    Qt::Alignment align = Qt::AlignHCenter;
    int icon = 12;
    int iconGap = 5;
    // Busy, a spinner in the icon's place with the label still shown,
    // rather than in place of all the content.
    bool spinnerAtIcon = false;
    // A second, quieter text after the label, at the content's right end
    // (a chapter's hours), in a style of its own per state.
    struct Detail {
        int gap = 5;
        TextStyle idle;
        TextStyle selected;
    };
    std::optional<Detail> detail;
    // A count after the label, in a pill of its own (a tab's count): its
    // height, its padding, its room before it and its looks.
    struct Count {
        int height = 16;
        int padX = 5;
        int gap = 6;
        TextStyle text;
        Look idle;
        Look selected;
        // Drawn as a tag in these tones instead, on whole pixels after the
        // label as laid-out widgets are.
        std::optional<TagTone> tagIdle = std::nullopt;
        std::optional<TagTone> tagSelected = std::nullopt;
    };
    std::optional<Count> count;
    // Underlines across the bottom (or under the content only), idle in
    // the idle line's role and selected in the selected one's; a tab draws
    // no box (`boxed` false).
    bool underlineContent = false;
    qreal underline = 0;
    qreal selectedUnderline = 0;
    bool smoothUnderline = true;
    // Everything else painted smoothed; off, as a plain label or tag
    // widget draws (text placed on whole pixels).
    bool smooth = true;
    bool boxed = true;
    // The narrowest it gets in a row (negative: its full width), the widest
    // (0: no limit), whether the row may give it less than it asks for
    // (`shrinks`, down to minWidth, the label cut short), or no width of its
    // own (`stretches`): the row gives it one.
    int minWidth = -1;
    int maxWidth = 0;
    bool shrinks = false;
    bool stretches = false;
    // The focus ring, inset from the edges, at `focusRadius` (negative:
    // the box's radius).
    QMarginsF focusInset;
    qreal focusRadius = -2;
    // Inert, all but the focus ring at this opacity.
    qreal inertOpacity = 1;
};

// The outlined chip: an optional icon and the label in the label face
// (`text` on a `line` border), no fill but sunken under the pointer.
ChipStyle outlineChipStyle(ColorRole text = ColorRole::ink2, ColorRole line = ColorRole::line,
                           double size = TextSize::chip);

// A tag that can be tapped: the tag's look in a tone.
ChipStyle tagChipStyle(TagTone tone);

// A chip's room inside its edges before the content, its height, and its
// size showing `shown` with no icon or count.
int chipInset(const ChipStyle &style);
int chipHeight(const ChipStyle &style);
QSize chipSizeFor(const ChipStyle &style, const QString &shown);

class Chip : public Tappable {
    Q_OBJECT
public:
    // How its selection is heard: not at all, as one option of a single
    // choice, as a toggle, or as a strip's tab.
    enum class Choice { none, single, toggle, tab };

    Chip(const QString &text, const ChipStyle &style, Choice choice = Choice::none, QWidget *parent = nullptr);

    // The label (its name too), and as it is shown (upper-cased when the
    // style says so).
    void setLabel(const QString &text);
    QString label() const { return label_; }
    QString shownText() const { return shown_; }
    void setIcon(std::optional<Icon> icon);
    std::optional<Icon> icon() const { return icon_; }
    // Selection follows the owner, not the click.
    void setSelected(bool on);
    bool isSelected() const { return selected_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Inert, it takes no press and shows no pointer over it.
    void setInert(bool on);
    // The count shown after the label, when the style has a place for one.
    void setCount(std::optional<qint64> count);
    std::optional<qint64> count() const { return count_; }
    // The second text, when the style has a place for one.
    void setDetail(const QString &text);
    QString detail() const { return detail_; }
    bool isInert() const { return inert_; }
    const ChipStyle &chipStyle() const { return style_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override {}

private:
    const ChipStyle::Look &_look() const { return selected_ ? style_.selected : style_.idle; }
    qreal _radius() const;
    qreal _countWidth() const;
    const TextStyle &_detailStyle() const;
    std::optional<Icon> _shownIcon() const;
    bool _hasIcon() const;
    void _showSpinner();
    void _placeSpinner();

    ChipStyle style_;
    Choice choice_;
    QString label_;
    QString shown_;
    std::optional<Icon> icon_;
    std::optional<qint64> count_;
    QString detail_;
    bool selected_ = false;
    bool busy_ = false;
    bool inert_ = false;
    Spinner *spinner_ = nullptr;
};

} // namespace ilv

#pragma once
// A card that opens and closes its content under a header.
//
//     layout->addWidget(new CollapseCard(title, {.subtitle = sub, .badge = 3, .index = 1}, content));

#include "theme/spacing.h"
#include "theme/tokens.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace ilv {

class HeaderButton;
class IlvChevron;
class Rule;
class Tag;
class TextLabel;

struct CollapseCardMetrics {
    static constexpr double kRadius = Radius::panel;
    // The header's padding inside the card's 1-px border.
    static constexpr int kHeaderLeft = 14;
    static constexpr int kHeaderTop = 14;
    static constexpr int kHeaderRight = 12;
    static constexpr int kHeaderBottom = 14;
    static constexpr int kIndexGap = 12;
    static constexpr int kIndexRule = 22;
    static constexpr double kIndexSize = TextSize::meta;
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
    HeaderButton *header_;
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

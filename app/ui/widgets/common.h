#pragma once
// The shared display elements. Each takes its colours from the current
// token set when it is drawn, so it follows a change of theme, and upper-
// cases its own label where it has one: callers pass ordinary text.
//
//     layout->addWidget(new Tag(QStringLiteral("paid"), TagTone::solid));      // PAID
//     layout->addWidget(Callout::failure(message));                            // strong, warning icon
//     layout->addWidget(new Callout(QStringLiteral("Locked"), Icon::lock));     // plain note
//     layout->addWidget(new CollapseCard(title, subtitle, badge, index, false, content));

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

class Tag : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        QColor fill; // transparent for none
        QColor text;
        QColor border;
        bool strike = false;
    };
    static Colors colorsFor(TagTone tone, const BrandTokens &tokens);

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

class Callout : public QWidget {
    Q_OBJECT
public:
    // A text in T::small in the callout's colour.
    Callout(const QString &text, Icon icon, bool strong = false, QWidget *parent = nullptr);
    // Any content; labels in it that set no colour of their own may follow
    // textRole().
    Callout(QWidget *content, Icon icon, bool strong = false, QWidget *parent = nullptr);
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

class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString &value, const QString &label, bool highlighted = false, bool dim = false,
             QWidget *parent = nullptr);
    void setValue(const QString &value);
    void setLabel(const QString &label);
    void setHighlighted(bool on);
    void setDim(bool on);
    QString value() const;
    // How much the value is shrunk to fit (1 when it fits; never above 1).
    qreal valueScale() const;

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

// A card that opens and closes its content. The open flag is taken from
// `initiallyOpen` once and then belongs to the card: later setters change
// what the header shows, never whether it is open. A screen that must reset
// a card makes a new one.
class CollapseCard : public QWidget {
    Q_OBJECT
public:
    // `badge`: any value shown by its text form (invalid: no badge).
    CollapseCard(const QString &title, const std::optional<QString> &subtitle = std::nullopt,
                 const QVariant &badge = {}, std::optional<int> index = std::nullopt, bool initiallyOpen = false,
                 QWidget *child = nullptr, QWidget *parent = nullptr);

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

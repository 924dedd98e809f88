#pragma once
// Picking one text value out of a short list: the form field PickField,
// the filter chip FilterPill and the pick sheet behind both.
//
// Values are texts; `labels` maps a value to the text shown for it (a value
// without an entry shows as itself); the empty text is no value. Neither
// control keeps the value: the screen owns it and sets it back.
//
// A PickFieldStyle says how a pick field looks; screens keep theirs as named
// constants. A field whose screen picks the value itself (a day, a member of
// staff) opens no sheet of its own and is answered on `clicked`:
//
//     const PickFieldStyle kDayField{.fill = ColorRole::surface, .lead = Icon::calendar, .chevron = 0};
//     auto *day = new PickField({.hint = QStringLiteral("From"), .sheet = PickSheet::none}, kDayField);
//
//     auto *pill = new FilterPill(QStringLiteral("Status"), {.value = status_, .options = {"paid", "due"}});
//     connect(pill, &FilterPill::changed, this, [this, pill](const QString &v) {
//         status_ = v;
//         pill->setValue(v);
//         reload();
//     });

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/ilv_icon.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>

#include <optional>

namespace ilv {

using Labels = QMap<QString, QString>;

// How a pick field looks: a box, an optional icon before the text, the
// value's text (or the hint) and a chevron at the end.
struct PickFieldStyle {
    ColorRole fill = ColorRole::sunken;
    qreal radius = Radius::box;
    // From the box's edges to the content, the 1-px border included.
    int padLeft = 15;
    int padRight = 15;
    // Above and below the text line, inside the border.
    int padY = 15;
    // A fixed height and a width asked for in place of the text's; 0 for none.
    int height = 0;
    int width = 0;
    int minWidth = 80;
    // The value's text, and the hint's while there is no value.
    TextStyle text = T::mono(ColorRole::ink, TextSize::body);
    TextStyle hint = T::mono(ColorRole::muted, TextSize::body);
    std::optional<Icon> lead;
    int leadSize = 16;
    int leadGap = 8;
    // The chevron's side (0: none) and its room after the text.
    int chevron = 14;
    int chevronGap = 8;
    // With the focus shown: the border in ink this wide, or (0) the focus ring.
    qreal focusBorder = InputMetrics::focusBorder;
};

// The form field's look: lined up with the text fields of the theme.
inline const PickFieldStyle kPickField{};

struct FilterPillMetrics {
    static constexpr double kRadius = Radius::control;
    static constexpr int kPadX = 10;
    static constexpr int kPadY = 7;
    static constexpr double kTextSize = TextSize::caps;
    static constexpr int kChevron = 11;
    static constexpr int kChevronGap = 5;
};

// The pick sheet's rows: paddings, the tick beside the current row, and the
// room above the rows of a sheet without a title.
struct PickSheetMetrics {
    static constexpr int kPadX = 16;
    static constexpr int kPadY = 13;
    static constexpr int kTick = 15;
    static constexpr int kTickGap = 10;
    static constexpr int kTopGap = 8;
};

// The modal pick sheet: the title upper-cased, an "Any" row (empty value)
// when `includeAny`, one row per option in T::body, the current one in
// `ink` with a tick and the others in `ink2`. Answers the picked value, or
// none when dismissed.
[[nodiscard]] QCoro::Task<std::optional<QString>> pickSheet(QWidget *from, Labels labels, QStringList options,
                                                            QString title, QString current, bool includeAny = false);

// The pick sheet without a title: one row per option in T::body, `ink`,
// the current one ticked. Answers the picked option, none when dismissed.
[[nodiscard]] QCoro::Task<std::optional<QString>> pickSheet(QWidget *from, QStringList options, Labels labels,
                                                            QString current);

// What a pick field's tap opens: the pick sheet headed by the hint, the
// sheet listing the options alone, or nothing (the screen answers `clicked`).
enum class PickSheet { titled, plain, none };

struct PickFieldOptions {
    QString value;
    QStringList options;
    Labels labels;
    // Shown while there is no value; the sheet's title.
    QString hint = QStringLiteral("Choose\u2026");
    PickSheet sheet = PickSheet::titled;
    // Where no Field labels it, its name: the text it shows, or a name of
    // its own (its text then, the shown text its description).
    bool namedByText = false;
    QString name;
};

class PickField : public Tappable {
    Q_OBJECT
public:
    using Options = PickFieldOptions;
    //     new PickField({.value = mode_, .options = modes(), .labels = modeLabels()});
    explicit PickField(const Options &options = {}, const PickFieldStyle &style = kPickField,
                       QWidget *parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString &value);
    QStringList options() const { return options_; }
    void setOptions(const QStringList &options);
    Labels labels() const { return labels_; }
    void setLabels(const Labels &labels);
    void setHint(const QString &hint);
    // The text shown: the value's label, the value, or the hint.
    QString shownText() const;
    const PickFieldStyle &fieldStyle() const { return style_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A value was picked (also the one already set).
    void changed(const QString &value);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _open();
    void _refresh();

    PickFieldStyle style_;
    QString value_;
    QStringList options_;
    Labels labels_;
    QString hint_;
    PickSheet sheet_;
    bool namedByText_;
    QString name_;
};

struct FilterPillOptions {
    QString value;
    QStringList options;
    Labels labels;
    // The text's size, and its colour without a value.
    double textSize = FilterPillMetrics::kTextSize;
    ColorRole unsetText = ColorRole::ink2;
};

class FilterPill : public Tappable {
    Q_OBJECT
public:
    using Options = FilterPillOptions;
    explicit FilterPill(const QString &title, const Options &options = {}, QWidget *parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString &value);
    void setOptions(const QStringList &options);
    void setLabels(const Labels &labels);
    // The text shown, upper-cased: the value's label, the value, or the title.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A pill's height with its text at `textSize`: what a chip standing
    // beside one matches.
    static int heightFor(double textSize = FilterPillMetrics::kTextSize);

Q_SIGNALS:
    // A row was picked ("Any" gives the empty text); then afterPick.
    void changed(const QString &value);
    void afterPick();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _open();
    void _refresh();

    QString title_;
    QString value_;
    QStringList options_;
    Labels labels_;
    double textSize_;
    ColorRole unsetText_;
};

} // namespace ilv

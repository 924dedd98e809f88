#pragma once
// A chip that copies a value: its label (or an icon), the text shown, and
// "COPY", which reads "COPIED" for 1.6 s from the tap that set it. A tap
// while it shows copies again but does not lengthen the mark.
//
//     auto *id = new CopyChip(QStringLiteral("ID"), profile.ilvaranId);
//     auto *store = new CopyChip(QStringLiteral("STORE"), link, {.shown = "/s/" + slug, .icon = Icon::globe});

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/controls.h"

#include <optional>

namespace ilv {

// Sizes of the chip, for sizing and painting alike.
struct CopyChipMetrics {
    static constexpr int padX = 9;
    static constexpr int padY = 6;
    static constexpr int gap = 6;
    static constexpr int icon = 11;
    static constexpr qreal radius = Radius::control;
    static constexpr qreal labelSize = TextSize::tiny;
    static constexpr qreal textSize = TextSize::compact;
};

struct CopyChipOptions {
    // The text shown; none: the value itself.
    std::optional<QString> shown;
    // Drawn in place of the label, which still names the chip.
    std::optional<Icon> icon;
};

class CopyChip : public Tappable {
    Q_OBJECT
public:
    static constexpr int kMarkMs = 1600;
    using Options = CopyChipOptions;

    CopyChip(const QString &label, const QString &value, const Options &options = {}, QWidget *parent = nullptr);

    QString value() const { return value_; }
    bool isCopied() const { return copied_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The clipboard holds the value.
    void copied();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _copy();
    void _setCopied(bool on);

    QString label_;
    QString shown_;
    QString value_;
    std::optional<Icon> icon_;
    class QTimer *mark_;
    bool copied_ = false;
};

} // namespace ilv

#pragma once
// A chip that copies a value: its label (or an icon), the text shown, and
// "COPY", which reads "COPIED" for 1.6 s from the tap that set it. A tap
// while it shows copies again but does not lengthen the mark.
//
//     auto *id = new CopyChip(QStringLiteral("ID"), profile.ilvaranId, profile.ilvaranId);
//     auto *store = new CopyChip(QStringLiteral("STORE"), "/s/" + slug, link, Icon::globe);

#include "ui/widgets/controls.h"

#include <optional>

namespace ilv {

// Sizes of the chip, for sizing and painting alike.
struct CopyChipMetrics {
    static constexpr int padX = 9;
    static constexpr int padY = 6;
    static constexpr int gap = 6;
    static constexpr int icon = 11;
    static constexpr qreal radius = 6;
    static constexpr qreal labelSize = 8;
    static constexpr qreal textSize = 11;
};

class CopyChip : public Tappable {
    Q_OBJECT
public:
    static constexpr int kMarkMs = 1600;

    CopyChip(const QString &label, const QString &shown, const QString &value, std::optional<Icon> icon = std::nullopt,
             QWidget *parent = nullptr);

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

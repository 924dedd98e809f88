#pragma once
// A boxed note with an icon, plain or strong (the failure form); CalloutPainter sizes and
// paints it for the widget and for painted rows.
//
//     layout->addWidget(Callout::failure(message));                            // strong, warning icon
//     layout->addWidget(new Callout(QStringLiteral("Locked"), Icon::lock));     // plain note

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace ilv {

class IlvIcon;
class TextLabel;

struct CalloutPainter {
    static constexpr double kRadius = Radius::box;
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

} // namespace ilv

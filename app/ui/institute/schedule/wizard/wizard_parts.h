#pragma once
// Small pieces the wizard's steps share: the column of a step (title,
// description, content), and the kit's box.

#include "theme/tokens.h"
#include "ui/widgets/box.h"

#include <QWidget>

class QVBoxLayout;

namespace ilv::wizard {

// The layout every step uses: the title (T::title at 15), 6 px below it the
// description (T::small, muted), then 12 px below the content, which goes in
// `content()`.
class StepFrame : public QWidget {
    Q_OBJECT
public:
    StepFrame(const QString &title, const QString &description, QWidget *parent = nullptr);
    QVBoxLayout *content() const { return content_; }

private:
    QVBoxLayout *content_;
};

} // namespace ilv::wizard

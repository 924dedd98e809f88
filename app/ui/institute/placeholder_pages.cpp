/*
 * Lays out a page of just a title and a centred note, for pushed pages and shell destinations
 * alike.
 */
#include "ui/institute/placeholder_pages.h"

#include "ui/widgets/text_label.h"

#include <QVBoxLayout>

namespace ilv {

// Page gets the title only when pushed; otherwise it gets an empty one and the bar is added below.
PlaceholderPage::PlaceholderPage(const QString &objectName, const QString &title, bool pushed, QWidget *parent)
    : Page(pushed ? title : QString(), parent)
{
    setObjectName(objectName);
    auto *l = new QVBoxLayout(body());
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // A destination of the shell has the bar without the back control.
    if (!pushed)
        l->addWidget(new TitleBar(title, false));
    auto *note = new TextLabel(QStringLiteral("Coming soon."), T::small(ColorRole::muted));
    note->setObjectName(QStringLiteral("PlaceholderNote"));
    note->setMaxLines(1);
    note->setAlignment(Qt::AlignCenter);
    l->addWidget(note, 1, Qt::AlignCenter);
}

} // namespace ilv

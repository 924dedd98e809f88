#pragma once
// Plain pages standing for the areas whose screens are not built yet: the
// area's title, and a back control on pushed pages. Each is replaced by its
// area's own screen of the same name.

#include "ui/widgets/navigation.h"

namespace ilv {

class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(const QString &objectName, const QString &title, bool pushed, QWidget *parent = nullptr);
};

} // namespace ilv

#pragma once
// A complete theme for the toolkit built from one token set: the Qt palette
// over the kit's style (Fusion with thin scroll bars). There is no style
// sheet: the kit's buttons and inputs paint themselves from the tokens (see
// ui/widgets/controls.h and ui/widgets/fields.h).

#include "theme/tokens.h"

#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

class QApplication;

namespace ilv {

class AppTheme {
public:
    BrandTokens tokens;
    QPalette palette;

    static AppTheme light();
    static AppTheme dark();
    static AppTheme _base(const BrandTokens &tokens);

    // Makes this theme the application's (the kit's style, palette and the
    // brand tokens of BrandContext).
    void apply() const;
};

// Whether the operating system prefers a dark appearance. Read from the
// platform palette before the application sets its own; tests set it.
class SystemScheme {
public:
    static bool prefersDark();
    // Reads the platform palette now, unless already read or set.
    static void capture();
    // A fixed answer (tests); none returns to the platform's.
    static void setOverride(std::optional<bool> dark);
};

} // namespace ilv

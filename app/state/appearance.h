#pragma once
// The appearance the window follows: the theme mode and the background
// grid, told again after every change. SettingsController keeps them; the
// root frame and the theme driver read them through this.

#include <QObject>

namespace ilv {

enum class ThemeMode { System, Light, Dark };

class Appearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual ThemeMode themeMode() const = 0;
    virtual bool showGrid() const = 0;

Q_SIGNALS:
    void changed();
};

} // namespace ilv

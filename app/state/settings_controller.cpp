/*
 * Keeps the theme mode and the grid flag, reads them from settings.json and writes them back on
 * change. load() must run first, since it sets file_, without which _persist() stores nothing. A
 * setter emits changed() and calls _persist(), which queues _writeNext() on the event loop. dirty_
 * says that values wait to be written, writing_ that a write is queued or running, and written()
 * wakes flushed().
 */
#include "state/settings_controller.h"

#include "core/json.h"
#include "core/private_files.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace ilv {

SettingsController::SettingsController(QString folder, QObject *parent) : Appearance(parent), folder_(std::move(folder))
{
}

SettingsController::~SettingsController() = default;

QString SettingsController::modeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return QStringLiteral("light");
    case ThemeMode::Dark: return QStringLiteral("dark");
    case ThemeMode::System: break;
    }
    // Reached by System, and by a value outside the enum.
    return QStringLiteral("system");
}

QCoro::Task<> SettingsController::load()
{
    QString dir = folder_;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // With no folder at all, file_ stays empty and the settings live in memory only.
    if (!dir.isEmpty()) {
        file_ = dir + QStringLiteral("/settings.json");
        files::removeLeftovers(file_);
        if (const auto bytes = files::read(file_)) {
            try {
                const json::value v = dec::parse(*bytes);
                if (v.is_object()) {
                    const json::object &o = v.get_object();
                    // A missing or unknown mode, "system" included, leaves themeMode_ as it was.
                    const json::value *mode = dec::field(o, "themeMode");
                    if (mode && mode->is_string()) {
                        if (mode->get_string() == "light")
                            themeMode_ = ThemeMode::Light;
                        else if (mode->get_string() == "dark")
                            themeMode_ = ThemeMode::Dark;
                    }
                    showGrid_ = dec::flagDefaultTrue(o, "showGrid");
                }
            } catch (const DecodeError &) {
                // A broken file gives the start values.
            }
        }
    }
    Q_EMIT changed();
    co_return;
}

void SettingsController::setThemeMode(ThemeMode mode)
{
    if (mode == themeMode_)
        return;
    themeMode_ = mode;
    Q_EMIT changed();
    _persist();
}

void SettingsController::setShowGrid(bool show)
{
    if (show == showGrid_)
        return;
    showGrid_ = show;
    Q_EMIT changed();
    _persist();
}

// Writes are queued: one at a time, and a change made while one runs is
// written after it, so the file always ends with the latest values.
void SettingsController::_persist()
{
    if (file_.isEmpty())
        return;
    dirty_ = true;
    // The zero timer runs after the current event, so setThemeMode() and setShowGrid() called in a
    // row give one write with both values. writing_ is set below at once, which keeps the second
    // call from queueing another.
    if (!writing_)
        QTimer::singleShot(0, this, &SettingsController::_writeNext);
    writing_ = true;
}

void SettingsController::_writeNext()
{
    while (dirty_) {
        // Cleared before the values are read: if a slot of saveFailed() changes a setting, dirty_
        // is set again and the loop writes once more.
        dirty_ = false;
        json::object o;
        o["themeMode"] = json::string(modeName(themeMode_).toStdString());
        o["showGrid"] = showGrid_;
        // If the folder cannot be made, no write is tried. A failed write is not repeated by
        // itself; the next change tries again.
        if (!files::makePrivateFolder(QFileInfo(file_).path()) || !files::write(file_, dec::serialize(o))) {
            failed_ = true;
            Q_EMIT saveFailed();
        }
    }
    // Must precede the signal, so that whoever it wakes finds no write pending.
    writing_ = false;
    Q_EMIT written();
}

QCoro::Task<> SettingsController::flushed()
{
    // Returns at once when nothing is queued. written() also follows a failed write, so the end of
    // this wait does not mean the values were stored.
    if (writing_)
        co_await qCoro(this, &SettingsController::written);
}

} // namespace ilv

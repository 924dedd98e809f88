#pragma once
// The two appearance settings, kept in "settings.json" in the application
// data folder.

#include "state/appearance.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace ilv {

class SettingsController : public Appearance {
    Q_OBJECT
public:
    // `folder` is the application data folder; empty looks it up at load.
    explicit SettingsController(QString folder = {}, QObject *parent = nullptr);
    ~SettingsController() override;

    ThemeMode themeMode() const override { return themeMode_; }
    bool showGrid() const override { return showGrid_; }

    // Reads the file; never fails. Notifies in every case.
    [[nodiscard]] QCoro::Task<> load();
    void setThemeMode(ThemeMode mode);
    void setShowGrid(bool show);

    // The settings file, or empty when there is none for the run.
    const QString &file() const { return file_; }
    // Completes when every write started so far has ended.
    [[nodiscard]] QCoro::Task<> flushed();
    // Whether a write of the file has failed during this run.
    bool hasFailedToSave() const { return failed_; }

    static QString modeName(ThemeMode mode);

Q_SIGNALS:
    // Every queued write has ended.
    void written();
    // The file could not be written; emitted at each failed write.
    void saveFailed();

private:
    void _persist();
    void _writeNext();

    QString folder_;
    QString file_;
    ThemeMode themeMode_ = ThemeMode::System;
    bool showGrid_ = true;
    bool writing_ = false;
    bool dirty_ = false;
    bool failed_ = false;
};

} // namespace ilv

#pragma once
// A cookie jar kept in a file: cookies survive restarts (session cookies
// too), expired ones are dropped, and every change is written atomically to
// an owner-only file in an owner-only folder (core/private_files.h).

#include <QNetworkCookieJar>
#include <QString>

namespace ilv {

class PersistentCookieJar : public QNetworkCookieJar {
    Q_OBJECT
public:
    // `folder` empty keeps cookies in memory only.
    explicit PersistentCookieJar(QString folder, QObject *parent = nullptr);

    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

    // Empties memory and disk.
    void clear();
    // Writes the store when a reply changed it. Failures leave the old file.
    void saveIfChanged();

    QString filePath() const;
    // Whether a write or an erase of the file has failed during this run.
    bool hasFailedToSave() const { return failed_; }

Q_SIGNALS:
    // The file could not be written or erased; emitted at each failure.
    void saveFailed();

private:
    void load();
    void save();
    void fail();
    QList<QNetworkCookie> unexpired() const;

    QString folder_;
    bool dirty_ = false;
    bool failed_ = false;
};

} // namespace ilv

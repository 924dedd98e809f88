#pragma once
// A cookie jar kept in a file: cookies survive restarts (session cookies
// too), expired ones are dropped, and every change is written atomically to
// an owner-only file in an owner-only folder.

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

private:
    void load();
    void save();
    QList<QNetworkCookie> unexpired() const;

    QString folder_;
    bool dirty_ = false;
};

// Creates `path` (and its parents) with owner-only permissions on the last
// folder. Returns false when it cannot.
bool makePrivateFolder(const QString &path);

} // namespace ilv

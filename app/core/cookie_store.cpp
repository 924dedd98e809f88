#include "core/cookie_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QSaveFile>

namespace ilv {

namespace {
constexpr auto kFileName = "jar";
constexpr QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerDir =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
} // namespace

bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, kOwnerDir);
}

PersistentCookieJar::PersistentCookieJar(QString folder, QObject *parent)
    : QNetworkCookieJar(parent), folder_(std::move(folder))
{
    load();
}

QString PersistentCookieJar::filePath() const
{
    return folder_.isEmpty() ? QString() : folder_ + QLatin1Char('/') + QLatin1String(kFileName);
}

void PersistentCookieJar::load()
{
    if (folder_.isEmpty())
        return;
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Each line is one cookie in its full Set-Cookie form; the domain is kept
    // as it was (a host-only cookie has no leading dot and stays host-only).
    // Anything unreadable is skipped, so a corrupt file reads as no cookies.
    QList<QNetworkCookie> cookies;
    const QByteArray all = file.readAll();
    for (const QByteArray &line : all.split('\n')) {
        const auto parsed = QNetworkCookie::parseCookies(line.trimmed());
        if (parsed.size() != 1)
            continue;
        const QNetworkCookie &c = parsed.first();
        if (c.name().isEmpty() || c.domain().isEmpty())
            continue;
        cookies.push_back(c);
    }
    setAllCookies(cookies);
    // Drop what has expired since the last run.
    const auto live = unexpired();
    if (live.size() != cookies.size()) {
        setAllCookies(live);
        dirty_ = true;
        saveIfChanged();
    }
}

QList<QNetworkCookie> PersistentCookieJar::unexpired() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> live;
    for (const QNetworkCookie &c : allCookies())
        if (c.isSessionCookie() || c.expirationDate() > now)
            live.push_back(c);
    return live;
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    const bool changed = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    if (!cookies.isEmpty())
        dirty_ = true; // a removal (Max-Age=0) changes the store too
    return changed;
}

void PersistentCookieJar::clear()
{
    setAllCookies({});
    dirty_ = false;
    if (!folder_.isEmpty())
        QFile::remove(filePath());
}

void PersistentCookieJar::saveIfChanged()
{
    if (!dirty_)
        return;
    dirty_ = false;
    save();
}

void PersistentCookieJar::save()
{
    if (folder_.isEmpty() || !makePrivateFolder(folder_))
        return;
    QByteArray out;
    for (const QNetworkCookie &c : unexpired()) {
        out += c.toRawForm(QNetworkCookie::Full);
        out += '\n';
    }
    // Written whole to a temporary file and renamed into place, so a crash
    // mid-write leaves the previous store intact.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(kOwnerFile);
    file.write(out);
    if (!file.commit())
        return;
    QFile::setPermissions(filePath(), kOwnerFile);
}

} // namespace ilv

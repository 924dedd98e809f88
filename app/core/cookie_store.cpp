#include "core/cookie_store.h"

#include "core/private_files.h"

#include <QDateTime>
#include <QNetworkCookie>

namespace ilv {

namespace {
constexpr auto kFileName = "jar";
} // namespace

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
    files::removeLeftovers(filePath());
    const auto all = files::read(filePath());
    if (!all)
        return;
    // Each line is one cookie in its full Set-Cookie form; the domain is kept
    // as it was (a host-only cookie has no leading dot and stays host-only).
    // Anything unreadable is skipped, so a corrupt file reads as no cookies.
    QList<QNetworkCookie> cookies;
    for (const QByteArray &line : all->split('\n')) {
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
    if (!folder_.isEmpty() && !files::remove(filePath()))
        fail();
}

void PersistentCookieJar::fail()
{
    failed_ = true;
    Q_EMIT saveFailed();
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
    if (folder_.isEmpty())
        return;
    QByteArray out;
    for (const QNetworkCookie &c : unexpired()) {
        out += c.toRawForm(QNetworkCookie::Full);
        out += '\n';
    }
    // Written whole to a temporary file and renamed into place, so a crash
    // mid-write leaves the previous store intact.
    if (!files::makePrivateFolder(folder_) || !files::write(filePath(), out))
        fail();
}

} // namespace ilv

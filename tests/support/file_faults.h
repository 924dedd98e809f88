#pragma once
// Odd things to find in the application data folder, for the tests of the
// files we keep there.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace ilv::test {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

inline bool isRegularFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Permission bits of `path` itself (a link is not followed).
inline int modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Permissions mean nothing to root, so a test that needs a file it may not
// read or write runs, while this lives, as an ordinary user who owns
// `folder`. Does nothing when the tests already run as an ordinary user.
class AsOrdinaryUser {
public:
    static constexpr uid_t kNobody = 65534;

    explicit AsOrdinaryUser(const QString &folder)
    {
        if (::geteuid() != 0)
            return;
            // Real and effective ids both (access() checks the real one); the
            // saved id stays root, so the switch can be undone.
#if defined(__linux__)
        ok_ = ::chown(QFile::encodeName(folder).constData(), kNobody, kNobody) == 0 &&
              ::setresgid(kNobody, kNobody, 0) == 0 && ::setresuid(kNobody, kNobody, 0) == 0;
        dropped_ = true;
#else
        Q_UNUSED(folder);
        ok_ = false;
#endif
    }
    ~AsOrdinaryUser()
    {
#if defined(__linux__)
        if (dropped_) {
            (void)::setresuid(0, 0, 0);
            (void)::setresgid(0, 0, 0);
        }
#endif
    }
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

    // False when the switch failed; the test cannot show what it means to.
    bool ok() const { return ok_; }

private:
    bool dropped_ = false;
    bool ok_ = true;
};

} // namespace ilv::test

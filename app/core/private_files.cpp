/*
 * Reads, replaces and removes files with POSIX calls that judge the entry at a name itself, not
 * what a link there points to. New content is built in a temporary sibling and reaches the name by
 * rename, so a reader of an existing regular file gets its old bytes or the new ones, not a
 * mixture. A write killed midway leaves its sibling behind; removeLeftovers recognises it by the
 * suffix write asks for, so both depend on the same length. Failures come back as false or an
 * empty optional.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ilv::files {

namespace {

// Temporary files are named "<name>.XXXXXX" next to the file they replace.
constexpr int kRandomChars = 6;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// One call may take fewer bytes than offered: if 4096 of 10000 go out, the next starts at offset
// 4096 with 5904 left.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// For "settings.json" (13 characters) an entry must have 13 + 1 + 6 = 20, so "settings.json.bak"
// is kept.
bool isLeftoverOf(const QString &entry, const QString &name)
{
    if (entry.size() != name.size() + 1 + kRandomChars || !entry.startsWith(name + QLatin1Char('.')))
        return false;
    for (qsizetype i = name.size() + 1; i < entry.size(); ++i) {
        const QChar c = entry.at(i);
        // isLetterOrNumber accepts letters of every script, hence the ASCII bound.
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace

bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray p = native(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(p.constData()) != 0)
        return false;
    if (!QDir().mkpath(path))
        return false;
    // mkpath is content with a link to a folder and chmod follows links, so the entry is looked at
    // again before its mode changes.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return ::chmod(p.constData(), S_IRWXU) == 0;
}

bool isReadableFolder(const QString &path)
{
    const QByteArray p = native(path);
    struct stat st {};
    return !path.isEmpty() && ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(p.constData(), R_OK | X_OK) == 0;
}

std::optional<QByteArray> read(const QString &path)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> out;
    struct stat st {};
    // Checked on the open descriptor, so the file examined is the one read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes) {
        QByteArray bytes;
        char buffer[16 * 1024];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // The file may have grown since fstat, so the limit is applied to each block too;
            // exactly kMaxFileBytes still passes.
            if (n < 0 || bytes.size() + n > kMaxFileBytes) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buffer, n);
        }
        // Set only after end of file: a failed read gives none, an empty file gives empty bytes.
        if (ok)
            out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

bool write(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = native(path);
    // mkostemp overwrites the X's in place, so temp then holds the real name for rename and
    // unlink.
    QByteArray temp = target + '.' + QByteArray(kRandomChars, 'X');
    // A new file (O_EXCL), owner-only.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // Without fsync before the rename, a crash could leave the name on a file whose bytes never
    // reached the disk.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // rename replaces the name itself: a link is replaced, its target untouched.
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        // A file cannot be renamed over a folder; rmdir clears the way only if it is empty.
        ok = (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) && ::rmdir(target.constData()) == 0 &&
             ::rename(temp.constData(), target.constData()) == 0;
    }
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

bool remove(const QString &path)
{
    const QByteArray p = native(path);
    if (::unlink(p.constData()) == 0 || errno == ENOENT)
        return true;
    // For a folder, unlink reports EISDIR on Linux and EPERM under POSIX.
    if ((errno == EISDIR || errno == EPERM) && ::rmdir(p.constData()) == 0)
        return true;
    // Cannot remove it: empty it in place when it is a regular file.
    const int fd = ::open(p.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            (void)::ftruncate(fd, 0);
        ::close(fd);
    }
    const auto left = read(path);
    return !left || left->isEmpty();
}

void removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QDir dir = info.dir();
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (isLeftoverOf(entry, name))
            ::unlink(native(dir.filePath(entry)).constData());
}

} // namespace ilv::files

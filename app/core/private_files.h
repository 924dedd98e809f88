#pragma once
// The files we keep in the application data folder (settings, cookies). The
// folder is ours and owner-only, so whatever sits at one of our names is ours
// to replace:
// - only a regular file is read; a link, a FIFO, a folder or a file we may
//   not read reads as absent, and nothing blocks;
// - a write goes to a new owner-only file in the same folder that is renamed
//   over the name, replacing a link (never its target), an odd file or one
//   we may not write; the old content stays when the write fails;
// - temporary files a killed write left behind are removed at the next start.

#include <QByteArray>
#include <QString>

#include <optional>

namespace ilv::files {

// Larger files are not ours and read as absent.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// Creates `path` (and its parents) and makes it owner-only. A link or
// anything other than a folder at `path` is replaced by a new folder.
// False when it cannot.
bool makePrivateFolder(const QString &path);

// Whether `path` is a folder (not a link) whose files can be looked up and read.
bool isReadableFolder(const QString &path);

// The whole content of the regular file at `path`, or none.
std::optional<QByteArray> read(const QString &path);

// Replaces whatever is at `path` with an owner-only regular file holding
// `bytes`. False when it cannot; what was there is then unchanged.
bool write(const QString &path, const QByteArray &bytes);

// Removes whatever is at `path` without following a link (a folder only
// when it is empty); a file that cannot be removed is emptied instead. True
// when nothing is left to read there.
bool remove(const QString &path);

// Removes the temporary files that writes of `path` left behind.
void removeLeftovers(const QString &path);

} // namespace ilv::files

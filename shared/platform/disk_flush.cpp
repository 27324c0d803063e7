/*
 * Makes written files durable. On Windows each file is opened by name and flushed; elsewhere the
 * files are reduced to their folders and one folder per file system is synced, with syncfs on
 * Linux and a whole-system sync otherwise. unflushed_files collects names between two flushes and
 * clears them only after a flush succeeds, so a failed flush is repeated in full next time.
 */
#include "shared/platform/disk_flush.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef Q_OS_WIN

namespace {

enum class flushed { yes, missing, failed };

flushed flush_by_name(const QString& file) {
    // Other handles (a reader, a deleter) are allowed; the flush covers the file as a whole.
    const HANDLE handle =
        CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(file).utf16()),
                    GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Not found means the file or its folder was removed after it was written: it is skipped,
        // not a failure.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? flushed::missing
                                                                              : flushed::failed;
    }
    const bool ok = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return ok ? flushed::yes : flushed::failed;
}

} // namespace

bool flush_to_disk(const QStringList& files) {
    bool ok = true;
    for (const QString& file : files)
        ok &= flush_by_name(file) != flushed::failed;
    return ok;
}

bool flush_file_to_disk(const QString& file) {
    // A missing file is a failure here, unlike in flush_to_disk.
    return flush_by_name(file) == flushed::yes;
}

void unflushed_files::add(const QString& file) {
    names_ << file;
}

bool unflushed_files::flush() {
    if (!flush_to_disk(names_))
        return false;
    names_.clear();
    return true;
}

#else

namespace {

QStringView folder_of(const QString& file) {
    const qsizetype end = file.lastIndexOf(u'/');
    // Without a slash the folder is the current one; a slash only at the start gives the root.
    // Example: "a/b.xy" gives "a", "/b.xy" gives "/", "b.xy" gives ".".
    return end > 0 ? QStringView(file).left(end) : end == 0 ? u"/" : u".";
}

// One sync per file system: a sync covers every file and every rename on it. Each folder
// is opened once. Missing folders are skipped.
bool sync_folders(const QStringList& folders) {
    std::set<dev_t> synced;
    bool ok = true;
    for (const QString& folder : folders) {
        const int fd =
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            // A folder that is gone, or no longer a folder, is skipped; any other open error fails
            // the result while the remaining folders are still synced.
            ok &= errno == ENOENT || errno == ENOTDIR;
            continue;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            // insert reports true only for the first folder seen on each device, so each file
            // system is synced once.
            ok = false;
        } else if (synced.insert(status.st_dev).second) {
#ifdef Q_OS_LINUX
            ok &= ::syncfs(fd) == 0;
#else
            ::sync();
#endif
        }
        ::close(fd);
    }
    return ok;
}

} // namespace

bool flush_to_disk(const QStringList& files) {
    // A file lies on the file system of its folder.
    QSet<QString> seen;
    QStringList folders;
    for (const QString& file : files) {
        const QString folder = folder_of(file).toString();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    }
    return sync_folders(folders);
}

void unflushed_files::add(const QString& file) {
    const QStringView folder = folder_of(file);
    // Files come folder by folder: the last folder needs no look-up.
    if (!names_.isEmpty() && names_.constLast() == folder)
        return;
    const QString name = folder.toString();
    // names_ keeps the order for syncing; folders_ only answers whether a folder is already held.
    if (folders_.contains(name))
        return;
    folders_.insert(name);
    names_ << name;
}

bool unflushed_files::flush() {
    if (names_.isEmpty())
        return true;
    if (!sync_folders(names_))
        return false;
    names_.clear();
    folders_.clear();
    return true;
}

// Unlike the batch path, this syncs the file itself with fsync, and a file that cannot be opened
// is a failure.
bool flush_file_to_disk(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

#endif

} // namespace platform

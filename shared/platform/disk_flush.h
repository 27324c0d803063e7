#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace platform {

// Makes the named files (already under their final names) durable with as few syncs as
// possible: one file-system sync per file system they lie on, or on Windows a flush of
// each file. Missing files are skipped. False when a sync failed.
bool flush_to_disk(const QStringList& files);
// Makes one file's data durable by itself (before it is renamed into place).
bool flush_file_to_disk(const QString& file);

// The files written since they were last made durable, held as flush_to_disk needs them:
// every file on Windows, which flushes file by file; elsewhere only their folders, since
// one sync covers a whole file system. A catch-up of tens of thousands of files a second
// then holds a few folder names between two flushes.
class unflushed_files {
public:
    void add(const QString& file);
    bool empty() const { return names_.isEmpty(); }
    // Makes what is held durable; forgets it when that succeeded.
    bool flush();

private:
    QStringList names_; // files on Windows, folders elsewhere
#ifndef Q_OS_WIN
    QSet<QString> folders_;
#endif
};

} // namespace platform

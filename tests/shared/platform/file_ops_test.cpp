/*
 * Tests the platform file helpers on a scratch folder: renames that refuse or replace an existing
 * target, copies that overwrite, existence checks, deletion and folder creation, detection of
 * files another writer holds open, and writes made atomically with an optional in-place fallback.
 * Each test makes its files with write_file and checks them with read_file. The disk_flush tests
 * use the same fixture under another name to check flushing of given files and of an
 * unflushed_files list.
 */
#include "shared/platform/disk_flush.h"
#include "shared/platform/file_lock.h"
#include "shared/platform/file_ops.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_fixture.h"
#include "tests/support/writer_process.h"

#include <QDir>
#include <QFile>

#include <iostream>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Empty subclass, there only to name the test suite.
class file_ops : public scratch_fixture {};

// When the target exists, rename_no_overwrite fails and leaves both contents. When the target is
// free, it moves the file. A missing source makes it fail.
TEST_F(file_ops, rename_never_overwrites) {
    const QString a = write_file(QStringLiteral("a.txt"), "A");
    const QString b = write_file(QStringLiteral("b.txt"), "B");
    EXPECT_FALSE(platform::rename_no_overwrite(a, b));
    EXPECT_EQ(read_file(a), QByteArray("A"));
    EXPECT_EQ(read_file(b), QByteArray("B"));

    const QString c = path(QStringLiteral("c.txt"));
    EXPECT_TRUE(platform::rename_no_overwrite(a, c));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(read_file(c), QByteArray("A"));

    // The target a no longer exists after the move, so this failure comes from the missing source
    // alone.
    EXPECT_FALSE(platform::rename_no_overwrite(path(QStringLiteral("missing")), a));
}

// A folder is not merged into or replaced by another folder either; its contents stay.
TEST_F(file_ops, rename_of_folders_never_overwrites_either) {
    write_file(QStringLiteral("one/x"));
    write_file(QStringLiteral("two/y"));
    EXPECT_FALSE(
        platform::rename_no_overwrite(path(QStringLiteral("one")), path(QStringLiteral("two"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("two/y"))));
    EXPECT_TRUE(
        platform::rename_no_overwrite(path(QStringLiteral("one")), path(QStringLiteral("three"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("three/x"))));
}

// rename_replacing swaps the new file in over an old one, also works where no target exists, and
// fails on a missing source without touching the target.
TEST_F(file_ops, rename_replacing_puts_the_new_file_in_place_of_the_old) {
    const QString fresh = write_file(QStringLiteral("d/x.tmp"), "new");
    const QString target = write_file(QStringLiteral("d/x.xy"), "old");
    ASSERT_TRUE(platform::rename_replacing(fresh, target));
    EXPECT_EQ(read_file(target), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_TRUE(platform::rename_replacing(write_file(QStringLiteral("d/y.tmp"), "y"),
                                           path(QStringLiteral("d/y.xy"))));
    EXPECT_FALSE(platform::rename_replacing(path(QStringLiteral("d/missing")), target));
    EXPECT_EQ(read_file(target), QByteArray("new"));
}

TEST_F(file_ops, copy_replaces_the_target_and_leaves_no_temporary_file) {
    const QString source = write_file(QStringLiteral("in/source.scn"), QByteArray(100000, 'n'));
    const QString target = write_file(QStringLiteral("out/target.scn"), "old content");
    ASSERT_TRUE(platform::copy_file_overwrite(source, target));
    EXPECT_EQ(read_file(target), QByteArray(100000, 'n'));
    // QDir::Hidden also lists dot-named files, so a hidden temporary copy would show here.
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("target.scn")});
    EXPECT_EQ(read_file(source), QByteArray(100000, 'n'));
}

// New files get the default 0666 reduced by the umask, with no extra bits copied from the source.
TEST_F(file_ops, copy_gives_new_files_ordinary_permissions) {
    const QString source = write_file(QStringLiteral("source"), "x");
    const QString target = path(QStringLiteral("new_target"));
    ASSERT_TRUE(platform::copy_file_overwrite(source, target));
#ifdef Q_OS_UNIX
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &made), 0);
    // umask(0) returns the current mask, which is set back at once; with a mask of 022 the
    // expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(made.st_mode & 0777, 0666u & ~mask);
#endif
}

// A missing source leaves the target as it was, and copying into a folder that does not exist
// fails, because no folders are made.
TEST_F(file_ops, failed_copy_keeps_the_target) {
    const QString target = write_file(QStringLiteral("target"), "keep");
    EXPECT_FALSE(platform::copy_file_overwrite(path(QStringLiteral("missing")), target));
    EXPECT_EQ(read_file(target), QByteArray("keep"));
    EXPECT_FALSE(platform::copy_file_overwrite(target, path(QStringLiteral("no/folder/x"))));
}

// file_exists is false for folders and folder_exists is false for files. make_folder makes one
// level only and fails on an existing file. delete_file fails once the file is gone and on
// folders.
TEST_F(file_ops, existence_deletion_and_folder_creation) {
    const QString file = write_file(QStringLiteral("f"), "x");
    EXPECT_TRUE(platform::file_exists(file));
    EXPECT_FALSE(platform::folder_exists(file));
    EXPECT_FALSE(platform::file_exists(program_folder()));
    EXPECT_TRUE(platform::folder_exists(program_folder()));

    EXPECT_TRUE(platform::make_folder(path(QStringLiteral("new"))));
    // Fails because "deep" does not exist yet.
    EXPECT_FALSE(platform::make_folder(path(QStringLiteral("deep/er"))));
    EXPECT_FALSE(platform::make_folder(file));

    EXPECT_TRUE(platform::delete_file(file));
    EXPECT_FALSE(platform::delete_file(file));
    EXPECT_FALSE(platform::delete_file(path(QStringLiteral("new"))));
}

#ifdef Q_OS_WIN
// Windows refuses to rename a file another process has open without delete sharing: the
// free-file test rests on that.
TEST_F(file_ops, a_file_open_in_its_writer_cannot_be_renamed) {
    const QString file = write_file(QStringLiteral("measurement.csv"), "1;2;3\r\n");
    const QString parked = path(QStringLiteral("parked.csv"));
    {
        // The writer process keeps the file open until the end of this block.
        writer_process writer(file);
        ASSERT_TRUE(writer.ready());
        EXPECT_FALSE(platform::rename_no_overwrite(file, parked));
        EXPECT_FALSE(QFile::exists(parked));
    }
    // Once the writer has gone, the same rename succeeds and the content is unchanged.
    EXPECT_TRUE(platform::rename_no_overwrite(file, parked));
    EXPECT_EQ(read_file(parked), QByteArray("1;2;3\r\n"));
}
#endif

#ifdef Q_OS_LINUX
// Both checks are false before the writer opens the file, true while it holds it, and false again
// after finish().
TEST_F(file_ops, a_file_open_in_its_writer_is_held) {
    const QString file = write_file(QStringLiteral("measurement.csv"), "1;2;3\r\n");
    EXPECT_FALSE(platform::file_held_open_by_other(file));
    EXPECT_FALSE(platform::file_open_for_writing_by_any_process(file));

    writer_process writer(file);
    EXPECT_TRUE(platform::file_held_open_by_other(file));
    EXPECT_TRUE(platform::file_open_for_writing_by_any_process(file));

    writer.finish();
    EXPECT_FALSE(platform::file_held_open_by_other(file));
    EXPECT_FALSE(platform::file_open_for_writing_by_any_process(file));
    EXPECT_EQ(read_file(file), QByteArray("1;2;3\r\n"));
}

// A read-only handle in this process counts as no writer. An append handle opened here makes both
// checks true, so file_held_open_by_other also counts this process's own handles.
TEST_F(file_ops, a_reader_in_this_process_does_not_count_as_writer_for_the_fallback) {
    const QString file = write_file(QStringLiteral("x.csv"), "x");
    QFile reader(file);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_FALSE(platform::file_open_for_writing_by_any_process(file));
    QFile writer(file);
    ASSERT_TRUE(writer.open(QIODevice::Append));
    EXPECT_TRUE(platform::file_open_for_writing_by_any_process(file));
    EXPECT_TRUE(platform::file_held_open_by_other(file));
}
#endif

// Replaces the content when it can; fails when the folder is missing, since it makes none.
TEST_F(file_ops, atomic_write_replaces_or_keeps) {
    const QString file = write_file(QStringLiteral("index.ini"), "41\r\n");
    ASSERT_TRUE(platform::write_file_atomically(file, "42\r\n"));
    EXPECT_EQ(read_file(file), QByteArray("42\r\n"));
    EXPECT_FALSE(platform::write_file_atomically(path(QStringLiteral("none/index.ini")), "1"));
}

// A folder that refuses a temporary file while its file may be written: the in-place
// fallback writes the file, the strict mode keeps it.
TEST_F(file_ops, a_folder_refusing_a_temporary_file_is_written_in_place_only_where_allowed) {
    struct refusal {
        const char* name;
        QString folder;
        QString file_name;
    };
    // 250 characters plus ".ini" is a 254-character name, within the 255 limit, but the longer
    // temporary name goes past it.
    std::vector<refusal> refusals{
        // The temporary name, longer than the file's, goes beyond the name limit: this
        // refusal holds for root too.
        {"temporary name too long", path(QStringLiteral("long")),
         QString(250, u'x') + QStringLiteral(".ini")},
    };
#ifndef Q_OS_WIN
    // Root ignores folder mode bits, so the locked row runs only for an unprivileged user.
    if (::geteuid() != 0) {
        refusals.push_back({"folder without write access", path(QStringLiteral("locked")),
                            QStringLiteral("kalix_scanner.ini")});
    } else {
        std::cout << "[ note     ] the locked-folder row needs an unprivileged user\n";
    }
#endif
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        QDir().mkpath(r.folder);
        const QString file = r.folder + u'/' + r.file_name;
        const QString missing = r.folder + QStringLiteral("/new.ini");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old\r\n");
        }
#ifndef Q_OS_WIN
        const bool locked = r.folder.endsWith(QStringLiteral("locked"));
        if (locked) {
            // 0555 forbids new entries in the folder, but the existing file stays writable in
            // place.
            ASSERT_EQ(::chmod(QFile::encodeName(r.folder).constData(), 0555), 0);
        }
#endif
        // The strict default mode fails and keeps the old content.
        EXPECT_FALSE(platform::write_file_atomically(file, "new\r\n"));
        EXPECT_EQ(read_file(file), QByteArray("old\r\n"));
        EXPECT_TRUE(platform::write_file_atomically(file, "new\r\n",
                                                    platform::write_mode::atomic_or_in_place));
        EXPECT_EQ(read_file(file), QByteArray("new\r\n"));
#ifndef Q_OS_WIN
        if (locked) {
            // A new file needs the folder: it is made in neither mode.
            EXPECT_FALSE(platform::write_file_atomically(missing, "x",
                                                         platform::write_mode::atomic_or_in_place));
            // The folder holds only the original file: no temporary file and no new file was left.
            EXPECT_EQ(QDir(r.folder).entryList(QDir::Files), QStringList{r.file_name});
        }
#endif
#ifndef Q_OS_WIN
        // Write access is given back so the scratch folder's contents can be deleted afterwards.
        if (locked)
            ::chmod(QFile::encodeName(r.folder).constData(), 0755);
#endif
    }
}

// The long name rules out the temporary file and forces the in-place write, and the size limit
// makes that write fail too; the call must report false.
TEST_F(file_ops, a_write_that_fails_in_place_too_is_reported) {
    if (!file_size_limit::supported)
        GTEST_SKIP() << file_size_limit::unsupported_reason;
    const QString file = write_file(QString(250, u'y') + QStringLiteral(".ini"), "old");
    const file_size_limit full_disk(2);
    EXPECT_FALSE(platform::write_file_atomically(file, "longer than the disk takes",
                                                 platform::write_mode::atomic_or_in_place));
}

} // namespace

namespace {

using disk_flush = scratch_fixture;

// An empty list flushes as success, and missing files or folders in a list are skipped without
// failing. flush_file_to_disk, given a single missing file, fails.
TEST_F(disk_flush, flushes_existing_files_and_skips_missing_ones) {
    const QString a = write_file(QStringLiteral("out/a.xy"), "A");
    const QString b = write_file(QStringLiteral("out/b.xy"), "B");
    const QString c = write_file(QStringLiteral("other/c.xy"), "C");
    EXPECT_TRUE(platform::flush_to_disk({}));
    EXPECT_TRUE(platform::flush_to_disk({a, b, c}));
    EXPECT_TRUE(platform::flush_to_disk(
        {path(QStringLiteral("out/gone.xy")), a, path(QStringLiteral("no_folder/d.xy"))}));
    EXPECT_EQ(read_file(a), QByteArray("A"));

    EXPECT_TRUE(platform::flush_file_to_disk(b));
    EXPECT_FALSE(platform::flush_file_to_disk(path(QStringLiteral("out/gone.xy"))));
}

// An empty list flushes as success. After a flush the list is empty again, so each file is flushed
// once and not again.
TEST_F(disk_flush, files_written_since_the_last_flush_are_flushed_once_and_then_forgotten) {
    platform::unflushed_files written;
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(written.flush());
    for (const char* name : {"out/a.xy", "out/b.xy", "other/c.xy", "out/d.xy"})
        written.add(write_file(QString::fromLatin1(name), "x"));
    // A folder gone since is no failure: nothing of it is left to flush.
    written.add(path(QStringLiteral("no_folder/e.xy")));
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(written.flush());
    EXPECT_TRUE(written.empty());
}

} // namespace

/*
 * Checks the file and folder operations against real files in a TestWorld's working folder. Files
 * are set up and read back with plain Qt helpers, so the classes under test are not used to check
 * themselves. Relative names are resolved against a current folder that the disk object keeps for
 * itself, apart from the process's own. The result codes differ between operations, and several
 * count an already missing target as success. The last test covers whole-file reading, writing,
 * searching and summing.
 */
#include "util/routines/DiskClass.h"
#include "util/routines/Crc32.h"

#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using util::vsDiskClass;
using util::vsDiskFileIOClass;

namespace {

// A failed assertion only leaves this helper, not the calling test, which then runs on without the
// file. The file is flushed and closed when f goes out of scope.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An empty result can mean a missing, unreadable or empty file, so the checks here compare against
// bytes that are not empty.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Disks, PathParts)
{
    testing_support::TestWorld world;
    struct Case { const char* path; int part; const char* result; };
    // Part 3 is the name, 4 the extension without its dot, 5 both together, and 2 or 6 the folder
    // with its closing slash. Part 1 is empty for these paths, and so is a number out of range.
    // The extension starts at the last dot, so file.tar.gz has the name file.tar.
    for (const Case& c : {Case{"/dir/file.txt", 5, "file.txt"}, Case{"/dir/file.txt", 6, "/dir/"},
                          Case{"/dir/file.txt", 4, "txt"}, Case{"/dir/file.txt", 3, "file"},
                          Case{"/dir/file.txt", 2, "/dir/"}, Case{"/dir/file.txt", 1, ""},
                          Case{"/dir/file.txt", 7, ""}, Case{"", 3, ""}, Case{"file.tar.gz", 3, "file.tar"},
                          Case{"notes", 6, ""}}) {
        EXPECT_EQ(vsDiskClass::GetFileSplit(c.path, c.part), c.result) << c.path << " " << c.part;
    }
    EXPECT_EQ(vsDiskClass::GetFileNameOnly("/dir/sub/"), "");
    // Quotes round a path are taken off before it is split; blanks inside it are kept.
    EXPECT_EQ(vsDiskClass::GetFileNameOnly("\"/my dir/a b.txt\""), "a b");
    EXPECT_EQ(vsDiskClass::GetFileExtOnly("/dir/file"), "");
    EXPECT_EQ(vsDiskClass::GetFilePathOnly("\"/my dir/a.txt\""), "/my dir/");
    EXPECT_EQ(vsDiskClass::GetFileDriveOnly("/dir/a.txt"), "");
    EXPECT_EQ(vsDiskClass::GetDriveList(), "");
}

TEST(Disks, ExistenceSizeAndAttributes)
{
    testing_support::TestWorld world;
    vsDiskClass disk;
    write(world.workPath("empty.txt"), {});
    write(world.workPath("five.txt"), "12345");
    EXPECT_EQ(disk.FileExists("empty.txt"), 1);  // an empty file exists too
    EXPECT_EQ(disk.FileExists(world.workPath("five.txt")), 1);
    EXPECT_EQ(disk.FileExists("missing.txt"), 0);
    EXPECT_EQ(disk.FileExists(""), 0);
    EXPECT_EQ(disk.GetFileSize("five.txt"), 5);
    // Size 0 does not tell a missing file from an empty one; FileExists or the attributes' -1
    // does.
    EXPECT_EQ(disk.GetFileSize("missing.txt"), 0);
    EXPECT_GT(disk.GetFileDate("five.txt"), 0);
    EXPECT_GT(disk.GetFileTime("five.txt"), 0);
    EXPECT_EQ(disk.GetFileDate("missing.txt"), 0);
    EXPECT_EQ(disk.GetAttributes("five.txt"), 0);
    EXPECT_EQ(disk.GetAttributes("missing.txt"), -1);
    // Attribute 0x01 is read-only and maps to the owner's write permission; setting 0 gives the
    // permission back.
    EXPECT_TRUE(disk.SetAttributes("five.txt", 0x01));
    EXPECT_FALSE(QFileInfo(world.workPath("five.txt")).permissions() & QFileDevice::WriteOwner);
    EXPECT_TRUE(disk.SetAttributes("five.txt", 0));
    EXPECT_TRUE(QFileInfo(world.workPath("five.txt")).permissions() & QFileDevice::WriteOwner);
    write(world.workPath(".hidden"), "x");
    // Hidden is read from the leading dot of the name, not from a stored flag.
    EXPECT_EQ(disk.GetAttributes(".hidden"), 0x02);
    QDir().mkpath(world.workPath("folder"));
    EXPECT_EQ(disk.GetAttributes("folder"), 0x10);
}

TEST(Disks, CopyMoveRenameRemove)
{
    testing_support::TestWorld world;
    vsDiskClass disk;
    const QString src = world.workPath("a/x.txt");
    write(src, "one");
    // Into a missing folder: the folder is made and the file keeps its name.
    EXPECT_TRUE(disk.CopyFile(src, world.workPath("b") + "/", false));
    EXPECT_EQ(read(world.workPath("b/x.txt")), "one");
    // Changing the source shows which copy is in place: after the refused copy the target still
    // reads "one", after the overwriting one "two".
    write(src, "two");
    EXPECT_FALSE(disk.CopyFile(src, world.workPath("b/x.txt"), false));
    EXPECT_EQ(read(world.workPath("b/x.txt")), "one");
    EXPECT_TRUE(disk.CopyFile(src, world.workPath("b/x.txt"), true));
    EXPECT_EQ(read(world.workPath("b/x.txt")), "two");
    // Without a target: into the object's current folder under its own name.
    EXPECT_TRUE(disk.CopyFile(src));
    EXPECT_EQ(read(world.workPath("x.txt")), "two");
    EXPECT_FALSE(disk.CopyFile("  ", "y.txt", false));

    // The relative target lands in the object's current folder, and the missing folder c is made
    // on the way.
    EXPECT_TRUE(disk.MoveFile(src, "c/moved.txt", false));
    EXPECT_FALSE(QFile::exists(src));
    EXPECT_EQ(read(world.workPath("c/moved.txt")), "two");
    // RenameFile answers 0 for success and 1 for failure, the reverse of RemoveFile below.
    EXPECT_EQ(disk.RenameFile("c/moved.txt", "c/renamed.txt"), 0);
    EXPECT_EQ(disk.RenameFile("c/missing.txt", "c/other.txt"), 1);
    EXPECT_EQ(disk.RemoveFile("c/renamed.txt"), 1);
    // Removing a file that is not there counts as done, as the wanted state already holds.
    EXPECT_EQ(disk.RemoveFile("c/never-there.txt"), 1);
    EXPECT_FALSE(QFile::exists(world.workPath("c/renamed.txt")));
}

TEST(Disks, FoldersAndCurrentFolder)
{
    testing_support::TestWorld world;
    vsDiskClass disk;
    EXPECT_TRUE(disk.CreateFolder("p/q/r/"));
    EXPECT_TRUE(QFileInfo(world.workPath("p/q/r")).isDir());
    // Making a folder that exists succeeds too, with or without a closing slash; a blank name
    // fails.
    EXPECT_TRUE(disk.CreateFolder("p/q/r"));
    EXPECT_FALSE(disk.CreateFolder("   "));
    write(world.workPath("p/q/file"), "x");
    EXPECT_EQ(disk.RemoveFolder("p/q"), 0);  // still holds files
    EXPECT_EQ(disk.RemoveFolder("p/q/r"), 1);
    // A second removal still answers 1, as the folder is gone; an empty name answers 0.
    EXPECT_EQ(disk.RemoveFolder("p/q/r"), 1);
    EXPECT_EQ(disk.RemoveFolder(""), 0);
    // A folder below a file cannot be made.
    EXPECT_FALSE(disk.CreateFolder("p/q/file/sub"));

    const QString cwd = QDir::currentPath();
    // SavePath keeps one folder and RestorePath uses it up, so the second restore further down has
    // nothing to go back to.
    disk.SavePath();
    // The relative name is joined to the object's current folder, so q/file is then found below p.
    disk.setCurrentFolder("p");
    EXPECT_EQ(disk.FileExists("q/file"), 1);
    disk.RestorePath();
    EXPECT_EQ(disk.currentFolder(), world.world().workingFolder());
    disk.setCurrentFolder("p/q");
    disk.RestorePath();  // nothing saved any more: stays
    EXPECT_EQ(disk.currentFolder(), world.workPath("p/q"));
    EXPECT_EQ(QDir::currentPath(), cwd);  // the process's folder never moves

    EXPECT_EQ(vsDiskClass::GetDriveType("/no/such/mount"), "1");
    EXPECT_FALSE(vsDiskClass::GetDriveType(world.world().workingFolder()).isEmpty());
    // The type of a real folder depends on the machine, so it is only checked to be present and
    // different from the "1" of a missing path.
    EXPECT_NE(vsDiskClass::GetDriveType(world.world().workingFolder()), "1");
}

namespace {
// Notes each file and flag that MultiFileOp hands to the overridden operation. Returning 0 lets
// the walk go on; anything else ends it and becomes its result.
class StopAtSecond : public vsDiskClass {
public:
    qint32 SingleFileOp(const QString& fileName, quint8 flag) override
    {
        // The name is added before the size is tested, so the second file itself returns 1.
        seen << fileName;
        flags << flag;
        return seen.size() == 2 ? 1 : 0;
    }
    QStringList seen;
    QList<quint8> flags;
};
} // namespace

TEST(Disks, MultiFileOpStopsAtTheFirstNonZero)
{
    testing_support::TestWorld world;
    for (const char* name : {"m/a.txt", "m/b.txt", "m/c.txt", "m/d.log"})
        write(world.workPath(name), "x");
    QDir().mkpath(world.workPath("m/sub.txt"));
    StopAtSecond op;
    // Files come in name order: a.txt returns 0, b.txt returns 1, and c.txt is never visited. The
    // 7 reaches each call unchanged.
    EXPECT_EQ(op.MultiFileOp(world.workPath("m/*.txt"), false, 7), 1);
    EXPECT_EQ(op.seen, (QStringList{world.workPath("m/a.txt"), world.workPath("m/b.txt")}));
    EXPECT_EQ(op.flags, (QList<quint8>{7, 7}));

    vsDiskClass plain;
    EXPECT_EQ(plain.MultiFileOp("m/*.txt", true, 0), 0);
    StopAtSecond relative;
    relative.MultiFileOp("m/*.log", false, 0);
    // Names are passed on in the form of the pattern: a relative pattern gives relative names, an
    // absolute one absolute names.
    EXPECT_EQ(relative.seen, QStringList{"m/d.log"});
}

TEST(Disks, FileContents)
{
    testing_support::TestWorld world;
    vsDiskFileIOClass io;
    // A text straddling the first record boundary, and one in a later record.
    QByteArray big(65535 * 2 + 100, 'a');
    // Records are 65535 bytes long, so offset 65533 puts "NE" at the end of the first and "EDL" at
    // the start of the second. A search of each record by itself would miss it.
    big.replace(65533, 5, "NEEDL");
    big.replace(65535 * 2 + 50, 3, "xyz");
    write(world.workPath("big.bin"), big);
    EXPECT_TRUE(io.IsTextInFile("big.bin", "NEEDL", false));
    // The last argument ignores case, so XYZ matches the xyz in the third record only when it is
    // true.
    EXPECT_TRUE(io.IsTextInFile("big.bin", "XYZ", true));
    EXPECT_FALSE(io.IsTextInFile("big.bin", "XYZ", false));
    EXPECT_FALSE(io.IsTextInFile("missing.bin", "a", false));

    // The file sum starts from 0, unlike a buffer's own sum, which starts from 1.
    EXPECT_EQ(io.GetDosFileCRC("big.bin"), util::crc32(big.constData(), big.size(), 0));
    EXPECT_EQ(io.GetDosFileCRC("missing.bin"), 0u);

    const auto block = io.FileToBuffer("big.bin");
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, big);
    write(world.workPath("empty.bin"), {});
    // An empty file gives no block, just as a missing one does, so a caller cannot tell them apart
    // by this result.
    EXPECT_FALSE(io.FileToBuffer("empty.bin"));
    EXPECT_FALSE(io.FileToBuffer("missing.bin"));

    const QByteArray ten("ab\0\0\0\0\0\0\0\0", 10);
    // The result is the number of bytes written, zero bytes included; 0 means failure.
    EXPECT_EQ(io.BufferToFile(ten, "ten.bin"), 10);
    EXPECT_EQ(read(world.workPath("ten.bin")), ten);
    EXPECT_EQ(io.BufferToFile(ten, "big.bin/under-a-file"), 0);

    // Old contents show that the blob is replaced, not added to, and that a failed read empties
    // it.
    QByteArray blob("stale");
    EXPECT_EQ(io.FileToBlob("big.bin", blob), big.size());
    EXPECT_EQ(blob, big);
    EXPECT_EQ(io.FileToBlob("missing.bin", blob), 0);
    EXPECT_TRUE(blob.isEmpty());
    EXPECT_TRUE(io.BlobToFile(big, "copy.bin"));
    EXPECT_EQ(read(world.workPath("copy.bin")), big);
    EXPECT_FALSE(io.BlobToFile(big, "big.bin/x"));

    EXPECT_FALSE(io.ReplaceTextInFile("ten.bin", "ab", "cd", false));
    EXPECT_EQ(read(world.workPath("ten.bin")), ten);
}

/*
 * Checks copying, moving, renaming and deleting files through one operation object, and picking a
 * folder in a dialog. Relative names are resolved in the work folder of the TestWorld, which each
 * test creates first. The object keeps its flags and source list between calls, so an Init or a
 * delete affects the operations after it, and the tests rely on that order. A result of 0 means
 * success.
 */
#include "util/routines/ShellFileOp.h"

#include "tests/support/Operator.h"
#include "tests/support/TestWorld.h"
#include "tests/util/FileBytes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

using util::SysShFileOpClass;

using util_tests::read;
using util_tests::write;

TEST(ShellFileOp, FlagsAndLists)
{
    testing_support::TestWorld tw;
    write(tw.workPath("x.txt"), "x");
    SysShFileOpClass op;
    op.Init(false);
    // The two forms of Init differ by 8 in the flags. CopyMoveRename below shows the effect: after
    // Init(true) a clashing copy takes a free name.
    EXPECT_EQ(op.FileOp.fFlags, 1744);
    EXPECT_EQ(op.FileOp.wFunc, 2u);
    // The length is given because the constructor would otherwise stop at the first zero. The list
    // is three characters and two zeros, the second zero ending the list.
    EXPECT_EQ(op.Source, QByteArray("*.*\0\0", 5));
    op.Init(true);
    EXPECT_EQ(op.FileOp.fFlags, 1752);

    struct Case { QString typed; QString list; };
    const QString z(QChar(0));
    // Both "|" and ";" become zero characters, and blanks after them are dropped. A lone plain
    // name becomes a full path when the file is there, as x.txt is; a missing name, a wildcard or
    // a name with a folder part stays as typed.
    for (const Case& c : {Case{"a.txt|b.txt", "a.txt" + z + "b.txt"}, Case{"a.txt| b.txt", "a.txt" + z + "b.txt"},
                          Case{"a; b;c", "a" + z + "b" + z + "c"}, Case{"x.txt", tw.workPath("x.txt")},
                          Case{"missing.txt", "missing.txt"}, Case{"sub/x.txt", "sub/x.txt"},
                          Case{"*.txt", "*.txt"}, Case{"dir/", "dir/"}}) {
        QString list = c.typed;
        SysShFileOpClass::ConvertMulti(list);
        EXPECT_EQ(list, c.list) << c.typed.toStdString();
    }
}

TEST(ShellFileOp, CopyMoveRename)
{
    testing_support::TestWorld tw;
    write(tw.workPath("a.txt"), "A");
    write(tw.workPath("b.txt"), "B");
    // A folder whose name matches "*.txt", made so that the wildcard move below has something it
    // must leave behind.
    QDir().mkpath(tw.workPath("folder.txt"));
    SysShFileOpClass op;

    // A list goes into the target folder, made when missing.
    EXPECT_EQ(op.Copy("a.txt|b.txt", "dest"), 0);
    // 5 + 1 + 5 + 2 = 13 bytes: two names with a zero between them and two zeros at the end.
    EXPECT_EQ(op.Source, QByteArray("a.txt\0b.txt\0\0", 13));
    EXPECT_EQ(read(tw.workPath("dest/a.txt")), "A");
    EXPECT_EQ(read(tw.workPath("dest/b.txt")), "B");

    // Without the flag an existing file is replaced; with it the copy gets a free name.
    write(tw.workPath("a.txt"), "A2");
    EXPECT_EQ(op.Copy("a.txt", "dest"), 0);
    EXPECT_EQ(read(tw.workPath("dest/a.txt")), "A2");
    op.Init(true);
    write(tw.workPath("a.txt"), "A3");
    EXPECT_EQ(op.Copy("a.txt", "dest/a.txt"), 0);
    // The old content "A2" must survive next to the new file, so each step writes a different text
    // to tell the copies apart.
    EXPECT_EQ(read(tw.workPath("dest/a.txt")), "A2");
    EXPECT_EQ(read(tw.workPath("dest/a (2).txt")), "A3");

    // A wildcard moves files only.
    EXPECT_EQ(op.Move("*.txt", "moved"), 0);
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("a.txt")));
    EXPECT_EQ(read(tw.workPath("moved/b.txt")), "B");
    EXPECT_TRUE(QFileInfo(tw.workPath("folder.txt")).isDir());
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("moved/folder.txt")));

    // The new name has no folder part, and the file stays in "moved" rather than going to the work
    // folder.
    EXPECT_EQ(op.Rename("moved/b.txt", "c.txt"), 0);
    EXPECT_EQ(read(tw.workPath("moved/c.txt")), "B");
    // The wildcard move put a.txt into "moved". A rename onto it fails even though Init(true) is
    // still in force; no free name is chosen as for a copy.
    EXPECT_NE(op.Rename("moved/c.txt", "a.txt"), 0); // a.txt is there
    EXPECT_EQ(read(tw.workPath("moved/c.txt")), "B");

    EXPECT_NE(op.Copy("nothing*.dat", "dest"), 0);
}

TEST(ShellFileOp, DeleteForGoodOrToTheTrash)
{
    testing_support::TestWorld tw;
    // The trash of this test's own world.
    qputenv("XDG_DATA_HOME", tw.workPath("xdg").toLocal8Bit());
    // The trash is looked for under XDG_DATA_HOME, so the variable must be set before the first
    // recycle; its files then appear in Trash/files.
    QDir().mkpath(tw.workPath("xdg"));
    write(tw.workPath("a.txt"), "A");
    write(tw.workPath("b.txt"), "B");
    write(tw.workPath("c.txt"), "C");
    SysShFileOpClass op;

    EXPECT_EQ(op.Delete("a.txt", false), 0);
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("a.txt")));
    // Passing false clears the undo flag, which makes the deletion final. Recycle further down
    // sets it again.
    EXPECT_EQ(op.FileOp.fFlags & SysShFileOpClass::FOF_ALLOWUNDO, 0);
    // The choice stays for what the object does next.
    op.Copy("b.txt", "b2.txt");
    EXPECT_EQ(op.FileOp.fFlags & SysShFileOpClass::FOF_ALLOWUNDO, 0);

    EXPECT_EQ(op.Recycle("b.txt;c.txt"), 0);
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("b.txt")));
    EXPECT_FALSE(QFileInfo::exists(tw.workPath("c.txt")));
    const QStringList trashed = QDir(tw.workPath("xdg/Trash/files")).entryList(QDir::Files);
    EXPECT_EQ(trashed.size(), 2);
    EXPECT_NE(op.FileOp.fFlags & SysShFileOpClass::FOF_ALLOWUNDO, 0);
    EXPECT_NE(op.Delete("a.txt", true), 0); // gone already
}

TEST(ShellFileOp, FolderPicker)
{
    testing_support::TestWorld tw;
    QDir().mkpath(tw.workPath("pick/inner"));
    SysShFileOpClass op;

    // The dialog blocks its caller, so the answer is queued beforehand and runs inside the
    // dialog's own event loop. The folder is captured by value because the lambda runs after
    // answer() has returned.
    auto answer = [](const QString& folder) {
        QTimer::singleShot(0, [folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            if (folder.isEmpty()) {
                testing_support::click(buttons->button(QDialogButtonBox::Cancel));
                return;
            }
            // "fileNameEdit" is the name of the input field in Qt's own file dialog; a native
            // dialog would not have it.
            testing_support::type(dialog, "fileNameEdit", folder);
            testing_support::click(buttons->button(QDialogButtonBox::Open));
        });
    };

    answer(tw.workPath("pick/inner"));
    // cleanPath removes a possible closing slash, so the comparison holds with or without one.
    EXPECT_EQ(QDir::cleanPath(op.GetFolder("Choose a folder", tw.workPath("pick"), 1)), tw.workPath("pick/inner"));

    QString folder = tw.workPath("pick");
    // An empty folder stands for Cancel, which must leave the caller's variable at its starting
    // value.
    answer({});
    op.FolderDialog("Choose a folder", folder, 1);
    EXPECT_EQ(folder, tw.workPath("pick"));
}

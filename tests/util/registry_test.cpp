/*
 * Checks registry-style calls that keep their data in settings files, and queries about the
 * machine, the program and system errors. A test that reads or writes keys builds a TestWorld and
 * an ErrorManager, hands both to the registry object and calls Init first; Init's argument decides
 * whether failures are shown. Current user values land in the store SettingsManager reads, while
 * local machine values come from an ini file given to the constructor. A failure leaves its trace
 * in LASTOP, LASTKEYNAME and LASTERROR and, unless quiet, in the ErrorManager's history.
 */
#include "util/routines/RegistryClass.h"
#include "util/routines/SystemClass.h"

#include "platform/errors/ErrorManager.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <cerrno>

using util::vsRegistryClass;
using util::vsSystemUtilClass;
using util::vSystemErrorClass;

namespace {
const qint32 HKCU = vsRegistryClass::HKEY_CURRENT_USER;
const qint32 HKLM = vsRegistryClass::HKEY_LOCAL_MACHINE;
const QString Key = QStringLiteral("Software\\DunmereSoftware\\Corvanta");
} // namespace

TEST(Registry, CurrentUserIsTheSettingsFile)
{
    testing_support::TestWorld tw;
    errors::ErrorManager errors;
    vsRegistryClass reg(tw.world(), errors);
    reg.Init(true);

    // What the registry writes the settings read, and the other way round.
    reg.PutValue(Key, QStringLiteral("Width"), QStringLiteral("120   "), HKCU);
    settings::SettingsManager s(tw.world());
    // The last component of the key path is the settings section, so
    // Software\DunmereSoftware\Corvanta is read as "Corvanta". The trailing blanks of "120   " do
    // not come back.
    EXPECT_EQ(s.fetch(QStringLiteral("Corvanta"), QStringLiteral("Width")), "120");
    s.update(QStringLiteral("Corvanta"), QStringLiteral("LastUser"), QStringLiteral("Ann"));
    // The next lookups go through another object, so the update is flushed first and the test does
    // not depend on when the settings would be written by themselves.
    s.flush();

    // Names match without case and leading blanks.
    EXPECT_EQ(reg.GetValue(Key, QStringLiteral("  lastuser"), HKCU), "Ann");
    EXPECT_EQ(reg.Fetch(HKCU, QStringLiteral("software\\dunmeresoftware\\CORVANTA"), QStringLiteral("WIDTH")), "120");
    EXPECT_EQ(reg.GetValue(Key, QStringLiteral("Missing"), QStringLiteral("dflt"), HKCU), "dflt");

    // Writing a name in other case replaces the value, it adds no second one.
    reg.Update(HKCU, Key, QStringLiteral("WIDTH"), QString(600, u'x'));
    reg.LoadQ(HKCU, Key);
    ASSERT_EQ(reg.Q->size(), 2u);
    // The rows come in name order, and "Width" keeps the spelling of its first write although the
    // update said "WIDTH".
    EXPECT_EQ((*reg.Q)[0].VALUENAME, "LastUser");
    EXPECT_EQ((*reg.Q)[1].VALUENAME, "Width");
    // Of the 600 characters written, a settings fetch gives 499 and a queue row 255. The same
    // settings object, made before the long write, sees the new value.
    EXPECT_EQ(s.fetch(QStringLiteral("Corvanta"), QStringLiteral("Width")).size(), 499);
    EXPECT_EQ((*reg.Q)[1].VALUE.size(), 255);

    reg.PutValue(Key + QStringLiteral("Two"), QStringLiteral("A"), QStringLiteral("1"), HKCU);
    // Loading subkeys replaces the rows left by LoadQ. VALUENAME then carries the parent key and
    // VALUE the name of one child, not a value's name and content.
    reg.LoadSubKeyQ(HKCU, QStringLiteral("Software\\DunmereSoftware"));
    ASSERT_EQ(reg.Q->size(), 2u);
    EXPECT_EQ((*reg.Q)[0].VALUENAME, "Software\\DunmereSoftware");
    EXPECT_EQ((*reg.Q)[0].VALUE, "Corvanta");
    EXPECT_EQ((*reg.Q)[1].VALUE, "CorvantaTwo");

    // A value, then a whole key; nothing failed on the way.
    reg.DeleteValue(Key, QStringLiteral("lastUSER"), HKCU);
    // A new SettingsManager is made for the check, so nothing held by the older one can hide a
    // value that is still stored.
    EXPECT_FALSE(settings::SettingsManager(tw.world()).has(QStringLiteral("Corvanta"), QStringLiteral("LastUser")));
    // Without a value name the call removes the key with its values.
    reg.DeleteValue(Key + QStringLiteral("Two"), HKCU);
    EXPECT_TRUE(settings::SettingsManager(tw.world()).entries(QStringLiteral("CorvantaTwo")).isEmpty());
    EXPECT_TRUE(reg.LASTOP.isEmpty());
    reg.Kill();
    EXPECT_FALSE(reg.Q);
}

TEST(Registry, FailuresAreRecordedAndShownUnlessQuiet)
{
    testing_support::TestWorld tw;
    errors::ErrorManager errors;
    vsRegistryClass reg(tw.world(), errors, tw.workPath(QStringLiteral("machine.ini")));
    reg.Init(false);

    // What one failing call must leave behind. For "opening" the keyName is the key path; for
    // "setting" a value or "deleting" a single value it is the value's name, and for deleting a
    // whole key the path again.
    struct Case {
        std::function<void()> op;
        const char* lastOp;
        QString keyName;
        int error;
    };
    const QString other = QStringLiteral("Software\\Elsewhere\\App");
    // A key outside DunmereSoftware, a section that does not exist and the HKEY_USERS root all
    // fail on opening with ENOENT, whereas writing to the local machine fails with EACCES. Setting
    // a value on the bare company key gets past the opening and fails with EINVAL.
    const std::vector<Case> cases{
        {[&] { EXPECT_EQ(reg.Fetch(HKCU, other, QStringLiteral("X"), QStringLiteral("d")), "d"); }, "opening", other,
         ENOENT},
        {[&] { reg.Fetch(HKCU, Key + QStringLiteral("Missing"), QStringLiteral("X")); }, "opening",
         Key + QStringLiteral("Missing"), ENOENT},
        {[&] { reg.Fetch(vsRegistryClass::HKEY_USERS, Key, QStringLiteral("X")); }, "opening", Key, ENOENT},
        {[&] { reg.Update(HKLM, Key, QStringLiteral("X"), QStringLiteral("1")); }, "opening", Key, EACCES},
        {[&] { reg.Remove(HKCU, Key, QStringLiteral("Nothing")); }, "deleting", QStringLiteral("Nothing"), ENOENT},
        {[&] { reg.Remove(HKCU, Key + QStringLiteral("Gone")); }, "deleting", Key + QStringLiteral("Gone"), ENOENT},
        {[&] { reg.Update(HKCU, QStringLiteral("Software\\DunmereSoftware"), QStringLiteral("X"), QStringLiteral("1")); },
         "setting", QStringLiteral("X"), EINVAL},
    };
    for (const Case& c : cases) {
        // Cleared before each call, so the size check below proves that one failure shows exactly
        // one message.
        errors.clearHistory();
        c.op();
        EXPECT_EQ(reg.LASTOP, c.lastOp) << c.keyName.toStdString();
        EXPECT_EQ(reg.LASTKEYNAME, c.keyName);
        EXPECT_EQ(reg.LASTERROR, QString::number(c.error));
        ASSERT_EQ(errors.history().size(), 1u);
        EXPECT_EQ(errors.history()[0].caption, "Error");
        // The first arg call fills %1 and %2, the second puts the number in %3. With ENOENT being
        // 2 on Linux, the first case reads "Error opening Software\Elsewhere\App:|2".
        EXPECT_EQ(errors.history()[0].text,
                  QStringLiteral("Error %1 %2:|%3").arg(c.lastOp, c.keyName).arg(c.error));
    }

    // Quiet: recorded, not shown; a later success keeps the record.
    reg.Init(true);
    errors.clearHistory();
    // This key name was not used before, so finding it in LASTKEYNAME proves that the quiet
    // failure itself was recorded.
    reg.Fetch(HKCU, other + QStringLiteral("2"), QStringLiteral("X"));
    EXPECT_EQ(reg.LASTKEYNAME, other + QStringLiteral("2"));
    reg.PutValue(Key, QStringLiteral("X"), QStringLiteral("1"), HKCU);
    EXPECT_EQ(reg.LASTKEYNAME, other + QStringLiteral("2"));
    EXPECT_TRUE(errors.history().empty());
}

TEST(Registry, LocalMachineReadsTheSystemFile)
{
    testing_support::TestWorld tw;
    errors::ErrorManager errors;
    const QString file = tw.workPath(QStringLiteral("machine.ini"));
    {
        // The inner block ends the life of this QSettings, whose destructor writes pending changes
        // to disk. The registry object below needs the file complete.
        QSettings s(file, QSettings::IniFormat);
        s.setValue(QStringLiteral("Corvanta/DataFolder"), QStringLiteral("/srv/books"));
    }
    vsRegistryClass reg(tw.world(), errors, file);
    reg.Init(true);
    EXPECT_EQ(reg.Fetch(HKLM, Key, QStringLiteral("datafolder")), "/srv/books");
    // The local machine is read-only through this class: the delete is refused with EACCES and the
    // value can still be fetched afterwards.
    reg.DeleteValue(Key, QStringLiteral("DataFolder"), HKLM);
    EXPECT_EQ(reg.LASTERROR, QString::number(EACCES));
    EXPECT_EQ(reg.Fetch(HKLM, Key, QStringLiteral("DataFolder")), "/srv/books");
    EXPECT_EQ(reg.GetEmailRoot(), "");
    EXPECT_EQ(reg.GetEmailServer(), "");
}

TEST(Registry, RootNames)
{
    struct Case { const char* name; qint32 root; };
    // Case does not matter, and "Machine" is accepted as another name for the local machine. A
    // name that is not recognised gives the current user, here both "HKLM" and the empty string.
    for (const Case& c : {Case{"HKEY_CURRENT_USER", vsRegistryClass::HKEY_CURRENT_USER},
                          Case{"HKEY_USERS", vsRegistryClass::HKEY_USERS},
                          Case{"HKLM", vsRegistryClass::HKEY_CURRENT_USER},
                          Case{"hkey_local_machine", vsRegistryClass::HKEY_LOCAL_MACHINE},
                          Case{"Machine", vsRegistryClass::HKEY_LOCAL_MACHINE},
                          Case{"HKEY_CLASSES_ROOT", vsRegistryClass::HKEY_CLASSES_ROOT}, Case{"", HKCU}})
        EXPECT_EQ(vsRegistryClass::StringToHKey(c.name), c.root) << c.name;
}

TEST(SystemInfo, VersionTableAndPaths)
{
    struct V { quint32 platform, major, minor; const char* name; };
    for (const V& v : {V{2, 4, 0, "NT Workstation"}, V{2, 5, 1, "XP"}, V{1, 4, 10, "98"},
                       V{2, 6, 0, "2000 Workstation"}, V{2, 5, 2, "2003 Server"}, V{1, 4, 90, "ME"},
                       V{1, 4, 3, "??"}, V{2, 4, 7, "NT Workstation"}, V{2, 6, 3, "??"}})
        EXPECT_EQ(vsSystemUtilClass::TranslateWinVersion(v.platform, v.major, v.minor), v.name) << v.name;

    struct P { const char* path; const char* name; const char* ext; const char* folder; };
    // Outer blanks are dropped, the extension starts after the last dot ("file.tar.gz" gives
    // "gz"), and the folder keeps its closing slash. A dot in a folder name makes no extension, so
    // "/a.b/file" has none.
    for (const P& p : {P{"/usr/bin/corvanta", "corvanta", "", "/usr/bin/"},
                       P{"  /a.b/file.tar.gz ", "file.tar.gz", "gz", "/a.b/"}, P{"file.txt", "file.txt", "txt", ""},
                       P{"/a.b/file", "file", "", "/a.b/"}}) {
        EXPECT_EQ(vsSystemUtilClass::GetFileName(p.path), p.name) << p.path;
        EXPECT_EQ(vsSystemUtilClass::GetFileExt(p.path), p.ext) << p.path;
        EXPECT_EQ(vsSystemUtilClass::GetFilePath(p.path), p.folder) << p.path;
    }
    vsSystemUtilClass sys;
    // The two parts join without a separator, which works only while GetExePath ends in a slash.
    EXPECT_EQ(sys.GetExePath() + sys.GetExeNameOnly(), sys.GetExeName());
    // Ties the test to the name of its own executable; renaming that program means changing this
    // line.
    EXPECT_TRUE(sys.GetExeName().endsWith(QStringLiteral("util_tests")));
    // A negative number is written as its unsigned 32-bit pattern, and a small one gets no leading
    // zeros.
    EXPECT_EQ(vsSystemUtilClass::LongToHex(-1), "FFFFFFFF");
    EXPECT_EQ(vsSystemUtilClass::LongToHex(255), "FF");
}

TEST(SystemInfo, MachineFacts)
{
    vsSystemUtilClass sys;
    const QByteArray info = sys.GetSystemInfo();
    EXPECT_EQ(info.size(), 48);
    EXPECT_GT(sys.GetProcessorCount(), 0);
    EXPECT_GT(sys.GetProcessorPageSize().toInt(), 0);
    EXPECT_EQ(sys.GetProcessorAllocation(), sys.GetProcessorPageSize());
    // The range is two 64-bit numbers, the top one above 4 GB on a 64-bit machine.
    const QStringList range = sys.GetProcessorAddressRange().split(':');
    // The text is two hexadecimal numbers around one colon. This must stop the test on a mismatch,
    // because range[1] is read next.
    ASSERT_EQ(range.size(), 2);
    if (sizeof(void*) == 8) {
        EXPECT_GT(range[1].toULongLong(nullptr, 16), 0xFFFFFFFFull);
    }
    EXPECT_NE(sys.GetWinVersion(), "");
    EXPECT_TRUE(sys.GetWinVersionSimple().contains(QStringLiteral(" Build "))) << sys.GetWinVersionSimple().toStdString();
    EXPECT_FALSE(sys.GetUserName().isEmpty());
    EXPECT_EQ(sys.GetLanguageID(), 0);

    // An empty name asks for SHELL, and trailing blanks of the value are cut. qputenv changes the
    // whole process, so both variables stay set for tests that run later.
    qputenv("SHELL", "/bin/testshell  ");
    qputenv("CORVANTA_PROBE", "on");
    EXPECT_EQ(vsSystemUtilClass::GetEnvVar(""), "/bin/testshell");
    EXPECT_EQ(vsSystemUtilClass::GetEnvVar("CORVANTA_PROBE"), "on");
    EXPECT_EQ(vsSystemUtilClass::GetEnvVar("CORVANTA_UNSET_PROBE"), "");

    char buffer[8];
    // The result counts the terminating zero: "abc" takes 4 bytes. Ten characters would need 11 in
    // a buffer of 8, and the answer is then 0.
    EXPECT_EQ(vsSystemUtilClass::WideToAnsi(u"abc", buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(vsSystemUtilClass::WideToAnsi(u"abcdefghij", buffer, sizeof buffer), 0);
}

TEST(SystemInfo, ErrorNames)
{
    struct E { int code; const char* name; };
    for (const E& e : {E{ENOENT, "ENOENT"}, E{EACCES, "EACCES"}, E{EINVAL, "EINVAL"}, E{99999, "Unknown Status"},
                       E{-3, "Unknown Status"}})
        EXPECT_EQ(vSystemErrorClass::GetError(e.code), e.name) << e.code;
    // Without an argument the class reads errno, so it is set right before the call. The second
    // check also needs the first one to leave errno as it was.
    errno = ENOENT;
    EXPECT_EQ(vSystemErrorClass::GetError(), "ENOENT");
    EXPECT_EQ(vSystemErrorClass::GetErrorCode(), ENOENT);
}

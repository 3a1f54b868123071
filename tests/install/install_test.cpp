// The program as it is installed: the staged tree runs on its own, and the
// Debian package holds that tree and passes the packaging checks.

#include "platform/world/Install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString BuildFolder = QStringLiteral(CORVANTA_BINARY_DIR);

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& args, const QProcessEnvironment& env, int timeoutMs = 300000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Outcome r;
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The files every installed tree holds, below its prefix.
const QStringList InstalledFiles = {
    "bin/corvapp",
    "lib/corvanta/open",
    "lib/corvanta/convert",
    CORVANTA_LIBRARY_DIR "/libplatform.so",
    CORVANTA_LIBRARY_DIR "/libroutines.so",
    CORVANTA_LIBRARY_DIR "/libreports.so",
    CORVANTA_LIBRARY_DIR "/libtables.so",
    "share/corvanta/help/index.htm",
    "share/corvanta/help/idh_amain.htm",
    "share/applications/corvanta.desktop",
    "share/icons/hicolor/scalable/apps/corvanta.svg",
    "share/man/man1/corvapp.1.gz",
    "share/doc/corvanta/copyright",
    "share/doc/corvanta/changelog.gz",
};

// A user's home of its own: no books, no settings, no CORVANTA_HOME.
QProcessEnvironment userEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("CORVANTA_HOME");
    env.remove("CORVANTA_DATA");
    env.remove("CORVANTA_OPEN");
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace

TEST(Install, StagedTreeRunsOnItsOwnWithBooksInTheUsersHome)
{
    QTemporaryDir stage;
    QTemporaryDir home;
    ASSERT_TRUE(stage.isValid() && home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", stage.path());
    const Outcome install = run("cmake", {"--install", BuildFolder, "--prefix", "/usr"}, env);
    ASSERT_EQ(install.code, 0) << install.err.toStdString();

    const QString usr = stage.path() + "/usr";
    for (const QString& f : InstalledFiles)
        EXPECT_TRUE(QFileInfo(usr + "/" + f).isFile()) << f.toStdString();
    // Nothing else of the build is on the PATH.
    EXPECT_EQ(QDir(usr + "/bin").entryList(QDir::Files), QStringList{"corvapp"});

    // The program finds its companions and its help where the tree puts them.
    EXPECT_EQ(platform::companionProgram("open", usr + "/bin"), usr + "/lib/corvanta/open");
    EXPECT_EQ(platform::companionProgram("convert", usr + "/bin"), usr + "/lib/corvanta/convert");
    EXPECT_EQ(platform::companionFolder("help", usr + "/bin"), usr + "/share/corvanta/help");

    // Debian's /usr/bin holds other packages' "open" and "convert"; the program never takes them.
    QFile decoy(usr + "/bin/open");
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("#!/bin/sh\nexit 3\n");
    decoy.close();
    ASSERT_TRUE(decoy.setPermissions(decoy.permissions() | QFileDevice::ExeOwner));

    // Started as from the desktop's menu: books made under ~/.local/share/corvanta by the companion.
    const QString picture = home.filePath("frame.png");
    const Outcome program = run(usr + "/bin/corvapp", {"--screenshot", picture}, userEnvironment(home.path()));
    EXPECT_EQ(program.code, 0) << program.err.toStdString();
    EXPECT_TRUE(QFileInfo(picture).size() > 0);
    const QString books = home.path() + "/.local/share/corvanta/data/Corvanta.rkd";
    EXPECT_TRUE(QFileInfo(books).isFile()) << books.toStdString();
    EXPECT_FALSE(program.err.contains("is missing")) << program.err.toStdString();
}

TEST(Install, CompanionsComeFromTheirPrivateFolderBeforeBesideTheProgram)
{
    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    const QString bin = tree.filePath("bin");
    const QString lib = tree.filePath("lib/corvanta");
    ASSERT_TRUE(QDir().mkpath(bin + "/help") && QDir().mkpath(lib));
    auto program = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    // A build tree: everything beside the program.
    ASSERT_TRUE(program(bin + "/open"));
    EXPECT_EQ(platform::companionProgram("open", bin), bin + "/open");
    EXPECT_EQ(platform::companionFolder("help", bin), bin + "/help");
    // Missing everywhere: the place beside the program, for the message.
    EXPECT_EQ(platform::companionProgram("convert", bin), bin + "/convert");
    // Installed in /usr/bin beside another package's "open": never that one.
    ASSERT_TRUE(program(lib + "/open"));
    ASSERT_TRUE(QDir().mkpath(tree.filePath("share/corvanta/help")));
    EXPECT_EQ(platform::companionProgram("open", bin), lib + "/open");
    EXPECT_EQ(platform::companionFolder("help", bin), tree.filePath("share/corvanta/help"));
    // A private entry that is not a program is passed by.
    QFile plain(lib + "/convert");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(platform::companionProgram("convert", bin), bin + "/convert");
}

TEST(Install, DebianPackageHoldsTheTreeAndPassesLintian)
{
    const QString lintian = QStandardPaths::findExecutable("lintian");
    ASSERT_FALSE(lintian.isEmpty()) << "scripts/setup installs lintian";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const Outcome pack = run("cpack", {"--config", BuildFolder + "/CPackConfig.cmake", "-B", out.path()}, env, 600000);
    ASSERT_EQ(pack.code, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs = QDir(out.path()).entryList({"*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << pack.out.toStdString();
    const QString deb = out.filePath(debs.front());

    const Outcome contents = run("dpkg-deb", {"--contents", deb}, env);
    ASSERT_EQ(contents.code, 0) << contents.err.toStdString();
    for (const QString& f : InstalledFiles)
        EXPECT_TRUE(contents.out.contains(" ./usr/" + f + "\n") || contents.out.contains(" ./usr/" + f + " "))
            << f.toStdString();

    const Outcome fields = run("dpkg-deb", {"--field", deb, "Depends"}, env);
    ASSERT_EQ(fields.code, 0) << fields.err.toStdString();
    for (const char* dep : {"libqt6widgets6", "libsqlite3-0", "libsodium23", "libzint", "libcurl4", "fonts-liberation2",
                            "xdg-utils"})
        EXPECT_TRUE(fields.out.contains(QLatin1String(dep))) << dep << " in " << fields.out.toStdString();

    // No error and no warning; of the notes, none that the build's hardening is missing
    // (the checked calls only where this build folder makes them).
    const Outcome check = run(lintian, {"--display-info", "--tag-display-limit", "0", deb}, env, 300000);
    ASSERT_NE(check.code, -1) << check.err.toStdString();
    const QString missing = CORVANTA_FORTIFIED ? QStringLiteral("hardening-no-") : QStringLiteral("hardening-no-(?!fortify)");
    const QStringList faults =
        check.out.split('\n').filter(QRegularExpression(QStringLiteral("^(E|W): |^I: .*") + missing));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // The private libraries are no public ones: nothing runs ldconfig for them.
    for (const char* script : {"postinst", "postrm"}) {
        const Outcome info = run("dpkg-deb", {"--info", deb, script}, env);
        EXPECT_NE(info.code, 0) << script << ": " << info.out.toStdString();
    }
}

/*
 * Checks how control text reaches a cash drawer: a port name is mapped onto a device or onto a
 * file in the working folder, and the text is written there with a line end. Each test has its own
 * TestWorld, whose working folder takes the files. A result of 0 means the text was written and 1
 * that the target could not be used. A pseudo-terminal plays the device, and the last test goes
 * through the registered routine, as the invoice close does.
 */
#include "data/Context.h"
#include "data/seed/Seed.h"
#include "platform/runtime/Runtime.h"
#include "tables/drawer/WriteToPort.h"
#include "tables/invoices/InvoiceClose.h"
#include "tests/support/TestWorld.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives a marker text, so a missing file is not taken for an empty
// one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly empties a file that is already there. A failed assertion leaves this
// helper alone; the calling test carries on.
void put(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(WriteToPort, FilesAreCreatedThenAppendedToWithALineEnd)
{
    testing_support::TestWorld tw;
    EXPECT_EQ(tables::writeControlText("<27,112,48>", "drawer.txt"), 0);
    EXPECT_EQ(contents(tw.workPath("drawer.txt")), "<27,112,48>\r\n");
    EXPECT_EQ(tables::writeControlText("second", "drawer.txt"), 0);
    EXPECT_EQ(contents(tw.workPath("drawer.txt")), "<27,112,48>\r\nsecond\r\n");

    // What is passed is written as it stands; only a lone form feed goes without a line end.
    struct Case {
        const char* text;
        QByteArray written;
    };
    for (const Case& c : {Case{"\f", "\f"}, Case{"", "\r\n"}, Case{"a  ", "a  \r\n"}}) {
        SCOPED_TRACE(c.text);
        // Writing appends, so the file of the round before has to go first.
        QFile::remove(tw.workPath("one.txt"));
        EXPECT_EQ(tables::writeControlText(c.text, "one.txt"), 0);
        EXPECT_EQ(contents(tw.workPath("one.txt")), c.written);
    }

    // A file named like a port is a file: appended to, never written over.
    put(tw.workPath("COMPANY.LOG"), "kept\r\n");
    EXPECT_EQ(tables::writeControlText("open", "COMPANY.LOG"), 0);
    EXPECT_EQ(contents(tw.workPath("COMPANY.LOG")), "kept\r\nopen\r\n");
}

TEST(WriteToPort, PortNamesMapOntoDevicesAndFilesStayInTheWorkingFolder)
{
    testing_support::TestWorld tw;
    struct Case {
        const char* port;
        QString path;
    };
    // Port numbers count from one and devices from zero, so COM1 is ttyS0 and LPT1 is lp0; COM0
    // matches no port and stays a file name. Letter case, a closing colon and blanks around the
    // name do not matter. An empty path means refused, as for a name that climbs out of the
    // working folder or out of /dev.
    for (const Case& c : {Case{"COM1", "/dev/ttyS0"}, Case{"com2:", "/dev/ttyS1"}, Case{"LPT1", "/dev/lp0"},
                          Case{" /dev/usb/lp0 ", "/dev/usb/lp0"}, Case{"log/drawer.txt", tw.workPath("log/drawer.txt")},
                          Case{"COM0", tw.workPath("COM0")}, Case{"", ""}, Case{"../outside.txt", ""},
                          Case{"log/../../outside.txt", ""}, Case{"/tmp/outside.txt", ""}, Case{"/dev/../etc/x", ""},
                          Case{"\\\\server\\drawer", ""}}) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(tables::portPath(c.port), c.path);
    }
    EXPECT_EQ(tables::writeControlText("x", ""), 1);
    EXPECT_EQ(tables::writeControlText("x", "../outside.txt"), 1);
    EXPECT_FALSE(QFile::exists(QDir(tw.workPath("..")).absoluteFilePath("outside.txt")));
}

TEST(WriteToPort, FailuresToOpenGiveOne)
{
    testing_support::TestWorld tw;
    // A device that is not there is never made a file.
    EXPECT_EQ(tables::writeControlText("x", "/dev/corvanta-no-such-drawer"), 1);
    EXPECT_FALSE(QFile::exists("/dev/corvanta-no-such-drawer"));
    // A folder that is not there, or a path through a file.
    EXPECT_EQ(tables::writeControlText("x", "nofolder/drawer.txt"), 1);
    put(tw.workPath("plain"), "");
    EXPECT_EQ(tables::writeControlText("x", "plain/drawer.txt"), 1);
    // A read-only file (root writes it anyway).
    put(tw.workPath("locked.txt"), "kept");
    QFile::setPermissions(tw.workPath("locked.txt"), QFile::ReadOwner);
    if (::geteuid() != 0) {
        EXPECT_EQ(tables::writeControlText("x", "locked.txt"), 1);
        EXPECT_EQ(contents(tw.workPath("locked.txt")), "kept");
    }
}

TEST(WriteToPort, ADeviceReceivesTheTextAsItIs)
{
    testing_support::TestWorld tw;
    // What is written to the slave side of the pair can be read from the master side, so the test
    // sees the bytes a device would get.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    // Held open and raw, so the line discipline neither changes nor drops what arrives.
    const int held = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(held, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(held, TCSANOW, &raw), 0);

    EXPECT_EQ(tables::writeControlText("\x1b" "p0", slave), 0);
    char buffer[64] = {};
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    EXPECT_EQ(QByteArray(buffer, n > 0 ? int(n) : 0), QByteArray("\x1bp0\r\n"));
    ::close(held);
    ::close(master);
}

TEST(WriteToPort, TheInvoiceCloseOpensTheDrawerThroughTheRegisteredRoutine)
{
    testing_support::TestWorld tw;
    ASSERT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
    data::useDataContexts(tw.world());
    data::Context ctx{tw.world()};
    tables::registerDrawerRoutine(runtime::Runtime::get());
    // A value to recognise later: the routine hands back its result without disturbing the
    // context's response.
    ctx.GlobalResponse = 7;
    EXPECT_EQ(tables::writeToPort(ctx, "<27,112,48>", "drawer.txt"), 0);
    EXPECT_EQ(ctx.GlobalResponse, 7);
    EXPECT_EQ(tables::writeToPort(ctx, "<27,112,48>", "/dev/corvanta-no-such-drawer"), 1);
    EXPECT_EQ(contents(tw.workPath("drawer.txt")), "<27,112,48>\r\n");
}

} // namespace

// The desktop tests run on an X server of their own: Xvfb on a display it
// picks itself, with openbox as the window manager where it is installed.
// Run as "--show-window <caption>", the program is the other program whose
// window the tests look for.

#include "tests/x11/Desktop.h"

#include "util/routines/X11Desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace x11_tests {
QString skipReason;
QString failReason;
bool windowManager = false;
} // namespace x11_tests

namespace {

// Starts a program that ends with this process; its output goes nowhere.
// Open descriptors are inherited (Xvfb writes its display number to one).
pid_t spawn(const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The display number Xvfb writes once it takes connections; -1 when it did not start.
int startXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24",
                             "-nolisten", "tcp"});
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    std::string number;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0)
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1)
            break; // Xvfb ended
        if (c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    return number.empty() ? -1 : std::stoi(number);
}

void startServers()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        x11_tests::skipReason = QStringLiteral("Xvfb is not installed: the desktop tests need an X server of their own");
        return;
    }
    const int display = startXvfb();
    if (display < 0) {
        x11_tests::failReason = QStringLiteral("Xvfb did not start");
        return;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        std::fprintf(stderr, "x11_tests: Xvfb on :%d, no window manager\n", display);
        return;
    }
    const pid_t wm = spawn({"openbox"});
    util::x11::Connection c;
    QElapsedTimer waited;
    waited.start();
    while (c.ok() && !c.hasWindowManager() && waited.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    x11_tests::windowManager = c.ok() && c.hasWindowManager();
    if (!x11_tests::windowManager && wm > 0)
        kill(wm, SIGTERM);
    std::fprintf(stderr, "x11_tests: Xvfb on :%d, window manager %s\n", display,
                 x11_tests::windowManager ? "openbox" : "none (openbox did not come up)");
}

// A window mapped while openbox is still starting may never be shown: show
// one until the window manager has taken it.
bool windowManagerTakesWindows()
{
    QWidget probe;
    probe.setWindowTitle(QStringLiteral("probe"));
    probe.resize(50, 50);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        probe.show();
        if (QTest::qWaitForWindowExposed(&probe, 3000))
            return true;
        probe.hide();
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--show-window") == 0) {
        QApplication app(argc, argv);
        QWidget window;
        window.setWindowTitle(QString::fromUtf8(argv[2]));
        window.resize(320, 160);
        window.show();
        return app.exec();
    }
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (listing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        startServers();
    if (!x11_tests::skipReason.isEmpty() || !x11_tests::failReason.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (x11_tests::windowManager && !windowManagerTakesWindows())
        x11_tests::failReason = QStringLiteral("openbox maps no window");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

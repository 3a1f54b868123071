/*
 * Gives the X11 tests a display of their own and the QApplication that runs on it. main registers
 * an environment with GoogleTest, whose SetUp looks for Xvfb, starts it, points DISPLAY at it and
 * only then creates the application. Without a running server the application uses the offscreen
 * platform, and haveXServer lets the tests skip. TearDown undoes this in reverse order.
 */
#include "tests/x11/XServer.h"

#include <QApplication>
#include <QByteArray>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace x11_tests {

namespace {

bool started = false;
std::string display;

// Started only when tests run (listing them starts nothing).
class XServerEnvironment : public ::testing::Environment {
public:
    // argc is held by reference because QApplication keeps a reference to it for its whole life.
    XServerEnvironment(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (!xvfb.isEmpty())
            start(xvfb.toStdString());
        if (started) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        } else {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override
    {
        // The application goes first, while the server its connection leads to still runs.
        app_.reset();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    // Xvfb writes the display it found free to the pipe once it accepts
    // clients, so no number is guessed and nobody waits on a timer.
    void start(const std::string& program)
    {
        int fds[2];
        if (pipe(fds) != 0)
            FAIL() << "no pipe for Xvfb";
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // Quiet: it tells of every display it finds taken on its way.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        // With the parent's write end closed, a child that exits before writing ends the read loop
        // at once instead of after the 60 second poll.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            FAIL() << "Xvfb did not start";
        // The digits 99 followed by a newline give the display :99.
        display = ":" + number;
        started = true;
    }

    int& argc_;
    char** argv_;
    pid_t pid_ = -1;
    std::unique_ptr<QApplication> app_;
};

} // namespace

bool haveXServer()
{
    return started;
}

const char* missingReason()
{
    return started ? "" : "Xvfb is not installed: the desktop tests need an X server of their own";
}

} // namespace x11_tests

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new x11_tests::XServerEnvironment(argc, argv));
    return RUN_ALL_TESTS();
}

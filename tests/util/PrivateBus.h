#pragma once

// A D-Bus message bus of the test's own, for services the test plays.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace util_tests {

struct PrivateBus {
    QProcess daemon;
    QString address;

    // False when dbus-daemon is not installed.
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

    // The daemon writes its address once it takes connections.
    bool start()
    {
        daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!daemon.waitForReadyRead(30000))
            return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }

    ~PrivateBus()
    {
        daemon.terminate();
        daemon.waitForFinished(10000);
    }
};

} // namespace util_tests

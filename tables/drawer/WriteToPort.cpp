/*
 * Turns a port name into a device or file path and sends a short text there with plain POSIX
 * calls. The path is settled first, because a device and a file are opened differently. The result
 * names the first step that failed, and the registered routine passes it on as the thread's
 * response without opening a window.
 */
#include "tables/drawer/WriteToPort.h"

#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "tables/common/DocumentClose.h"

#include <QDir>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tables {

namespace {

// Counted in characters, the line end included.
constexpr int TextLimit = 500;

// Compares text alone, so it has to be given a path already cleaned of "..".
bool isDevice(const QString& path)
{
    return path.startsWith(QStringLiteral("/dev/"));
}

// Writes all of data unless the device stops short; EINTR is retried.
bool writeAll(int fd, const QByteArray& data)
{
    // A device may take part of the data: if 200 of 500 bytes went out, the next write starts at
    // byte 200. A write of 0 bytes counts as a failure, as the loop could otherwise run forever.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

QString portPath(const QString& port)
{
    QString name = port.trimmed();
    if (name.isEmpty())
        return {};
    // Names such as COM0 or COM01 do not match and are taken as file names further down.
    static const QRegularExpression portName(QStringLiteral("^(COM|LPT)([1-9][0-9]*):?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = portName.match(name);
    if (m.hasMatch()) {
        const int n = m.captured(2).toInt() - 1;
        return (m.captured(1).compare(QStringLiteral("COM"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("/dev/ttyS%1")
                    : QStringLiteral("/dev/lp%1"))
            .arg(n);
    }
    // Done before the folder checks, so "..\x" is recognized as "../x".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/'))) {
        // Cleaning comes before the test: "/dev/../tmp/x" becomes "/tmp/x" and is turned down.
        const QString device = QDir::cleanPath(name);
        return isDevice(device) ? device : QString();
    }
    // A file stays inside the working folder.
    const QString relative = QDir::cleanPath(name);
    if (relative == QStringLiteral("..") || relative.startsWith(QStringLiteral("../")) || relative == QStringLiteral("."))
        return {};
    return platform::World::current().workPath(relative);
}

int writeControlText(const QString& text, const QString& port, bool addLineEnd)
{
    const QString path = portPath(port);
    if (path.isEmpty())
        return 1;
    // With a line end 498 characters are kept, leaving room for its two.
    QString out = text.left(addLineEnd ? TextLimit - 2 : TextLimit);
    // A lone form feed ejects a page; a line end after it would feed a line more.
    if (addLineEnd && files::clip(out) != QStringLiteral("\f"))
        out += QStringLiteral("\r\n");

    const bool device = isDevice(path);
    const QByteArray file = QFile::encodeName(path);
    // O_CREAT is left out for a device, so a missing one fails to open instead of becoming a plain
    // file. O_NOCTTY keeps a serial line from becoming the process's controlling terminal.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_CREAT);
    const int fd = ::open(file.constData(), flags, 0666);
    if (fd < 0)
        return 1;
    int result = 0;
    if (!device && ::lseek(fd, 0, SEEK_END) < 0)
        result = 4;
    else if (!writeAll(fd, out.toLatin1()))
        result = 2;
    // Closed even after a failure, but a close error does not replace an earlier result.
    if (::close(fd) != 0 && result == 0)
        result = 3;
    return result;
}

void registerDrawerRoutine(runtime::Runtime& rt)
{
    rt.registerProcedure(WriteToPortRoutine, [](platform::ThreadContext& ctx, const platform::Parameters& p) -> QWidget* {
        ctx.GlobalResponse = writeControlText(p.value(QStringLiteral("control")).toString(),
                                              p.value(QStringLiteral("port")).toString());
        return nullptr;
    });
}

} // namespace tables

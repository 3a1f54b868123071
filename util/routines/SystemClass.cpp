/*
 * Gathers facts about the platform, the user and the running program from Qt, uname, sysconf,
 * /proc and the password database, and returns them mostly as text. GetSystemInfo is the hub for
 * hardware: it fills a fresh record, stores it in SYSTEMINFO and returns it as bytes, and the
 * processor getters call it again before they read a field. That member is rewritten on each such
 * call without a lock, so threads sharing one object must take turns. Failures come back as
 * values, such as an error text, a default or an empty string.
 */
#include "util/routines/SystemClass.h"

#include "platform/files/Types.h"
#include "util/routines/DiskClass.h"
#include "util/routines/StringClass.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace util {

namespace {

// Upper-case digits without prefix or padding: 255 gives "FF".
QString hex64(quint64 v)
{
    return QString::number(v, 16).toUpper();
}

// Appends the low bytes of v, lowest first, whatever the machine's own byte order: 4096 in 4 bytes
// becomes 00 10 00 00.
void put(QByteArray& out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Sets *error on both paths, so callers test it and not the text. errno is copied at once, before
// another call can change it.
QString kernelRelease(int* error)
{
    utsname u{};
    if (uname(&u) != 0) {
        *error = errno;
        return {};
    }
    *error = 0;
    return QString::fromLocal8Bit(u.release);
}

// Looks up the effective user, so a program running under another identity reports that one.
QString loginName()
{
    // The strings of pw point into this buffer, so it has to live until pw_name has been
    // converted. An entry too large for it makes the lookup fail and the name empty.
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    // A return of 0 with found still null means that the user has no entry, hence both tests.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

} // namespace

QString vsSystemUtilClass::GetWinVersion() const
{
    return QSysInfo::prettyProductName();
}

QString vsSystemUtilClass::GetWinVersionEx() const
{
    int error = 0;
    const QString release = kernelRelease(&error);
    if (error)
        return QStringLiteral("Error ") + QString::number(error);
    return QSysInfo::prettyProductName() + ' ' + QSysInfo::kernelType() + ' ' + release;
}

QString vsSystemUtilClass::GetWinVersionSimple() const
{
    int error = 0;
    const QString release = kernelRelease(&error);
    if (error)
        return QStringLiteral("Error ") + QString::number(error);
    // Only the leading numbers count and the third is optional: "5.15.167-generic" gives "5.15
    // Build 167", while "6.8" has an empty third capture and gives "6.8 Build 0".
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(release);
    const uint build = m.captured(3).toUInt() & 0xFFFF;
    return m.captured(1) + '.' + m.captured(2) + QStringLiteral(" Build ") + QString::number(build);
}

QString vsSystemUtilClass::TranslateWinVersion(quint32 platformId, quint32 major, quint32 minor)
{
    // There is no server edition here.
    const QString suffix = QStringLiteral(" Workstation");
    QString name = QStringLiteral("??");
    if (platformId == 1) {
        if (minor == 0)
            name = QStringLiteral("95");
        else if (minor == 10)
            name = QStringLiteral("98");
        else if (minor == 90)
            name = QStringLiteral("ME");
        return name;
    }
    if (minor == 0)
        name = QStringLiteral("2000") + suffix;
    else if (minor == 1)
        name = QStringLiteral("XP");
    else if (minor == 2)
        name = QStringLiteral("2003 Server");
    // Comes last because it overrides the choice by minor: major 4 with minor 0 first becomes
    // "2000 Workstation", then "NT Workstation".
    if (major == 4)
        name = QStringLiteral("NT") + suffix;
    return name;
}

// Builds the record in a local, with a fallback for values the system does not give, and publishes
// it in SYSTEMINFO before serializing.
QByteArray vsSystemUtilClass::GetSystemInfo()
{
    SystemInfo s;
    const long page = sysconf(_SC_PAGESIZE);
    s.DWPAGESIZE = page > 0 ? quint32(page) : 4096;
    // The kernel's mapping granularity is the page.
    s.DWALLOCATIONGRANULARITY = s.DWPAGESIZE;
    QFile minAddr(QStringLiteral("/proc/sys/vm/mmap_min_addr"));
    // Stays false when the file cannot be opened or its text is not a number; the page size then
    // replaces whatever the failed read left.
    bool ok = false;
    if (minAddr.open(QIODevice::ReadOnly))
        s.LPMINIMUMAPPLICATIONADDRESS = minAddr.readAll().trimmed().toULongLong(&ok);
    if (!ok)
        s.LPMINIMUMAPPLICATIONADDRESS = s.DWPAGESIZE;
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64")) {
        // The 47-bit user half without its last page: with 4096-byte pages the highest address is
        // 0x7FFFFFFFEFFF.
        s.LPMAXIMUMAPPLICATIONADDRESS = (quint64(1) << 47) - s.DWPAGESIZE - 1;
        s.DWPROCESSORTYPE = 8664;
    } else if (sizeof(void*) == 8) {
        s.LPMAXIMUMAPPLICATIONADDRESS = (quint64(1) << 48) - 1;
    } else {
        s.LPMAXIMUMAPPLICATIONADDRESS = 0xBFFFFFFFu;
        if (arch == QLatin1String("i386"))
            s.DWPROCESSORTYPE = 586;
    }
    // One bit for each CPU the calling thread may run on: CPUs 0 to 3 give 0xF. CPUs from 64 up
    // have no bit, and a failed call leaves the mask 0.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < 64 && i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &set))
                s.DWACTIVEPROCESSORMASK |= quint64(1) << i;
    // Counts the CPUs online, not those in the mask, so a restricted thread can see more
    // processors here than bits there.
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    s.DWNUMBEROFPROCESSORS = cpus > 0 ? quint32(cpus) : 1;
    SYSTEMINFO = s;

    QByteArray out;
    // Order and widths are the layout that readers of the bytes rely on; a change to either shifts
    // every later field.
    put(out, s.DWOEMID, 4);
    put(out, s.DWPAGESIZE, 4);
    put(out, s.LPMINIMUMAPPLICATIONADDRESS, 8);
    put(out, s.LPMAXIMUMAPPLICATIONADDRESS, 8);
    put(out, s.DWACTIVEPROCESSORMASK, 8);
    put(out, s.DWNUMBEROFPROCESSORS, 4);
    put(out, s.DWPROCESSORTYPE, 4);
    put(out, s.DWALLOCATIONGRANULARITY, 4);
    put(out, s.DWRESERVED, 4);
    return out;
}

quint8 vsSystemUtilClass::GetProcessorCount()
{
    GetSystemInfo();
    return quint8(SYSTEMINFO.DWNUMBEROFPROCESSORS & 0xFF);
}

qint16 vsSystemUtilClass::GetProcessorType()
{
    GetSystemInfo();
    return qint16(SYSTEMINFO.DWPROCESSORTYPE & 0xFFFF);
}

QString vsSystemUtilClass::GetProcessorPageSize()
{
    GetSystemInfo();
    return QString::number(SYSTEMINFO.DWPAGESIZE);
}

QString vsSystemUtilClass::GetProcessorAllocation()
{
    GetSystemInfo();
    return QString::number(SYSTEMINFO.DWALLOCATIONGRANULARITY);
}

QString vsSystemUtilClass::GetProcessorOEMID()
{
    GetSystemInfo();
    return QString::number(SYSTEMINFO.DWOEMID);
}

// Lowest and highest address in hex, such as "10000:7FFFFFFFEFFF" for a minimum of 65536 on x86_64
// with 4096-byte pages.
QString vsSystemUtilClass::GetProcessorAddressRange()
{
    GetSystemInfo();
    return hex64(SYSTEMINFO.LPMINIMUMAPPLICATIONADDRESS) + ':' + hex64(SYSTEMINFO.LPMAXIMUMAPPLICATIONADDRESS);
}

QString vsSystemUtilClass::GetUserName() const
{
    return loginName();
}

QString vsSystemUtilClass::GetNetworkUserName() const
{
    // Accounts from the network are accounts like any other here.
    return loginName();
}

QString vsSystemUtilClass::GetComputerName() const
{
    return QSysInfo::machineHostName();
}

QString vsSystemUtilClass::GetLanguage() const
{
    const QLocale l = QLocale::system();
    return QLocale::languageToString(l.language()) + QStringLiteral(" (") + QLocale::territoryToString(l.territory()) +
           ')';
}

// The calling thread's errno, which any library call in between may overwrite, so ask right after
// the failure.
int vsSystemUtilClass::GetLastError()
{
    return errno;
}

QString vsSystemUtilClass::GetExeName() const
{
    // Qt knows the path only once an application object exists; before that the kernel's link to
    // the running program supplies it.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString vsSystemUtilClass::GetExeNameOnly() const
{
    return GetFileName(GetExeName());
}

QString vsSystemUtilClass::GetExePath() const
{
    return GetFilePath(GetExeName());
}

QString vsSystemUtilClass::GetFileName(const QString& path)
{
    return vsDiskClass::GetFileSplit(path.trimmed(), 5);
}

QString vsSystemUtilClass::GetFileExt(const QString& path)
{
    return vsDiskClass::GetFileSplit(path.trimmed(), 4);
}

QString vsSystemUtilClass::GetFilePath(const QString& path)
{
    return vsDiskClass::GetFileSplit(path.trimmed(), 6);
}

QString vsSystemUtilClass::GetEnvVar(const QString& name)
{
    const QString n = name.trimmed().isEmpty() ? QStringLiteral("SHELL") : name.trimmed();
    return files::clip(qEnvironmentVariable(n.toLocal8Bit().constData()));
}

QString vsSystemUtilClass::LongToHex(qint32 value)
{
    return vsStringClass::LongToHex(value);
}

int vsSystemUtilClass::WideToAnsi(const char16_t* wideText, char* target, int targetSize)
{
    if (!wideText || !target || targetSize <= 0)
        return 0;
    // wideText must end with a zero, as no length is passed.
    const QByteArray bytes = QString::fromUtf16(wideText).toLocal8Bit();
    // All or nothing: "abc" needs a targetSize of 4 and returns 4, while with 3 the target stays
    // untouched and the result is 0.
    if (bytes.size() + 1 > targetSize)
        return 0;
    std::memcpy(target, bytes.constData(), size_t(bytes.size()));
    target[bytes.size()] = '\0';
    return int(bytes.size()) + 1;
}

QString vSystemErrorClass::GetError(int code)
{
    const char* name = strerrorname_np(code);
    return name ? QString::fromLatin1(name) : QStringLiteral("Unknown Status");
}

QString vSystemErrorClass::GetError()
{
    return GetError(GetErrorCode());
}

int vSystemErrorClass::GetErrorCode()
{
    return errno;
}

} // namespace util

#pragma once

#include <QByteArray>
#include <QString>

namespace util {

// Facts about the machine, the user and the running program.
class vsSystemUtilClass {
public:
    // Pointer-sized fields are 64 bits wide: an address never goes in 32.
    struct SystemInfo {
        quint32 DWOEMID = 0;
        quint32 DWPAGESIZE = 0;
        quint64 LPMINIMUMAPPLICATIONADDRESS = 0;
        quint64 LPMAXIMUMAPPLICATIONADDRESS = 0;
        quint64 DWACTIVEPROCESSORMASK = 0;
        quint32 DWNUMBEROFPROCESSORS = 0;
        quint32 DWPROCESSORTYPE = 0;
        quint32 DWALLOCATIONGRANULARITY = 0;
        quint32 DWRESERVED = 0;
    };
    SystemInfo SYSTEMINFO;

    // The system's name, its name with the kernel, and the kernel's
    // "major.minor Build patch"; "Error " and errno when the kernel will not say.
    QString GetWinVersion() const;
    QString GetWinVersionEx() const;
    QString GetWinVersionSimple() const;
    static QString TranslateWinVersion(quint32 platformId, quint32 major, quint32 minor);

    // The fields above in order, little-endian (48 bytes).
    QByteArray GetSystemInfo();
    quint8 GetProcessorCount();
    qint16 GetProcessorType();
    QString GetProcessorPageSize();
    QString GetProcessorAllocation();
    QString GetProcessorOEMID();
    QString GetProcessorAddressRange();

    QString GetUserName() const;
    QString GetNetworkUserName() const;
    QString GetComputerName() const;
    QString GetLanguage() const;
    // There are no locale numbers: 0.
    qint32 GetLanguageID() const { return 0; }
    static int GetLastError();

    QString GetExeName() const;
    QString GetExeNameOnly() const;
    QString GetExePath() const;
    static QString GetFileName(const QString& path);
    static QString GetFileExt(const QString& path);
    static QString GetFilePath(const QString& path);
    // A blank name means SHELL.
    static QString GetEnvVar(const QString& name);
    static QString LongToHex(qint32 value);
    // Wide text to the local 8-bit encoding, zero-terminated, at most
    // targetSize bytes; the bytes written with the zero, 0 when nothing fits.
    static int WideToAnsi(const char16_t* wideText, char* target, int targetSize);
};

// Names of errno values.
class vSystemErrorClass {
public:
    virtual ~vSystemErrorClass() = default;
    virtual void Init() {}
    virtual void Kill() {}
    // "ENOENT" for 2; "Unknown Status" for a number with no name.
    static QString GetError(int code);
    // The name of the calling thread's errno.
    static QString GetError();
    static int GetErrorCode();
};

} // namespace util

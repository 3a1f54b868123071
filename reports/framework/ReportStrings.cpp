/*
 * Fills a set of report texts from one section of an INI file, falling back to a table of
 * defaults. A load runs the table once, cuts each text to its width, stores the result as the
 * current set and returns a copy; the current set can then be read back without touching the file.
 * The same mutex-guarded state also remembers the last temporary page file name handed out, which
 * is built from the time of day and the page number.
 */
#include "reports/framework/ReportStrings.h"

#include "platform/files/Types.h"
#include "platform/world/World.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <array>
#include <mutex>

namespace reports {

namespace {

// The member pointer lets one loop fill every field of ReportStrings, and width is the most
// characters kept of a text, whether it came from the file or the default.
struct Entry {
    const char* key;
    const char* builtIn; // null: the caller's default
    int width;
    QString ReportStrings::*member;
};

const std::array<Entry, 15>& entries()
{
    // The array size must follow the number of rows: a spare slot would hold a null member
    // pointer, which the loops dereference.
    static const std::array<Entry, 15> e = {{
        {"ProgWinTitlePrvw", "Generating Report", 63, &ReportStrings::ProgWinTitlePrvw},
        {"ProgWinTitlePrnt", "Printing Report", 63, &ReportStrings::ProgWinTitlePrnt},
        {"ProgWinPctText", "% Completed", 63, &ReportStrings::ProgWinPctText},
        {"ProgWinUsrText", nullptr, 63, &ReportStrings::ProgWinUsrText},
        {"CancelAreYouSureTitle", "Question", 63, &ReportStrings::CancelAreYouSureTitle},
        {"CancelAreYouSureText", "Are you sure you want to CANCEL this Report?", 63,
         &ReportStrings::CancelAreYouSureText},
        {"CancelPrvwPartialTitle", "Question", 63, &ReportStrings::CancelPrvwPartialTitle},
        {"CancelPrvwPartialText", "Report Cancellation Requested!||Preview Report generated so far?", 127,
         &ReportStrings::CancelPrvwPartialText},
        {"NothingToPrvwTitle", "NOTE...", 63, &ReportStrings::NothingToPrvwTitle},
        {"NothingToPrvwText", "Nothing to Preview.", 63, &ReportStrings::NothingToPrvwText},
        {"NothingToPrntTitle", "NOTE...", 63, &ReportStrings::NothingToPrntTitle},
        {"NothingToPrntText", "Nothing to Print.", 63, &ReportStrings::NothingToPrntText},
        {"ButtonYesNo", "&Yes|&No", 63, &ReportStrings::ButtonYesNo},
        {"ButtonYesNoIgnore", "&Yes|&No|&Ignore", 63, &ReportStrings::ButtonYesNoIgnore},
        {"ButtonOk", "&Ok", 63, &ReportStrings::ButtonOk},
    }};
    return e;
}

ReportStrings builtIn(const QString& userText)
{
    ReportStrings s;
    for (const Entry& e : entries())
        s.*e.member = (e.builtIn ? QString::fromLatin1(e.builtIn) : userText).left(e.width);
    return s;
}

// Shared by every report of the process; reports on other threads load it too.
struct Shared {
    std::mutex mutex;
    // Gives readers the defaults until the first load, with the user text empty.
    ReportStrings strings = builtIn({});
    QString lastTempName;
};

Shared& shared()
{
    return platform::World::current().part<Shared>();
}

QString iniPath(const QString& iniFile)
{
    QString name = files::clip(iniFile);
    if (name.isEmpty())
        name = QStringLiteral("WIN.INI");
    // A name with a forward slash is used as it stands; a bare one goes through the current
    // world's work path.
    if (name.contains(QLatin1Char('/')))
        return name;
    return platform::World::current().workPath(name);
}

// The entries of one section of a profile file, as Windows reads them: section
// and key names ignore case, a value runs to the end of its line and one pair of
// quotes around it is dropped. Read here rather than through QSettings, which
// turns a value with a comma ("Stop now, really?") into a list.
QHash<QString, QString> profileSection(const QString& path, const QString& section)
{
    QHash<QString, QString> entries;
    QFile file(path);
    // An unreadable file gives no entries, so every text takes its default.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    bool inside = false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A section that appears twice contributes both times, since each heading decides
            // afresh.
            inside = close > 0 && line.mid(1, close - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Only the first equals sign splits the line, so A=b=c gives the key a and the value b=c.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inside || eq <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1).trimmed();
        // The size test keeps a lone quote from counting as a pair.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (!entries.contains(key))
            entries.insert(key, value); // the first entry of a key counts
    }
    return entries;
}

} // namespace

ReportStrings LoadReportStrings(const QString& userText, const QString& iniFile)
{
    const QHash<QString, QString> ini = profileSection(iniPath(iniFile), QString::fromLatin1(ReportStringsSection));
    ReportStrings s;
    for (const Entry& e : entries()) {
        const QString fallback = e.builtIn ? QString::fromLatin1(e.builtIn) : userText;
        // The key is lowered to match profileSection(). A key present with nothing after its
        // equals sign yields an empty text, not the default.
        s.*e.member = ini.value(QString::fromLatin1(e.key).toLower(), fallback).left(e.width);
    }
    Shared& sh = shared();
    // Taken only after the file is read, so other threads don't wait on the disk. The last load
    // wins for reportStrings(), while the caller keeps its own copy.
    std::lock_guard lock(sh.mutex);
    sh.strings = s;
    return s;
}

ReportStrings reportStrings()
{
    Shared& sh = shared();
    std::lock_guard lock(sh.mutex);
    return sh.strings;
}

QString MakeTempFileName(int page, const QString& folder, const QTime& time)
{
    constexpr int MaxPath = 259;
    QString dir = files::clip(folder);
    // Hundredths of a second since midnight, plus one, as eight digits: the last four.
    const int clock = time.msecsSinceStartOfDay() / 10 + 1;
    // At 12:34:56.78 the clock is 4529679, padded to 04529679, so page 12 gives 96790012.wmf. The
    // time part repeats every 100 seconds, and pages above 9999 keep their last four digits.
    const QString name = (dir + QLatin1Char('/') + QStringLiteral("%1").arg(clock, 8, 10, QLatin1Char('0')).mid(4, 4) +
                          QStringLiteral("%1").arg(page, 4, 10, QLatin1Char('0')).right(4) + QStringLiteral(".wmf"))
                             .left(MaxPath);
    {
        Shared& sh = shared();
        std::lock_guard lock(sh.mutex);
        sh.lastTempName = name;
    }
    QFile file(name);
    // Creates the file empty, or empties one already there; the name is returned whether or not it
    // opens.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
    return name;
}

QString MakeTempFileName(int page)
{
    return MakeTempFileName(page, QDir::tempPath(), QTime::currentTime());
}

QString lastTempFileName()
{
    Shared& sh = shared();
    std::lock_guard lock(sh.mutex);
    return sh.lastTempName;
}

} // namespace reports

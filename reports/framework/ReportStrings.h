#pragma once

#include <QString>
#include <QTime>

namespace reports {

// The words of the progress window and of the few questions and notes every
// report shows. "|" in a text starts a new line; a button list is
// "|"-separated captions, "&" marking the access key.
struct ReportStrings {
    QString ProgWinTitlePrvw;
    QString ProgWinTitlePrnt;
    QString ProgWinPctText;
    QString ProgWinUsrText;
    QString CancelAreYouSureTitle;
    QString CancelAreYouSureText;
    QString CancelPrvwPartialTitle;
    QString CancelPrvwPartialText;
    QString NothingToPrvwTitle;
    QString NothingToPrvwText;
    QString NothingToPrntTitle;
    QString NothingToPrntText;
    QString ButtonYesNo;
    QString ButtonYesNoIgnore;
    QString ButtonOk;
};

// The section the texts are read from.
inline constexpr const char* ReportStringsSection = "DISPLAY STRINGS 2.0";

// Loads the texts from the INI file (blank: WIN.INI; a bare name lies in the
// working folder), with the built-in texts for missing entries and userText
// for the progress window's user line; each text is cut to its width. The
// result becomes the library-wide table that every report shows from, and is
// returned as well.
ReportStrings LoadReportStrings(const QString& userText = {}, const QString& iniFile = {});
// The library-wide table as the last report loaded it (built-in texts before).
ReportStrings reportStrings();

// A fresh name for a page image in the folder, taken on disk at once (an
// empty file): four digits of the time of day, four of the page, ".wmf".
// A file that cannot be made is not reported; the name is returned all the same.
QString MakeTempFileName(int page, const QString& folder, const QTime& time);
// The same in the system's folder for temporary files, at the current time.
QString MakeTempFileName(int page);
// The last name made.
QString lastTempFileName();

} // namespace reports

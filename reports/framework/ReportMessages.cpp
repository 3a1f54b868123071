/*
 * Turns table-open failures into numbered operator messages and tracks which tables a report has
 * opened. OpenFileChecked tries the open, retries or creates where that can help, and hands any
 * remaining failure to fail. That builds the error text and full file name, shows the message
 * through StandardMessage and keeps the stop text for the report to end with. Tables opened
 * successfully are remembered by address, and closeAll closes exactly those.
 */
#include "reports/framework/ReportMessages.h"

#include "platform/errors/ErrorManager.h"
#include "platform/files/Connection.h"
#include "platform/files/FileManager.h"
#include "reports/framework/ReportsLibrary.h"

#include <QFileInfo>

namespace reports {

namespace {

// The table's file as the operator knows it, in the folder of its database.
QString fullName(files::FileManager& fm)
{
    const QString folder = QFileInfo(fm.connection().path(fm.table().store())).absolutePath();
    return folder + QLatin1Char('/') + QString::fromStdString(fm.table().diskName());
}

} // namespace

QString lastErrorText(const files::FileManager& fm)
{
    constexpr int MaxText = 150;
    const files::Status st = fm.status();
    // A back-end failure carries the database's own words; the others the layer's.
    const std::string what =
        st == files::Status::FileSystem && !fm.errorDetail().empty() ? fm.errorDetail() : files::errorTitle(st);
    // The cut comes last, so the code in brackets is what an overlong text loses: at 150
    // characters or more nothing of it remains.
    return (files::clip(QString::fromStdString(what)) + QStringLiteral(" (%1)").arg(int(st))).left(MaxText);
}

NumberedMessage standardMessageFor(int number, const QString& name, const QString& errorText)
{
    const QString n = files::clip(name), e = files::clip(errorText);
    // The report ends, not the program: the texts say so.
    const QString endIt = QStringLiteral(".  Press OK to end this report.");
    // These defaults suit every plain notice; only message 2 replaces icon and buttons. Cases 35
    // and 36 leave stopText empty.
    NumberedMessage m;
    m.message.icon = errors::Icon::Exclamation;
    m.message.buttons = errors::Ok;
    m.message.defaultButton = errors::Ok;
    switch (number) {
    case 1:
        m.message.text = QStringLiteral("Error: (") + e + QStringLiteral(") accessing ") + n + endIt;
        m.message.caption = QStringLiteral("Invalid File");
        m.stopText = QStringLiteral("Invalid File!");
        break;
    case 2:
        m.message.text = n + QStringLiteral(" key file is invalid.  Do you want to rebuild the key?");
        m.message.caption = QStringLiteral("Invalid Key");
        m.message.icon = errors::Icon::Question;
        m.message.buttons = errors::Yes | errors::No;
        m.message.defaultButton = errors::Yes;
        m.stopOnNo = QStringLiteral("Invalid Key!");
        break;
    case 3:
        m.message.text = QStringLiteral("Error: (") + e + QStringLiteral(") repairing key for ") + n + endIt;
        m.message.caption = QStringLiteral("Key Rebuild Error");
        m.stopText = QStringLiteral("Error Rebuilding Key!");
        break;
    case 4:
        m.message.text = QStringLiteral("Error: (") + e + QStringLiteral(") creating ") + n + endIt;
        m.message.caption = QStringLiteral("File Creation Error");
        m.stopText = QStringLiteral("File Creation Error!");
        break;
    case 5:
        m.message.text = QStringLiteral("Error: (") + e + QStringLiteral(") opening created file:") + n + endIt;
        m.message.caption = QStringLiteral("File Creation Error");
        m.stopText = QStringLiteral("File Creation Error!");
        break;
    case 30:
        m.message.text =
            QStringLiteral("File (") + n + QStringLiteral(") could not be opened.  Error: ") + e + QStringLiteral(".");
        m.message.caption = QStringLiteral("File Access Error");
        m.stopText = QStringLiteral("Disk Error");
        break;
    case 35:
        m.message.text = QStringLiteral("Error: (") + e + QStringLiteral(") attempting to access a record from the ") +
                         n + QStringLiteral(" file.  Returning to previous window.");
        m.message.caption = QStringLiteral("Record Retrieval Error");
        break;
    case 36:
        m.message.text = QStringLiteral("Error: (") + e +
                         QStringLiteral(") in the report's filter. The filter was refused and nothing was printed.");
        m.message.caption = QStringLiteral("View Open Error");
        break;
    default:
        // An unknown number leaves the text empty, which StandardMessage takes as nothing to show
        // and answers with 1.
        break;
    }
    return m;
}

int StandardMessage(int number, const QString& name, const QString& errorText, errors::ErrorManager* errorManager)
{
    const NumberedMessage m = standardMessageFor(number, name, errorText);
    if (m.message.text.isEmpty())
        return 1;
    errors::ErrorManager* em = errorManager ? errorManager : managers().errors;
    const unsigned answer = em->show(m.message);
    // The number is tested too, so 2 can only mean that a key rebuild was accepted.
    return number == 2 && answer == errors::Yes ? 2 : 1;
}

// Returns false in every case so that OpenFileChecked can return the call itself. The table is not
// added to opened_, so closeAll leaves it alone.
bool ReportFiles::fail(int number, files::FileManager& fm, const QString& stop)
{
    const QString why = lastErrorText(fm);
    StandardMessage(number, fullName(fm), why, errors_);
    stop_ = stop;
    return false;
}

bool ReportFiles::OpenFileChecked(files::FileManager& fm)
{
    // Opened by this report already: once is enough, and one close undoes it.
    if (opened(fm))
        return true;
    files::Level l = fm.tryOpen();
    // Only a lock or a denied access is worth a second try; the tests below then read the status
    // of that latest attempt.
    if (l != files::Level::Benign &&
        (fm.status() == files::Status::Locked || fm.status() == files::Status::AccessDenied))
        l = fm.tryOpen(); // the busy timeout has waited for the lock once; one more try
    if (l != files::Level::Benign && fm.status() == files::Status::NoFile) {
        // A report never runs without its table: a missing one is made empty.
        fm.setCreate(true);
        // The stop text is the same for any name or error, so empty arguments are enough here;
        // fail builds the full message itself.
        if (fm.tryOpen() != files::Level::Benign)
            return fail(4, fm, standardMessageFor(4, {}, {}).stopText);
        l = files::Level::Benign;
    }
    if (l != files::Level::Benign) {
        // Whatever is neither missing nor invalid ends as message 30, including a lock that
        // outlasted both tries.
        if (fm.status() == files::Status::InvalidFile)
            return fail(1, fm, standardMessageFor(1, {}, {}).stopText);
        return fail(30, fm, standardMessageFor(30, {}, {}).stopText);
    }
    // The pointer is kept, not owned: the file manager must outlive this object or the closeAll
    // call that precedes its end.
    opened_.push_back(&fm);
    return true;
}

void ReportFiles::closeAll()
{
    for (files::FileManager* fm : opened_)
        fm->close();
    // Emptying the list lets the destructor call this again after an explicit closeAll without
    // closing a table twice.
    opened_.clear();
}

} // namespace reports

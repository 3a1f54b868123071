/*
 * Writes the text file from which the word processor fills its letters, and builds the command
 * that opens a letter. Header and customer rows both become a Merge record and pass through one
 * line function, which keeps their columns in the same order. MergeFile guards the file with a
 * lock: open takes the lock, empties the file and writes the header, append adds customers, and
 * close flushes and gives the lock back. Writes are buffered, so a full disk may show first in the
 * result of close.
 */
#include "shared/letters/MergeFile.h"

#include <QDir>
#include <QFileInfo>

namespace letters {

namespace {

// Quotes inside a text are doubled: 5" pipe becomes "5"" pipe", so a quote or comma in the data
// does not end the field.
QByteArray quoted(const std::string& text)
{
    QByteArray out = QByteArray::fromStdString(text);
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

// QByteArray::number ignores the locale, so the decimal sign is a point and cannot be taken for a
// column break: 1234.5 gives 1234.50.
QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 2);
}

} // namespace

QString lettersFolder(const QString& workingFolder)
{
    return workingFolder + QStringLiteral("/letters");
}

QString mergeFilePath(const QString& workingFolder)
{
    return lettersFolder(workingFolder) + QStringLiteral("/Merge.Txt");
}

data::Merge mergeHeader()
{
    data::Merge m;
    m.CUSTOMERNO = "CustomerNo";
    m.CUSTOMER = "Customer";
    // The company column stays blank, in the header as in every row: the
    // letters take no company from it.
    m.ADDRESS = "Address";
    m.ADDRESS2 = "Address2";
    m.ADDRESS3 = "Address3";
    m.CITY = "City";
    // Three letters, the width of the field: letters may name it so.
    m.STATE = "Sta";
    m.COUNTY = "County";
    m.COUNTRY = "Country";
    m.ZIPCODE = "ZipCode";
    m.PHONENO = "PhoneNo";
    m.PHONENO2 = "PhoneNO2";
    m.FAXNO = "FaxNo";
    m.ATTN = "ATTN";
    return m;
}

data::Merge mergeRow(const data::Customer& cus)
{
    data::Merge m;
    m.CUSTOMERNO = cus.CustomerNo.str();
    m.CUSTOMER = cus.Customer_.str();
    m.ADDRESS = cus.Address.str();
    m.ADDRESS2 = cus.Address2.str();
    m.ADDRESS3 = cus.Address3.str();
    m.CITY = cus.City.str();
    m.STATE = cus.State.str();
    m.COUNTY = cus.County.str();
    m.COUNTRY = cus.Country.str();
    m.ZIPCODE = cus.ZipCode.str();
    m.PHONENO = cus.PhoneNo.str();
    m.PHONENO2 = cus.PhoneNo2.str();
    m.FAXNO = cus.FaxNo.str();
    m.ATTN = cus.ATTN.str();
    m.BALANCE = cus.Balance;
    m.CREDITLIMIT = cus.CreditLimit;
    return m;
}

namespace {

// The fifteen texts quoted, then the two figures as given.
QByteArray line(const data::Merge& m, const QByteArray& balance, const QByteArray& creditLimit)
{
    // The order here is the file's column order; a text moved in this list moves in header and
    // rows together.
    QByteArray out;
    for (const std::string& t :
         {m.CUSTOMERNO.str(), m.CUSTOMER.str(), m.COMPANY.str(), m.ADDRESS.str(), m.ADDRESS2.str(), m.ADDRESS3.str(),
          m.CITY.str(), m.STATE.str(), m.COUNTY.str(), m.COUNTRY.str(), m.ZIPCODE.str(), m.PHONENO.str(),
          m.PHONENO2.str(), m.FAXNO.str(), m.ATTN.str()})
        out += quoted(t) + ',';
    return out + balance + ',' + creditLimit + "\r\n";
}

// The header names the two figures too, though its record holds numbers there.
QByteArray headerLine()
{
    return line(mergeHeader(), quoted("Balance"), quoted("CreditLimit"));
}

} // namespace

QByteArray csvLine(const data::Merge& m)
{
    return line(m, number(m.BALANCE), number(m.CREDITLIMIT));
}

MergeFile::~MergeFile()
{
    close();
}

bool MergeFile::open(const QString& workingFolder, QString* error)
{
    path_ = mergeFilePath(workingFolder);
    if (!QDir().mkpath(lettersFolder(workingFolder))) {
        *error = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(lettersFolder(workingFolder)));
        return false;
    }
    lock_ = std::make_unique<QLockFile>(path_ + QStringLiteral(".lock"));
    // Zero switches off the ageing of locks, so a run longer than QLockFile's default of thirty
    // seconds keeps its lock.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        *error = QStringLiteral("The mail merge file %1 is in use by another run. Try again when it has finished.")
                     .arg(QDir::toNativeSeparators(path_));
        return false;
    }
    file_.setFileName(path_);
    // The file is truncated after the lock is held, or a second run would empty the file of the
    // first.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate) || file_.write(headerLine()) < 0) {
        *error = QStringLiteral("The mail merge file %1 could not be written: %2")
                     .arg(QDir::toNativeSeparators(path_), file_.errorString());
        file_.close();
        lock_.reset();
        return false;
    }
    return true;
}

bool MergeFile::write(const data::Merge& m)
{
    return file_.isOpen() && file_.write(csvLine(m)) >= 0;
}

bool MergeFile::append(const data::Customer& cus)
{
    return write(mergeRow(cus));
}

bool MergeFile::close()
{
    bool ok = true;
    if (file_.isOpen()) {
        ok = file_.flush();
        file_.close();
        // Closing can itself fail, so the error is looked at again afterwards. A second call finds
        // the file shut and returns true.
        ok = ok && file_.error() == QFileDevice::NoError;
    }
    // The lock goes last, so the next run cannot truncate the file before its rows are written
    // out.
    lock_.reset();
    return ok;
}

const QStringList& letterNames()
{
    static const QStringList names{
        QStringLiteral("Apology"),  QStringLiteral("Birthday"),      QStringLiteral("Blank"),
        QStringLiteral("Bounced Check"), QStringLiteral("Collect1"), QStringLiteral("Collect2"),
        QStringLiteral("Collect3"), QStringLiteral("Collect Final"), QStringLiteral("Inactive"),
        QStringLiteral("Statement"), QStringLiteral("Thank You")};
    return names;
}

LetterCommand letterCommand(const QString& programPath, const QString& workingFolder, const QString& letter)
{
    // The path is made absolute because the program may start in another folder: "Collect1" under
    // C:/Work gives C:/Work/letters/Collect1.doc.
    const QString doc = QFileInfo(lettersFolder(workingFolder) + QLatin1Char('/') + letter.trimmed() +
                                  QStringLiteral(".doc"))
                            .absoluteFilePath();
    return {programPath.trimmed(), {doc}};
}

} // namespace letters

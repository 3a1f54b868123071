#pragma once

// What the e-mail window tests share: a seeded data folder with the e-mail
// windows registered, an operator answering messages, the account of the
// loopback mail server, and a context that sets up and reads what is stored.

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/mail/Account.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "shared/email/EmailWindows.h"
#include "tests/support/MailStandIns.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace testing_support {

inline QString sp(int n)
{
    return QString(n, QLatin1Char(' '));
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The sample company of the mail tests, as much of it as every document's test uses.
inline void sampleCompany(data::SetUp& set)
{
    set.COMPANYNAME = "Dunmere Supplies";
    set.ADDRESS = "12 Quay Road";
    set.CITY = "Halden";
    set.STATE = "ON";
    set.ZIPCODE = "K1A 0B1";
    set.COUNTRY = "Canada";
    set.PHONENO = "555-0100";
    set.DISPLAYCURRENCYTYPE = "x,xxx.xx";
    set.CURRENCYSYMBOL = "$";
    set.DISPLAYDATENAME = "mm/dd/yyyy";
    set.EMAILADDRESS = "office@dunmere.example";
    set.EMAILREPORTNO = 1;
    set.EMAILDISPLAYBUSINESSADDRESS = 1;
}

// The captions of a customer's document and its item columns.
inline void sampleDocumentCaptions(data::SetRep& ser)
{
    ser.PHONESTRING = "Phone:";
    ser.CUSTOMERNOSTRING = "Cust #:";
    ser.ITNOSTRING = "IT#";
    ser.STOCKNOSTRING = "Stock #";
    ser.QUANTITYSTRING = "Qty";
    ser.AMOUNTSTRING = "Amount";
    ser.DESCRIPTIONSTRING = "Description";
    ser.SUBTOTALSTRING = "SubTotal:";
    ser.LABORSTRING = "Labor:";
    ser.TOTALDUESTRING = "Total Due:";
    ser.TOTALCREDITSTRING = "Total Credit:";
    ser.PRINTSHIPPING = 1;
}

// A document shipped to Pat Doe of Doe Works.
template <class Doc> void sampleShipTo(Doc& d)
{
    d.SName = "Pat Doe";
    d.SCompany = "Doe Works";
    d.SADDRESS = "4 Mill Lane";
    d.SCity = "Brook";
    d.SState = "ON";
    d.SZipCode = "K2B 2C2";
    d.SCountry = "Canada";
}

struct MailOffice {
    TestWorld tw;
    Operator person;
    SmtpServer server;
    data::Context db{tw.world()};
    // How long a window may take to close.
    int runTimeoutMs = 30000;

    MailOffice()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerEmailWindows(rt);
        data::GLO() = data::Globals{};
        QString error;
        EXPECT_EQ(data::createAndSeed(tw.world(), &error), files::Status::Ok) << error.toStdString();

        settings::SettingsManager store(tw.world());
        mail::saveAccount(store, {"127.0.0.1", server.port, mail::Account::Security::None, ""});
        store.flush();
    }
    ~MailOffice() { runtime::Runtime::get().errors().setPresenter(nullptr); }
    MailOffice(const MailOffice&) = delete;
    MailOffice& operator=(const MailOffice&) = delete;

    // The company's SetUp and SetRep (record 1) changed in place; their files are open.
    void setUp(const std::function<void(data::SetUp&)>& change)
    {
        db.SET.RECORDNO = 1;
        ASSERT_EQ(db.Access.SetUp.fetch(data::SetUp::RecordNo_Key), files::Level::Benign);
        change(db.SET);
        ASSERT_EQ(db.Access.SetUp.update(), files::Level::Benign);
    }
    void setRep(const std::function<void(data::SetRep&)>& change)
    {
        db.SER.RECORDNO = 1;
        EXPECT_EQ(db.Access.SetRep.fetch(data::SetRep::RecordNo_Key), files::Level::Benign);
        change(db.SER);
        EXPECT_EQ(db.Access.SetRep.update(), files::Level::Benign);
    }
    // Record 1 replaced by the one given, as the same stored record.
    template <class R> static void replace(R& stored, R by)
    {
        by.RECORDNO = 1;
        by._id = stored._id;
        by._rowver = stored._rowver;
        stored = by;
    }

    // Starts a window by name and waits until it has closed.
    bool run(const char* name, const platform::Parameters& p = {})
    {
        QPointer<QWidget> w = runtime::Runtime::get().start(name, p);
        if (!w)
            return false;
        return QTest::qWaitFor([&] { return w.isNull(); }, runTimeoutMs);
    }
};

} // namespace testing_support

#include "data/Context.h"
#include "data/Library.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Date.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"
#include "data/rules/Recurring.h"
#include "tables/recurring/RecurringWindow.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using files::Level;

namespace {

using testing_support::Operator;

// A fixed day, also handed to the test world, so which invoices are due does not depend on the
// clock.
const std::int32_t Today = picture::date(2026, 12, 16);

// A station with the run registered, a seeded data folder and two due
// invoices among one that is not due yet.
struct Station {
    testing_support::TestWorld tw{Today};
    Operator person;
    std::unique_ptr<platform::ThreadContext> admin;
    QStringList started;

    Station()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::Library::get().start();
        tables::registerRecurringWindows(rt);
        admin = platform::ThreadContext::make(tw.world());
        EXPECT_EQ(data().Access.Invoice.open(), Level::Benign);
        // A month from 16 November falls on today, so this one is due, as is yesterday's daily
        // one. The weekly one is 6 days old and falls due tomorrow.
        add("Monthly", picture::date(2026, 11, 16));
        add("1 Week", Today - 6);
        add("Daily", Today - 1);
        data().Access.Invoice.close();
    }
    // The runtime outlives the station, so it must let go of the presenter before person is
    // destroyed.
    ~Station() { runtime::Runtime::get().errors().setPresenter(nullptr); }

    data::Context& data() { return data::dataContext(*admin); }

    void add(const char* cycle, std::int32_t date)
    {
        data::Invoice& inv = data().INV;
        inv = data::Invoice{};
        inv.DISPLAYREBILLCYCLE = cycle;
        inv.ReBill = 1;
        inv.Date = date;
        inv.TotalDue = 10;
        ASSERT_EQ(data().Access.Invoice.insert(), Level::Benign);
    }
    void settings(bool email, bool print, bool reverse)
    {
        data::Context& c = data();
        ASSERT_EQ(c.Access.SetRep.open(), Level::Benign);
        c.SER.RECORDNO = 1;
        // The whole record is fetched first, so the update changes three switches and keeps its
        // other settings.
        ASSERT_EQ(c.Access.SetRep.fetch(data::SetRep::RecordNo_Key), Level::Benign);
        c.SER.EMAILINVOICE = email;
        c.SER.PRINTINVOICE = print;
        c.SER.ReverseLogo = reverse;
        ASSERT_EQ(c.Access.SetRep.update(), Level::Benign);
        c.Access.SetRep.close();
    }
    void standIn(const QString& name)
    {
        // Returning no widget is enough, as the tests ask only which procedure was started. The
        // lambda holds this station's address, so it may run only while the station exists.
        runtime::Runtime::get().registerProcedure(name,
                                                  [this, name](platform::ThreadContext&, const platform::Parameters&) {
                                                      started << name;
                                                      return static_cast<QWidget*>(nullptr);
                                                  });
    }
    reports::ProgressWindow* start()
    {
        return qobject_cast<reports::ProgressWindow*>(runtime::Runtime::get().start("Win:RecurringInvoice"));
    }
    // Serves events until the window has closed itself.
    static bool ended(QPointer<QWidget> w)
    {
        QElapsedTimer t;
        t.start();
        // The ten-second limit turns a window that does not close into a failed check, not a
        // hanging test.
        while (w && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // A deleteLater made outside a running event loop is not carried out by processEvents
            // alone. Without this line the window could close and w would still not become null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return !w;
    }
};

} // namespace

TEST(RecurringRun, BillsWhatIsDueThenStartsTheBatchTheSettingsAsk)
{
    struct Case {
        bool email, print, reverse;
        const char* expected; // null: nothing starts
    };
    // E-mail goes before print: with both set, only the e-mail procedure starts. The reversed logo
    // matters for printing alone, so the last case starts nothing.
    const Case cases[] = {
        {true, true, true, "Win:ProcessTaggedInvoice"},
        {false, true, false, "Prn:InvoiceTagged"},
        {false, true, true, "Prn:InvoiceTaggedReverse"},
        {false, false, true, nullptr},
    };
    // One station serves all four cases, so the invoices add up from run to run and the count has
    // to follow them.
    Station st;
    for (const char* name : {"Win:ProcessTaggedInvoice", "Prn:InvoiceTagged", "Prn:InvoiceTaggedReverse"})
        st.standIn(name);
    std::int64_t invoices = 3;
    for (const Case& c : cases) {
        data::Context& d = st.data();
        // Starts each case with fresh tags, so those found afterwards come from its own run.
        data::NEWTAG_(d, data::InvoiceTags);
        st.started.clear();
        if (invoices > 3) { // the last run's copies are dated today: two more that are due
            d.Access.Invoice.open();
            // Two weeks from 14 days ago is today, and a year from 1 December 2025 has already
            // passed, so the run again has two to bill.
            st.add("2 Weeks", Today - 14);
            st.add("Annual", picture::date(2025, 12, 1));
            d.Access.Invoice.close();
            invoices += 2;
        }
        st.settings(c.email, c.print, c.reverse);

        QPointer<QWidget> w = st.start();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), "Processing Records");
        EXPECT_EQ(w->findChild<QLabel*>("Progress:UserString")->text(), "Processing Recurring Invoices");
        EXPECT_EQ(w->findChild<QLabel*>("Progress:PctText")->text(), "0% Completed");
        ASSERT_TRUE(Station::ended(w));
        // Each run adds one copy for each of the two due invoices: 3 become 5, and the next case
        // reaches 9 with its two added ones.
        invoices += 2;

        EXPECT_EQ(st.started, c.expected ? QStringList{c.expected} : QStringList{}) << c.expected;
        EXPECT_TRUE(rules::dueInvoices(d, Today).empty());
        d.Access.Invoice.open();
        EXPECT_EQ(d.Access.Invoice.records(), invoices);
        d.Access.Invoice.close();
        // The two new ones, the highest numbers, wait tagged for their batch.
        EXPECT_EQ(data::GETTAG_(d, data::InvoiceTags, files::Int32(invoices - 2)), 0);
        EXPECT_EQ(data::GETTAG_(d, data::InvoiceTags, files::Int32(invoices)) +
                      data::GETTAG_(d, data::InvoiceTags, files::Int32(invoices - 1)),
                  2);
        EXPECT_TRUE(st.person.shown.empty());
    }
}

TEST(RecurringRun, UnregisteredBatchIsSkippedQuietly)
{
    Station st;
    st.settings(false, true, false);
    QPointer<QWidget> w = st.start();
    ASSERT_TRUE(Station::ended(w));
    EXPECT_TRUE(st.person.shown.empty());
    // The copies numbered 4 and 5 are made and tagged although no batch could start, so they still
    // wait for one.
    EXPECT_EQ(data::GETTAG_(st.data(), data::InvoiceTags, 4) + data::GETTAG_(st.data(), data::InvoiceTags, 5),
              2);
}

TEST(RecurringRun, CancelBeforeTheFirstSliceBillsAndStartsNothing)
{
    Station st;
    st.standIn("Prn:InvoiceTagged");
    st.settings(false, true, false);
    QPointer<reports::ProgressWindow> w = st.start();
    ASSERT_TRUE(w);
    // The click comes before any events are served, and so before the window has billed anything.
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(Station::ended(w.data()));
    EXPECT_TRUE(st.started.isEmpty());
    // Both invoices are still due, which shows that the cancelled run billed neither.
    EXPECT_EQ(rules::dueInvoices(st.data(), Today).size(), 2u);
}

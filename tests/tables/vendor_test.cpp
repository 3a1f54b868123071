/*
 * Works the vendor list, its form, the vendor lookup and the vendor's stock and history lists as
 * an operator would, then compares the screen with the stored records. Program's helpers each open
 * a context of their own, so a check sees what was saved and not a window's buffer. A test opens a
 * list, clicks a button, settles, and then finds the form or list that came up. Answers to
 * questions are queued in p.person before the click that asks them. data::GLO() carries the
 * vendor's name, a pending query and the print settings between windows, and several tests check
 * who may change it.
 */
#include "data/Globals.h"
#include "data/Stations.h"
#include "platform/report/Previewer.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "platform/shell/Shell.h"
#include "platform/files/View.h"
#include "data/rules/RunningTotals.h"
#include "platform/window/Form.h"
#include "shared/lists/ListFrame.h"
#include "tables/vendors/VendorForm.h"
#include "tables/vendors/VendorRules.h"
#include "tests/support/ListFormPair.h"
#include "tests/support/MailStandIns.h"
#include "tests/support/ReportTrace.h"
#include "tests/support/Scripted.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <tuple>

namespace {

using testing_support::click;
using testing_support::settle;
using testing_support::type;

struct Program : testing_support::TablesProgram {
    // The caller's function fills the record between the reservation of its number and the insert.
    // clear has to come before primeAutoInc, or it would wipe the number just given.
    template <typename F> void vendor(F fill)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Vendor.open(), files::Level::Benign);
        data::Vendor::table().clear(ctx.VEN);
        ASSERT_EQ(ctx.Access.Vendor.primeAutoInc(), files::Level::Benign);
        fill(ctx.VEN);
        ASSERT_EQ(ctx.Access.Vendor.insert(), files::Level::Benign);
        // The insert bypasses the vendor form, so the running total is moved by hand to keep it in
        // step with the records.
        ASSERT_EQ(rules::RunningTotals(ctx).moveCount(rules::CountedFile::Vendor, 1).status, files::Status::Ok);
    }
    void item(const char* stockNo, const char* vendor)
    {
        data::Context ctx(tw.world());
        ASSERT_EQ(ctx.Access.Stock.open(), files::Level::Benign);
        data::Stock::table().clear(ctx.STO);
        ASSERT_EQ(ctx.Access.Stock.primeAutoInc(), files::Level::Benign);
        ctx.STO.StockNo = stockNo;
        ctx.STO.Vendor = vendor;
        // A fixed number unlike any vendor's in these tests, so an item attached to a vendor later
        // shows whether its account number was really rewritten.
        ctx.STO.AccountNo = "ACC-1";
        ASSERT_EQ(ctx.Access.Stock.insert(), files::Level::Benign);
    }
    std::optional<data::Vendor> storedVendor(const char* name)
    {
        data::Context ctx(tw.world());
        ctx.Access.Vendor.open();
        // tryFetch looks the record up by the key fields already in the buffer, so the name goes
        // in first.
        ctx.VEN.Vendor_ = name;
        if (ctx.Access.Vendor.tryFetch(data::Vendor::Vendor_Key) != files::Level::Benign)
            return std::nullopt;
        return ctx.VEN;
    }
    // A missing item gives "(gone)" and an item without a vendor gives empty text, so a blanked
    // vendor cannot be mistaken for a deleted item.
    QString itemVendor(const char* stockNo)
    {
        data::Context ctx(tw.world());
        ctx.Access.Stock.open();
        ctx.STO.StockNo = stockNo;
        if (ctx.Access.Stock.tryFetch(data::Stock::StockNo_Key) != files::Level::Benign)
            return QStringLiteral("(gone)");
        return ctx.STO.Vendor.qstr().trimmed();
    }
    // Reads the stored running total, not the number of records. A total that cannot be read
    // becomes -1, which a test can tell from a real count.
    std::int32_t count()
    {
        data::Context ctx(tw.world());
        return tables::vendors::vendorCount(ctx).value_or(-1);
    }
    // Asks the Vendor table itself for its number of records, to set against the running total
    // that count reads.
    std::int64_t vendors()
    {
        data::Context ctx(tw.world());
        ctx.Access.Vendor.open();
        return ctx.Access.Vendor.records();
    }
};

tables::VendorForm* openForm()
{
    return testing_support::shownForm<tables::VendorForm>();
}

QStringList column(lists::ListFrame* list, int c)
{
    return testing_support::columnTexts(list, c);
}

// Finds the lookup by the word Select, with which the lookup titles in these tests begin; the
// vendor's stock list is found by Browse in the same way.
lists::ListFrame* shownLookup()
{
    return testing_support::shownList(QStringLiteral("Select"));
}

} // namespace

// Describes the vendor list and form as data for the shared list-and-form tests: window names,
// titles, entries to type into and sample records. A renamed title or control has to be changed
// here as well.
testing_support::ListFormPair vendorPair()
{
    testing_support::ListFormPair p;
    p.name = "Vendors";
    p.list = "Brw:Vendor";
    p.form = "Upd:Vendor";
    p.listTitle = "Vendors...";
    p.insertTitle = "Add New Vendor...";
    p.changeTitle = "Change Vendor Information...";
    // A pointer to member, so the shared tests can reach the vendor file through whichever context
    // they hold.
    p.file = &data::AccessSet::Vendor;
    // The key is looked up when a test calls this function, not while the description is being
    // built.
    p.key = []() -> const files::KeyDesc& { return data::Vendor::Vendor_Key.get(); };
    p.entries = {"VENDOR", "ACCOUNTNO"};
    p.afterEntries = "LNAME";
    p.records = {{"Northwind Supply", "NW-100"}, {"Acme Parts", "AC-7"}, {"Bolt & Nut", "BN-2"}};
    p.elsewhere = "CHANGED-ELSEWHERE";
    p.deleteMask = 0x8; // the vendor list guards Delete with its own bit
    return p;
}

using testing_support::ListFormPairTest;
// Runs each shared ListFormPairTest once with the vendor description; pairName supplies the name
// for the test output.
INSTANTIATE_TEST_SUITE_P(Vendors, ListFormPairTest, testing::Values(vendorPair()),
                         testing_support::pairName);

TEST(VendorForm, derivedFieldsAndControlsAsTheOperatorTypes)
{
    Program p;
    // The company's own symbol is set first, because the form compares the vendor's symbol with it
    // to decide whether a rate is asked for.
    p.setUp([](data::SetUp& s) {
        s.CURRENCYSYMBOL = "$";
        s.DISPLAYCURRENCYSYMBOLOTHER = "$ - Dollar";
        s.DisplayTaxType = "United States (TAX)";
    });
    lists::ListFrame* list = p.open("Brw:Vendor");
    ASSERT_TRUE(list);
    click(list->button("Insert"));
    tables::VendorForm* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Add New Vendor...");
    EXPECT_EQ(form->control("INVENTORYBUTTON")->property("text").toString(), "Add Inventory");
    type(form, "Vendor", "Northwind");
    type(form, "AccountNo", "NW-1");
    EXPECT_EQ(data::GLO().VendorName.qstr(), "Northwind") << "the vendor's stock list follows the screen";
    EXPECT_EQ(data::GLO().VendorAccountNo.qstr(), "NW-1");

    // The point of contact from the names; neither name keeps what it held.
    type(form, "FName", "Ann");
    // The contact is read from the list's context, since the form edits the record in that same
    // buffer.
    EXPECT_EQ(list->context().VEN.VendorPOC.qstr(), "Ann");
    type(form, "LName", "Baker");
    EXPECT_EQ(list->context().VEN.VendorPOC.qstr(), "Baker, Ann");
    // Clearing the first name leaves "Baker" as the contact. Clearing the last name as well
    // changes nothing more, so "Baker" stays although both entries are empty.
    type(form, "FName", "");
    type(form, "LName", "");
    EXPECT_EQ(list->context().VEN.VendorPOC.qstr(), "Baker") << "both blank leave it";

    // The rate only for another currency than the company's.
    EXPECT_TRUE(form->entry("CurrencyRate")->isHidden());
    type(form, "DisplayCurrencySymbolOther", "€ - Euro");
    // The symbol is the part of the choice before the dash, and its entry is locked while a named
    // currency is chosen.
    EXPECT_EQ(form->entry("CurrencySymbol")->text(), "€");
    EXPECT_FALSE(form->entry("CurrencySymbol")->isEnabled());
    EXPECT_FALSE(form->entry("CurrencyRate")->isHidden());
    // Typed so that there is a rate to lose: the saved record must hold 1.0, not 1.25, once the
    // symbol is back to the company's.
    type(form, "CurrencyRate", "1.25");
    type(form, "DisplayCurrencySymbolOther", "O - Other");
    EXPECT_EQ(form->entry("CurrencySymbol")->text(), "") << "Other after a named choice clears it for typing";
    EXPECT_TRUE(form->entry("CurrencySymbol")->isEnabled());
    // The choice still reads Other here. It is the typed symbol, equal to the company's "$", that
    // hides the rate.
    type(form, "CurrencySymbol", "$");
    EXPECT_TRUE(form->entry("CurrencyRate")->isHidden()) << "the company's own symbol has no rate";

    // Shipping by amount or percentage.
    EXPECT_EQ(form->prompt("ShippingAmount")->text(), "Vendor Shipping Charge:");
    click(form, "UseShippingPerCent");
    EXPECT_EQ(form->prompt("ShippingAmount")->text(), "Vendor Per Cent Rate:");

    type(form, "ZipCode", "12345");
    click(form->okButton());
    settle();
    const auto saved = p.storedVendor("Northwind");
    ASSERT_TRUE(saved);
    // The stored value is the ZIP code with one more digit: 1+2+3+4+5 is 15, and the added 5
    // brings the sum to 20.
    EXPECT_EQ(saved->VUpscsValue.qstr().trimmed(), "123455");
    EXPECT_DOUBLE_EQ(saved->CurrencyRate, 1.0);
    EXPECT_EQ(saved->CurrencySymbol.qstr().trimmed(), "$");
    EXPECT_EQ(saved->UseShippingPerCent, 1);
    list->close();
    settle();
    // Closing the list is what empties the name. Until then it has to stay, because the vendor's
    // stock list is opened from it.
    EXPECT_EQ(data::GLO().VendorName.qstr(), "") << "the list clears the vendor it handed on";
}

TEST(VendorForm, anAccountNumberIsRequiredAndTheTaxControlsFollowTheSystem)
{
    Program p;
    p.setUp([](data::SetUp& s) { s.DisplayTaxType = "Canadian (GST/PST)"; });
    lists::ListFrame* list = p.open("Brw:Vendor");
    ASSERT_TRUE(list);
    // The list takes its tab caption from the tax system too, so the system is set before the list
    // opens.
    EXPECT_EQ(list->findChild<QTabBar*>()->tabText(4), "&City and Prov");
    click(list->button("Insert"));
    tables::VendorForm* form = openForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->prompt("TaxAmount")->text(), "PST Tax Rate:");
    EXPECT_TRUE(form->entry("CountyTax")->isHidden());
    EXPECT_FALSE(form->entry("County")->isHidden()) << "a vendor's county is always asked";
    EXPECT_EQ(form->prompt("State")->text(), "PROV:");
    type(form, "Vendor", "Nameless");
    // Messages pile up in shown. Emptying it first means that the text found below was caused by
    // this click on Ok.
    p.person.shown.clear();
    click(form->okButton());
    settle();
    EXPECT_TRUE(p.person.saw("Please enter an Account # for the Vendor."));
    EXPECT_EQ(openForm(), form) << "the form stays open";
    // The refused save must leave no record under the typed name, even though the form is still
    // open on it.
    EXPECT_FALSE(p.storedVendor("Nameless"));
    click(form->cancelButton());
    settle();
    list->close();
    settle();
}

// Every way in and out moves the count by one; an open form's draft is not counted.
TEST(VendorList, countsRenameCascadeAndTheStockQuestion)
{
    Program p;
    // The total is compared with this starting value throughout, so the test does not depend on
    // what the seeded record holds.
    const std::int32_t before = p.count();
    ASSERT_GE(before, 0) << "running totals record 20 is seeded";
    p.vendor([](data::Vendor& v) {
        v.Vendor_ = "Old Name";
        v.AccountNo = "ON-1";
    });
    p.item("BOLT", "Old Name");
    p.item("NUT", "Old Name");
    // Belongs to another vendor: neither the rename nor the blanking after the delete may touch
    // it.
    p.item("WASHER", "Other");
    {
        data::Context ctx(p.tw.world());
        ctx.Access.VenFin.open();
        data::VenFin::table().clear(ctx.VEF);
        ASSERT_EQ(ctx.Access.VenFin.primeAutoInc(), files::Level::Benign);
        // A payment record under the old name, so the rename can be followed into a second file
        // besides Stock.
        ctx.VEF.Vendor = "Old Name";
        ASSERT_EQ(ctx.Access.VenFin.insert(), files::Level::Benign);
    }
    lists::ListFrame* list = p.open("Brw:Vendor");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->findChild<QLabel*>("Totals")->text().endsWith(QString::number(before + 1)));

    // The form open for a new vendor is a draft: neither counted nor listed.
    click(list->button("Insert"));
    tables::VendorForm* form = openForm();
    ASSERT_TRUE(form);
    // The one vendor is Old Name. The record reserved for the open form must not appear in this
    // number.
    EXPECT_EQ(p.vendors(), 1);
    EXPECT_EQ(p.count(), before + 1);
    type(form, "Vendor", "New One");
    type(form, "AccountNo", "N-1");
    click(form->okButton());
    settle();
    // Saving the form is the step that counts the vendor: one from the helper and one from the
    // form make before + 2.
    EXPECT_EQ(p.count(), before + 2);
    EXPECT_EQ(p.vendors(), 2);

    // A rename reaches the stock items and the payments in one save.
    list->list()->setCurrentRow(column(list, 0).indexOf("Old Name"));
    click(list->button("Change"));
    // The earlier form has closed by now, so the pointer has to be fetched again before it is
    // used.
    form = openForm();
    ASSERT_TRUE(form);
    type(form, "Vendor", "Renamed");
    click(form->okButton());
    settle();
    EXPECT_EQ(p.itemVendor("BOLT"), "Renamed");
    EXPECT_EQ(p.itemVendor("WASHER"), "Other");
    {
        data::Context ctx(p.tw.world());
        ctx.Access.VenFin.open();
        std::vector<data::VenFin> rows;
        // Reads all payments whose vendor is "Renamed" through the vendor key. One row means that
        // the payment moved with its vendor and was not copied.
        ASSERT_EQ(files::readRange<data::VenFin>(ctx.connection(), data::VenFin::Vendor_Key.get(),
                                                 {files::Value(std::string("Renamed"))}, rows),
                  files::Status::Ok);
        EXPECT_EQ(rows.size(), 1u);
    }

    // Delete: confirmed, then the stock question; Yes blanks only that vendor's items.
    list->list()->setCurrentRow(column(list, 0).indexOf("Renamed"));
    // Answers are used in order: the first confirms the delete, the second agrees to take the name
    // out of the stock items.
    p.person.answers = {errors::Yes, errors::Yes};
    click(list->button("Delete"));
    settle();
    EXPECT_FALSE(p.storedVendor("Renamed"));
    EXPECT_TRUE(p.person.saw("Do you wish to Remove the Vendors Name from the Stock Items"));
    // Empty text and not "(gone)": the item itself is kept, and just its vendor is blanked.
    EXPECT_EQ(p.itemVendor("BOLT"), "");
    EXPECT_EQ(p.itemVendor("NUT"), "");
    EXPECT_EQ(p.itemVendor("WASHER"), "Other");
    // Two vendors had been added and one is now deleted, so the total stands one above the start.
    EXPECT_EQ(p.count(), before + 1);
    EXPECT_TRUE(list->findChild<QLabel*>("Totals")->text().endsWith(QString::number(before + 1)));

    // A declined delete asks nothing about stock.
    list->list()->setCurrentRow(0);
    // The stock question from the delete before is still in shown and would make the check for
    // "Stock Items" fail.
    p.person.shown.clear();
    // One answer is enough, because the refusal ends the matter before the stock question comes
    // up.
    p.person.answers = {errors::No};
    click(list->button("Delete"));
    settle();
    EXPECT_TRUE(p.storedVendor("New One"));
    EXPECT_FALSE(p.person.saw("Stock Items"));
    EXPECT_EQ(p.count(), before + 1);
    list->close();
    settle();
}

TEST(VendorForm, aKilledStationsDraftIsRemovedUncounted)
{
    Program p;
    const std::int32_t before = p.count();
    lists::ListFrame* list = p.open("Brw:Vendor");
    ASSERT_TRUE(list);
    click(list->button("Insert"));
    tables::VendorForm* form = openForm();
    ASSERT_TRUE(form);
    // The form shares the list's context, so the number of its reserved record can be read there.
    // Anything but 0 shows that the record was reserved when the form opened.
    const std::int64_t draft = list->context().VEN._id;
    ASSERT_NE(draft, 0);
    // Drafts are removed by station number, so the list's own station is passed, as if that
    // station had died with the form open.
    EXPECT_TRUE(data::undoDrafts(p.tw.world(), list->context().connection().station()));
    // A separate context looks for the record in the file. The list's buffer still holds the
    // draft's fields and would prove nothing.
    data::Context reader(p.tw.world());
    ASSERT_EQ(reader.Access.Vendor.open(), files::Level::Benign);
    EXPECT_NE(reader.Access.Vendor.tryReget(draft), files::Level::Benign) << "the reserved vendor is gone";
    // The draft had not been counted when it was reserved, so its removal must not take one off
    // the total.
    EXPECT_EQ(p.count(), before);
    click(form->cancelButton());
    settle();
    list->close();
    settle();
}

TEST(VendorLookup, captionsSelectionAndItsOwnUpdates)
{
    Program p;
    const std::int32_t before = p.count();
    // Added in reverse order, so the Alpha, Beta order expected below has to come from the list's
    // key.
    for (const char* name : {"Beta", "Alpha"})
        p.vendor([&](data::Vendor& v) {
            v.Vendor_ = name;
            v.AccountNo = name;
            // A value beyond the name, to show that the caller gets the whole record back and not
            // just its key.
            v.VendorDiscount = 5;
        });
    // Two known roles have a caption of their own and a Select button to use. An unknown role gets
    // the general caption, and its lookup is left through Close.
    struct Case {
        const char* role;
        const char* caption;
        bool choose;
    } cases[] = {{"Inventory", "Select a Vendor for the Inventory...", true},
                 {"PurchaseOrder", "Select a Vendor for the Purchase Order...", true},
                 {"Anything", "Select Vendor(s)...", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        data::Context caller(p.tw.world());
        // Declared before the call because the lookup's result reaches it when the window closes,
        // well after callLookup has returned.
        int answer = 0;
        lists::ListFrame* lookup = testing_support::callLookup(caller, "Brw:GetVendor", c.role, answer);
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->windowTitle(), c.caption);
        EXPECT_EQ(data::GLO().SelectString.qstr(), "") << "the role is taken once";
        EXPECT_EQ(column(lookup, 0), (QStringList{"Alpha", "Beta"}));
        lookup->list()->setCurrentRow(1);
        click(lookup->button(c.choose ? "Select" : "Close"));
        settle();
        // Closing without a choice reports a cancelled request, so a caller can tell it from a
        // selection.
        EXPECT_EQ(answer, c.choose ? platform::RequestCompleted : platform::RequestCancelled);
        if (c.choose) {
            // Row 1 is Beta in name order. The record has to arrive in the caller's own buffer.
            EXPECT_EQ(caller.VEN.Vendor_.qstr().trimmed(), "Beta");
            EXPECT_DOUBLE_EQ(caller.VEN.VendorDiscount, 5);
        }
    }

    // A delete from the lookup moves the count too, and asks nothing about stock.
    data::Context caller(p.tw.world());
    caller.GlobalRequest = platform::SelectRecord;
    // The context is passed as a parameter and not captured: the lambda object is gone at the end
    // of this statement, while the coroutine is still waiting for the lookup. A captured reference
    // would be lost with it.
    [](data::Context& ctx) -> runtime::Task { co_await runtime::call("Brw:GetVendor", ctx); }(caller);
    settle();
    lists::ListFrame* lookup = shownLookup();
    ASSERT_TRUE(lookup);
    lookup->list()->setCurrentRow(0);
    p.person.shown.clear();
    // A single Yes, for the delete itself; the lookup is expected to ask no second question.
    p.person.answers = {errors::Yes};
    click(lookup->button("Delete"));
    settle();
    EXPECT_FALSE(p.storedVendor("Alpha"));
    EXPECT_FALSE(p.person.saw("Stock Items"));
    // The helper added two vendors and this delete took one away.
    EXPECT_EQ(p.count(), before + 1);
    click(lookup->button("Close"));
    settle();
}

TEST(VendorList, emailGoesToTheVendorAloneAndWebSiteOpensOnlyAWebAddress)
{
    Program p;
    // Stands in for the desktop mail client and keeps the arguments of each call, so no real mail
    // program is started.
    testing_support::DesktopStub client;
    p.setUp([](data::SetUp& s) { s.EMAILADDRESS = "office@firm.example"; });
    p.vendor([](data::Vendor& v) {
        v.Vendor_ = "Alpha";
        v.AccountNo = "A";
        v.EmailAddress = "sales@alpha.example";
        v.WebSiteAddress = "www.alpha.example";
    });
    p.vendor([](data::Vendor& v) {
        v.Vendor_ = "Gamma";
        v.AccountNo = "G";
        // A path to a program instead of a web address. Its Website button is lit all the same, so
        // the refusal has to come after the click.
        v.WebSiteAddress = "/usr/bin/xterm";
    });
    p.vendor([](data::Vendor& v) {
        v.Vendor_ = "Beta";
        v.AccountNo = "B";
    });
    lists::ListFrame* list = p.open("Brw:Vendor");
    ASSERT_TRUE(list);
    // The list is in name order (Alpha, Beta, Gamma), so row 1 is Beta, which has no addresses,
    // although it was added last.
    list->list()->setCurrentRow(1);
    settle();
    EXPECT_FALSE(list->button("Email")->isEnabled()) << "no address";
    EXPECT_FALSE(list->button("Website")->isEnabled());
    EXPECT_FALSE(list->button("Finance")->isEnabled()) << "no finance records";
    list->list()->setCurrentRow(0);
    settle();
    data::Context& ctx = list->context();
    // Subject and path are left over on purpose. The Email button must drop both, or another
    // window's text and document would go out to the vendor.
    ctx.MM.Subject = "Left by another window";
    ctx.MM.PathName = "/tmp/other.pdf";
    ASSERT_TRUE(list->button("Email")->isEnabled());
    click(list->button("Email"));
    // The client runs as a process of its own, so its call is waited for, up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.calls() == 1; }, 10000));
    settle();
    // The whole argument list is compared: one recipient, with no subject and no attachment.
    EXPECT_EQ(client.call(0), (QStringList{"--utf8", "sales@alpha.example"}));
    EXPECT_EQ(ctx.MM.Subject.qstr(), "");
    EXPECT_EQ(ctx.MM.From.qstr(), "office@firm.example");

    // Takes the place of the desktop to record which addresses would be opened. It reports success
    // for an address and failure for a program start.
    struct Recorder : shell::Desktop {
        std::vector<QUrl> urls;
        bool openUrl(const QUrl& u) override
        {
            urls.push_back(u);
            return true;
        }
        bool startDetached(const QString&, const QStringList&) override { return false; }
    } desktop;
    shell::setDesktop(&desktop);
    click(list->button("Website"));
    list->list()->setCurrentRow(2);
    // Lets the list follow the new row, because the buttons are switched according to the
    // highlighted vendor.
    settle();
    ASSERT_TRUE(list->button("Website")->isEnabled());
    click(list->button("Website"));
    shell::setDesktop(nullptr);
    ASSERT_EQ(desktop.urls.size(), 1u) << "a program named as a web site never starts";
    EXPECT_EQ(desktop.urls[0].toString(), "https://www.alpha.example");
    list->list()->setCurrentRow(0);
    settle();

    // Passed on to the stub through the environment, so that the next mail attempt ends in a
    // message to the operator.
    qputenv("MAIL_STUB_EXIT", "3");
    p.person.shown.clear();
    click(list->button("Email"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.person.shown.empty(); }, 10000));
    EXPECT_TRUE(p.person.saw("No desktop mail client was found.")) << p.person.texts().join("; ").toStdString();
    list->close();
    settle();
}

namespace {

// The item lookup the vendor's stock list opened, with the item of that number chosen.
void chooseItem(const char* stockNo)
{
    // The lookup opens from the event loop after the click on Insert, so the queue is worked off
    // before it is searched for.
    settle();
    lists::ListFrame* lookup = shownLookup();
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->windowTitle(), "Select an Item for the Vendors Inventory...");
    for (int r = 0; r < lookup->list()->model()->rowCount(); ++r) {
        // The record follows the highlighted row, so each row is made current before its stock
        // number is read.
        lookup->list()->setCurrentRow(r);
        if (lookup->currentRecord<data::Stock>()->StockNo.qstr().trimmed() == stockNo)
            break;
    }
    // When no row matches, the loop ends with the last row highlighted. This check stops the
    // helper from selecting that wrong item.
    ASSERT_EQ(lookup->currentRecord<data::Stock>()->StockNo.qstr().trimmed(), stockNo);
    click(lookup->button("Select"));
    // Lets the list deal with the chosen item, including any question it asks, before the caller
    // looks at the result.
    settle();
}

lists::ListFrame* shownVendorStock()
{
    return testing_support::shownList(QStringLiteral("Browse"));
}

} // namespace

TEST(VendorInventory, staysWithItsVendorAndAttachesItemsAskingForAnotherVendors)
{
    Program p;
    p.vendor([](data::Vendor& v) {
        v.Vendor_ = "Acme";
        v.AccountNo = "AC-7";
    });
    // One item of this vendor, one of another vendor and one without any: the three cases that
    // Insert treats differently.
    p.item("A-1", "Acme");
    p.item("B-1", "Bolt");
    p.item("C-1", "");

    // The vendor form's button opens the list of that vendor's items.
    lists::ListFrame* vendors = p.open("Brw:Vendor");
    ASSERT_TRUE(vendors);
    click(vendors->button("Change"));
    tables::VendorForm* form = openForm();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->control("INVENTORYBUTTON")->isEnabled());
    click(form, "INVENTORYBUTTON");
    settle();
    lists::ListFrame* list = shownVendorStock();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), "Browse Acme Inventory Items...");
    EXPECT_EQ(column(list, 0), QStringList{"A-1"});
    EXPECT_FALSE(list->button("Print")->isEnabled()) << "until the report is there";

    // Another window naming another vendor changes nothing here.
    data::GLO().VendorName = "Bolt";
    data::GLO().VendorAccountNo = "BO-1";
    // Reads the rows again after the global name has changed. A list that took its vendor from
    // there would now show B-1.
    list->list()->refresh();
    EXPECT_EQ(column(list, 0), QStringList{"A-1"});

    // An item without a vendor is attached at once, with the vendor's account number.
    p.person.shown.clear();
    click(list->button("Insert"));
    chooseItem("C-1");
    // No question at all may appear for an item that belongs to nobody.
    EXPECT_TRUE(p.person.shown.empty());
    EXPECT_EQ(p.itemVendor("C-1"), "Acme");
    EXPECT_EQ(column(list, 0), (QStringList{"A-1", "C-1"}));

    // Another vendor's item: asked first; No leaves it, Yes takes it over.
    p.person.answers = {errors::No};
    click(list->button("Insert"));
    chooseItem("B-1");
    EXPECT_TRUE(p.person.saw("This item has a different Vendor Name."));
    EXPECT_EQ(p.itemVendor("B-1"), "Bolt");
    EXPECT_EQ(column(list, 0), (QStringList{"A-1", "C-1"}));
    // The same item is chosen a second time, so the answer is the one thing that differs from the
    // refusal before.
    p.person.answers = {errors::Yes};
    click(list->button("Insert"));
    chooseItem("B-1");
    EXPECT_EQ(p.itemVendor("B-1"), "Acme");
    // B-1 was attached last but stands between the other two, because the list is in stock number
    // order.
    EXPECT_EQ(column(list, 0), (QStringList{"A-1", "B-1", "C-1"}));
    {
        data::Context ctx(p.tw.world());
        ctx.Access.Stock.open();
        ctx.STO.StockNo = "B-1";
        ASSERT_EQ(ctx.Access.Stock.tryFetch(data::Stock::StockNo_Key), files::Level::Benign);
        // Three numbers were possible: ACC-1 from when the item was made, BO-1 from the global,
        // and AC-7 from the vendor the list was opened for.
        EXPECT_EQ(ctx.STO.AccountNo.qstr().trimmed(), "AC-7") << "the list's own vendor's, not the global's";
    }
    list->close();
    click(form->cancelButton());
    vendors->close();
    settle();
}

TEST(VendorInventoryHistory, theVendorListOpensTheLinesOfItsVendorOnly)
{
    Program p;
    p.vendor([](data::Vendor& v) {
        v.Vendor_ = "Acme";
        v.AccountNo = "AC-7";
        v.InventoryPresent = 1;
    });
    {
        data::Context ctx(p.tw.world());
        ASSERT_EQ(ctx.Access.PurDescription.open(), files::Level::Benign);
        // B-2 comes before A-1 so that the sorting shows, and Bolt has a line for the same A-1,
        // which must not turn up in Acme's history.
        const std::tuple<const char*, const char*, int> lines[] = {
            {"Acme", "B-2", 11}, {"Acme", "A-1", 12}, {"Bolt", "A-1", 13}};
        for (const auto& [vendor, stockNo, order] : lines) {
            // The one buffer serves all three lines, so it is emptied before each or values of the
            // last line would carry over.
            data::PurDescription::table().clear(ctx.PUD);
            ASSERT_EQ(ctx.Access.PurDescription.primeAutoInc(), files::Level::Benign);
            ctx.PUD.Vendor = vendor;
            ctx.PUD.StockNo = stockNo;
            ctx.PUD.PurOrderNo = order;
            ctx.PUD.QUANTITY = 2;
            ctx.PUD.COST = 0;
            ASSERT_EQ(ctx.Access.PurDescription.insert(), files::Level::Benign);
        }
    }
    lists::ListFrame* vendors = p.open("Brw:Vendor");
    ASSERT_TRUE(vendors);
    QPushButton* inventory = vendors->button("Inventory");
    ASSERT_TRUE(inventory);
    ASSERT_TRUE(inventory->isEnabled()) << "lit now that the history is there";
    click(inventory);
    settle();
    // The history is found as the visible list window that is not the vendor list, so no other
    // list may be open at this point.
    lists::ListFrame* history = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<lists::ListFrame*>(w); f && f->isVisible() && f != vendors)
            history = f;
    ASSERT_TRUE(history);
    EXPECT_EQ(history->windowTitle(), "Browse Vendors Inventory History of Acme");
    EXPECT_EQ(column(history, 1), (QStringList{"A-1", "B-2"})) << "by stock number within the vendor";
    // Order numbers are shown with leading zeros to eight places. Order 12 comes first because the
    // rows follow the stock number: A-1 belongs to 12 and B-2 to 11.
    EXPECT_EQ(column(history, 2), (QStringList{"00000012", "00000011"}));
    EXPECT_EQ(column(history, 5), (QStringList{"", ""})) << "a zero cost shows blank";
    EXPECT_FALSE(history->button("Insert")->isVisible()) << "read only";
    EXPECT_FALSE(history->button("Print")->isEnabled()) << "until the report is there";
    click(history->button("Close"));
    settle();
    vendors->close();
    settle();
}

// The vendor's stock list prints on its own thread and waits for the report:
// only its vendor's items, whatever query another list left pending (which
// stays for that list); the list's own highlighted item stays where it was.
TEST(VendorInventory, printsItsVendorsStockAndKeepsItsRecord)
{
    Program p;
    runtime::Runtime& rt = runtime::Runtime::get();
    REPORTS::INIT(&rt.errors(), nullptr);
    // Print is lit once its report procedure is registered, so this comes before the stock list is
    // opened; the test further up expects the button dark without it.
    reports::registerProcedures(rt);
    std::vector<reportkit::PageList> printed;
    // Collects the finished pages as they are handed over, so the test can read the report without
    // reading the screen.
    reports::setPagesObserver([&](const QString&, const reportkit::PageList& pages) { printed.push_back(pages); });
    data::GLO().PrintPreview = 1;
    p.vendor([](data::Vendor& v) {
        v.Vendor_ = "Acme";
        v.AccountNo = "AC-7";
    });
    p.item("A-1", "Acme");
    p.item("A-2", "Acme");
    // The same name in capitals: the report includes this item, while the list on the screen
    // leaves it out.
    p.item("A-3", "ACME");
    p.item("B-1", "Bolt");
    {
        data::Context ctx(p.tw.world());
        // Sets figures that the item helper does not take. A-1 and A-3 have 3 in stock and A-2 has
        // -2; each item costs 2 and sells at 5, and A-1 alone has a maximum.
        ASSERT_EQ(ctx.connection().exec(files::Store::Data, "UPDATE \"Stock\" SET \"PartNo\" = 'P' || \"StockNo\", \"Cost\" = 2,"
                                        " \"Retail\" = 5, \"AmountInStock\" = CASE \"StockNo\" WHEN 'A-2' THEN -2"
                                        " ELSE 3 END, \"MaxAmount\" = CASE \"StockNo\" WHEN 'A-1' THEN 9 ELSE 0 END"),
                  SQLITE_OK);
    }
    lists::ListFrame* vendors = p.open("Brw:Vendor");
    ASSERT_TRUE(vendors);
    click(vendors->button("Change"));
    tables::VendorForm* form = openForm();
    ASSERT_TRUE(form);
    click(form, "INVENTORYBUTTON");
    settle();
    lists::ListFrame* list = shownVendorStock();
    ASSERT_TRUE(list);
    ASSERT_EQ(column(list, 0), (QStringList{"A-1", "A-2"}));
    // Row 1 and not row 0, so a list that jumped back to the top after printing would be noticed.
    list->list()->setCurrentRow(1);
    const QString highlighted = list->context().STO.StockNo.qstr().trimmed();
    data::GLO().QBEFilter = "VEN:Vendor = 'Bolt'";
    // A value that is not 0, so the 0 found after the preview has closed must have been put there
    // during the run.
    data::GLO().StartUp = 7;
    ASSERT_TRUE(list->button("Print")->isEnabled());
    click(list->button("Print"));
    // The report runs on its own thread. The loop keeps events moving and gives up after 400
    // rounds of at least 10 ms each.
    for (int i = 0; i < 400 && printed.empty(); ++i) {
        settle();
        QTest::qWait(10);
    }
    reports::setPagesObserver(nullptr);
    ASSERT_EQ(printed.size(), 1u);
    QStringList parts, maxima, totals;
    // The wanted values are picked from the first page by the name of their control, in the order
    // in which they were laid out.
    for (const reportkit::Item& i : printed.front()[0].items) {
        if (i.control == "STO:PartNo")
            parts << i.text.trimmed();
        if (i.control == "MAXAMOUNT")
            maxima << i.text.trimmed();
        if (i.control == "TOTALCOST2" || i.control == "TOTALRETAIL2" || i.control == "AMOUNTINSTOCK2")
            totals << i.text.trimmed();
    }
    // A maximum of 0 prints blank; a negative amount lowers the totals.
    EXPECT_EQ(maxima, QStringList{"9.00"});
    // Stock is 3 - 2 + 3 = 4. At a cost of 2 that makes 8, and at a retail price of 5 it makes 20.
    EXPECT_EQ(totals, (QStringList{"4.00", "8.00", "20.00"}));
    // The report reads the vendor's name whatever its case; the list matches it exactly.
    EXPECT_EQ(parts, (QStringList{"PA-1", "PA-2", "PA-3"}));
    // Compares the whole report with the stored "vendorinventory" pages, so layout changes are
    // caught as well as wrong figures.
    testing_support::expectGolden("vendorinventory", printed.front());
    EXPECT_EQ(list->context().STO.StockNo.qstr().trimmed(), highlighted);
    // The query left by another list is still there word for word, although the report printed
    // Acme's items and not Bolt's.
    EXPECT_EQ(data::GLO().QBEFilter.qstr().trimmed(), "VEN:Vendor = 'Bolt'");
    // With PrintPreview set, the report opens a preview window. It is closed here so that the
    // print run can end before StartUp is checked.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* previewer = qobject_cast<reportkit::Previewer*>(w))
            previewer->close();
    settle();
    EXPECT_EQ(data::GLO().StartUp, 0);
    // Closed from the inside out: the stock list was opened from the form, and the form from the
    // vendor list.
    list->close();
    click(form->cancelButton());
    vendors->close();
    settle();
}

/*
 * Drives the setup form through its real widgets and checks what reaches record 1 of SetUp and
 * SetRep, what the operator is told and which events the frame hears. Tests of the form build a
 * Program, which fills a test world and attaches a scripted operator and a listening frame to the
 * process-wide runtime. They change the records first, open the form by its registered name, act
 * on its fields, press OK or Cancel, then read the records back through a new context. Events are
 * delivered by settling, so a check made too early would see the state before them. The option
 * rules are also tested directly on a bare record.
 */
#include "data/Context.h"
#include "data/Library.h"
#include "data/seed/Seed.h"
#include "platform/access/Session.h"
#include "platform/help/Help.h"
#include "platform/mail/Account.h"
#include "platform/mail/AccountWindow.h"
#include "platform/settings/Settings.h"
#include "platform/runtime/Runtime.h"
#include "shared/Procedures.h"
#include "tables/setup/SetupForm.h"
#include "tables/setup/SetupRules.h"
#include "tables/setup/SetupWindows.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using files::Level;
using testing_support::click;
using testing_support::settle;
using testing_support::type;

namespace {

// The frame as the setup form sees it: it hears the events posted to it.
struct Frame : QObject, runtime::Host {
    // Codes in order of arrival; tests compare the whole vector, so a change of order fails as
    // much as a missing code.
    std::vector<int> heard;
    // Returns the widget it was given, with no wrapper around it; a host that wraps windows
    // returns the wrapper instead, as the MDI one further down does.
    QWidget* show(QWidget* w) override
    {
        w->show();
        return w;
    }
    QObject* frame() override { return this; }
    // Takes in runtime::UserEvent and reports it handled. Other events must go on to
    // QObject::event, which timers and deferred deletion depend on.
    bool event(QEvent* e) override
    {
        if (auto* u = dynamic_cast<runtime::UserEvent*>(e)) {
            heard.push_back(u->code());
            return true;
        }
        return QObject::event(e);
    }
    // Settles before it reads, so events posted but not yet delivered are included. The swap
    // leaves heard empty, so the next call returns just what came since; a test can use one call
    // to clear the slate.
    std::vector<int> take()
    {
        settle();
        std::vector<int> out;
        out.swap(heard);
        return out;
    }
};

// One program run per instance. The runtime is a process singleton that is handed pointers to
// person and frame, so these members must outlive every use of it: the destructor body detaches
// them before they are destroyed. The members exist before the constructor body runs, which is why
// it can pass their addresses on.
struct Program {
    testing_support::TestWorld tw;
    testing_support::Operator person;
    Frame frame;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        // The presenter comes first, so that an error raised during the rest of the set-up goes to
        // the scripted operator.
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        routines::registerProcedures(rt);
        tables::registerSetupWindows(rt);
        // The session is a singleton too, so it is reset here to keep one test's state out of the
        // next.
        accesskit::Session::instance().reset();
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and gtest
        // does not allow that in a constructor.
        EXPECT_EQ(data::createAndSeed(tw.world()), files::Status::Ok);
        rt.setHost(&frame);
    }
    ~Program()
    {
        // The windows are closed while host and presenter are still attached, so what they post or
        // report on closing has somewhere to go. One test relies on closeAll making the form
        // notify the frame.
        runtime::Runtime::get().closeAll();
        runtime::Runtime::get().setHost(nullptr);
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }

    // Record 1 of SetUp and SetRep, changed before the form opens.
    void setUp(const std::function<void(data::SetUp&)>& change)
    {
        // Works in a context of its own, closed before the form opens. An ASSERT that fails in
        // here ends just this helper, not the test that called it.
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.SetUp.open(), Level::Benign);
        c.SET.RECORDNO = 1;
        // The key field set above selects the record. Fetching before the change matters, since
        // update then writes the stored values back for the fields that the caller leaves alone.
        ASSERT_EQ(c.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign);
        change(c.SET);
        ASSERT_EQ(c.Access.SetUp.update(), Level::Benign);
        c.Access.SetUp.close();
    }
    void setRep(const std::function<void(data::SetRep&)>& change)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.SetRep.open(), Level::Benign);
        c.SER.RECORDNO = 1;
        ASSERT_EQ(c.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        change(c.SER);
        ASSERT_EQ(c.Access.SetRep.update(), Level::Benign);
        c.Access.SetRep.close();
    }
    data::SetUp storedSetUp()
    {
        // Reads through a new context, so the result is what was stored and not what an open form
        // holds in its buffer. This lets a test check that a refused OK saved nothing while the
        // form is still up.
        data::Context c(tw.world());
        c.Access.SetUp.open();
        c.SET.RECORDNO = 1;
        EXPECT_EQ(c.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign);
        c.Access.SetUp.close();
        // Handed back by value, so the record outlives the context it was read in. The check above
        // is an EXPECT because ASSERT needs a function that returns void.
        return c.SET;
    }
    data::SetRep storedSetRep()
    {
        data::Context c(tw.world());
        c.Access.SetRep.open();
        c.SER.RECORDNO = 1;
        EXPECT_EQ(c.Access.SetRep.tryFetch(data::SetRep::RecordNo_Key), Level::Benign);
        c.Access.SetRep.close();
        return c.SER;
    }
    tables::SetupForm* open()
    {
        // Null when nothing is started or when the window is not a SetupForm, so callers assert
        // the result before using it. The second-start test expects that null.
        auto* f = qobject_cast<tables::SetupForm*>(runtime::Runtime::get().start("Upd:SetUp"));
        settle();
        return f;
    }
};

QLineEdit* entry(QWidget* form, const char* name)
{
    // Searches the whole widget tree by object name and gives null if no line edit has it. Many
    // callers use the result at once, so renaming a field in the form breaks them here.
    return form->findChild<QLineEdit*>(name);
}

QString promptOf(QWidget* form, const char* field)
{
    auto* l = form->findChild<QLabel*>(QString::fromLatin1(field) + QStringLiteral("PROMPT"));
    return l ? l->text() : QStringLiteral("<none>");
}

void ok(tables::SetupForm* form)
{
    // The click may save and close the form or be refused. Tests that carry on after a save take a
    // new pointer from open().
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
}

} // namespace

// The printed tax caption follows a new tax system only while it still holds
// another system's default; the second set's caption is never touched.
TEST(SetupCaptions, aNewTaxSystemRewritesOnlyADefaultCaption)
{
    // before is the caption stored in STATETAXSTRING; the other strings are expected after the
    // save. Values such as "g" and "a1" are the ones planted below, so seeing them again proves
    // the caption was left alone. From "Tax:", "Canadian (GST/PST)" replaces five captions, while
    // "Canadian (HST)" changes just the first to "HST:".
    struct Case {
        const char* system;
        const char* before;
        const char *state, *gst, *gst1, *abn, *abn1;
    } cases[] = {
        {"Canadian (GST/PST)", "Tax:", "PST:", "GST:", "GST:", "PST:", "PST:"},
        {"Canadian (HST)", "Tax:", "HST:", "g", "g1", "a", "a1"},
        {"European (VAT)", "Tax:", "VAT:", "g", "g1", "a", "a1"},
        {"United States (TAX)", "GST:", "Tax:", "County:", "g1", "a", "a1"},
        {"International (GST)", "Tax:", "GST:", "g", "g1", "a", "a1"},
        {"Australia (GST)", "BTW:", "GST:", "g", "g1", "a", "a1"},
        // The system's own default and the operator's wording stay.
        {"Canadian (GST/PST)", "PST:", "PST:", "g", "g1", "a", "a1"},
        {"Canadian (GST/PST)", "Sales Tax:", "Sales Tax:", "g", "g1", "a", "a1"},
        {"Canadian (HST)", "Impuesto:", "Impuesto:", "g", "g1", "a", "a1"},
        {"European (VAT)", "MwSt:", "MwSt:", "g", "g1", "a", "a1"},
        {"United States (TAX)", "Sales Tax:", "Sales Tax:", "g", "g1", "a", "a1"},
        {"International (GST)", "G.S.T.:", "G.S.T.:", "g", "g1", "a", "a1"},
        {"Australia (GST)", "tax:", "tax:", "g", "g1", "a", "a1"},
    };
    // Each row gets a fresh Program, so captions rewritten by one system cannot serve as the
    // starting point of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " from " + c.before);
        Program p;
        p.setRep([&](data::SetRep& s) {
            s.STATETAXSTRING = c.before;
            s.STATETAXSTRING1 = "s1";
            s.GSTSTRING = "g";
            s.GSTSTRING1 = "g1";
            s.ABNSTRING = "a";
            s.ABNSTRING1 = "a1";
        });
        tables::SetupForm* form = p.open();
        ASSERT_TRUE(form);
        type(form, "DISPLAYTAXTYPE", c.system);
        ok(form);
        EXPECT_FALSE(p.frame.take().empty());
        const data::SetRep r = p.storedSetRep();
        EXPECT_EQ(r.STATETAXSTRING.str(), c.state);
        EXPECT_EQ(r.GSTSTRING.str(), c.gst);
        EXPECT_EQ(r.GSTSTRING1.str(), c.gst1);
        EXPECT_EQ(r.ABNSTRING.str(), c.abn);
        EXPECT_EQ(r.ABNSTRING1.str(), c.abn1);
        // Planted as "s1" in every row and expected back in every row, including the one that
        // rewrites GSTSTRING1 and ABNSTRING1.
        EXPECT_EQ(r.STATETAXSTRING1.str(), "s1");
        EXPECT_EQ(p.storedSetUp().DisplayTaxType.str(), c.system);
    }
}

// Each tax system lays out the tax tab its own way.
TEST(SetupForm, theTaxSystemLaysOutItsPrompts)
{
    // The booleans say whether a field should be shown. All rows run on one open form, so each
    // also checks that the previous layout is undone: the county rate appears for "United States
    // (TAX)" and must be gone again for "International (GST)".
    struct Case {
        const char* system;
        const char *stateRate, *number;
        bool second, county, gst, graduated;
        const char* statePrompt;
        bool addressCounty, taxShipping;
        const char* shippingPrompt;
    } cases[] = {
        {"Canadian (GST/PST)", "Global PST Rate:", "GST #:", true, false, true, false, "PROV:", false, true,
         "Global Shipping Charge:"},
        {"Canadian (HST)", "Global HST Rate:", "HST #:", false, false, false, false, "PROV:", false, true,
         "Global Shipping Charge:"},
        {"European (VAT)", "Global VAT Rate:", "VAT #:", false, false, false, false, "PROV:", true, true,
         "Global Delivery Charge:"},
        {"United States (TAX)", "Global State Tax:", "Tax #:", false, true, false, true, "ST:", true, true,
         "Global Shipping Charge:"},
        {"International (GST)", "Global GST Rate:", "GST #:", false, false, false, false, "ST:", true, true,
         "Global Shipping Charge:"},
        {"Australia (GST)", "Global GST Rate:", "ACN #:", true, false, false, false, "ST:", true, false,
         "Global Shipping Charge:"},
    };
    Program p;
    // Starts switched on so that the save after the loop has something to clear.
    p.setUp([](data::SetUp& s) { s.TAXSHIPPING = 1; });
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        type(form, "DISPLAYTAXTYPE", c.system);
        EXPECT_EQ(promptOf(form, "CUSTOMERTAXRATE"), c.stateRate);
        EXPECT_EQ(promptOf(form, "GSTNUMBER"), c.number);
        // isHidden() reports the field's own state. isVisible() would be false for any field on a
        // tab page that is not in front, whatever the tax system.
        EXPECT_EQ(!entry(form, "ABNUMBER")->isHidden(), c.second);
        EXPECT_EQ(!entry(form, "CUSTOMERCOUNTYTAXRATE")->isHidden(), c.county);
        EXPECT_EQ(!entry(form, "GST")->isHidden(), c.gst);
        EXPECT_EQ(!form->findChild<QCheckBox*>("GRADUATEDTAX")->isHidden(), c.graduated);
        EXPECT_EQ(promptOf(form, "STATE"), c.statePrompt);
        EXPECT_EQ(!entry(form, "COUNTY")->isHidden(), c.addressCounty);
        auto* taxShipping = form->findChild<QCheckBox*>("TAXSHIPPING");
        EXPECT_EQ(!taxShipping->isHidden(), c.taxShipping);
        EXPECT_EQ(promptOf(form, "SHIPPINGAMOUNT"), c.shippingPrompt);
        // The European system words the group title and the check box as delivery; the other rows
        // expect shipping.
        const bool delivery = std::string(c.system) == "European (VAT)";
        EXPECT_EQ(form->findChild<QGroupBox*>("SHIPPINGGROUP")->title(), delivery ? "Delivery" : "Shipping");
        EXPECT_EQ(taxShipping->text(), delivery ? "Tax Delivery Charges." : "Tax Shipping Charges.");
    }
    EXPECT_EQ(promptOf(form, "ABNUMBER"), "ABN #:");
    // The form still stands at the last row, "Australia (GST)", so this saves under that system
    // and the stored 1 must become 0. Another row put last would break this check and the ABN
    // prompt check above.
    ok(form);
    EXPECT_EQ(p.storedSetUp().TAXSHIPPING, 0) << "no tax on shipping under the Australian system";
}

// Graduated tax replaces the county and city rates; turned off, its base and
// overage go.
TEST(SetupForm, graduatedTaxClearsTheRatesItReplaces)
{
    Program p;
    // Both rates start above zero; otherwise the zeros expected after the save would prove
    // nothing.
    p.setUp([](data::SetUp& s) {
        s.CUSTOMERCOUNTYTAXRATE = 0.02;
        s.CUSTOMERCITYTAXRATE = 0.01;
    });
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    EXPECT_TRUE(entry(form, "GRADUATEDTAXBASE")->isHidden());
    // A click toggles the box. Here it turns graduated tax on; after the save the reopened form
    // starts with it on, so the same click there turns it off.
    click(form, "GRADUATEDTAX");
    EXPECT_TRUE(entry(form, "CUSTOMERCOUNTYTAXRATE")->isHidden());
    EXPECT_TRUE(entry(form, "CUSTOMERCITYTAXRATE")->isHidden());
    EXPECT_FALSE(entry(form, "GRADUATEDTAXBASE")->isHidden());
    type(form, "GRADUATEDTAXBASE", "0.04");
    type(form, "GRADUATEDTAXAMOUNT", "0.06");
    ok(form);
    data::SetUp s = p.storedSetUp();
    EXPECT_EQ(s.GraduatedTax, 1);
    EXPECT_EQ(s.CUSTOMERCOUNTYTAXRATE, 0);
    EXPECT_EQ(s.CUSTOMERCITYTAXRATE, 0);
    EXPECT_DOUBLE_EQ(s.GRADUATEDTAXBASE, 0.04);
    EXPECT_DOUBLE_EQ(s.GRADUATEDTAXAMOUNT, 0.06);

    form = p.open();
    ASSERT_TRUE(form);
    click(form, "GRADUATEDTAX");
    // The county entry comes back, but the old 0.02 does not: it was cleared in the record by the
    // first save.
    EXPECT_FALSE(entry(form, "CUSTOMERCOUNTYTAXRATE")->isHidden());
    ok(form);
    s = p.storedSetUp();
    EXPECT_EQ(s.GraduatedTax, 0);
    EXPECT_EQ(s.GRADUATEDTAXBASE, 0);
    EXPECT_EQ(s.GRADUATEDTAXAMOUNT, 0);
}

// "O - Other" keeps a stored symbol at opening, and blanks it once after another choice.
TEST(SetupForm, otherCurrencySymbolIsTheOperatorsOwn)
{
    Program p;
    // Choice and symbol are both stored before opening, the one situation in which "O - Other"
    // must not blank the symbol.
    p.setUp([](data::SetUp& s) {
        s.DISPLAYCURRENCYSYMBOLOTHER = "O - Other";
        s.CURRENCYSYMBOL = "kr";
    });
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    QLineEdit* symbol = entry(form, "CURRENCYSYMBOL");
    EXPECT_EQ(symbol->text(), "kr");
    EXPECT_TRUE(symbol->isEnabled());
    // An edit in an unrelated field makes the form process another event, which must not be taken
    // for a new choice of "O - Other".
    type(form, "LABORRATE", "5");
    EXPECT_EQ(symbol->text(), "kr") << "another event keeps the symbol";

    // A listed currency supplies its own symbol, the part before the dash, and locks the entry: "$
    // - Dollar" gives "$". "O - Other" gives an empty, open entry and not "O".
    type(form, "DISPLAYCURRENCYSYMBOLOTHER", "$ - Dollar");
    EXPECT_EQ(symbol->text(), "$");
    EXPECT_FALSE(symbol->isEnabled());
    type(form, "DISPLAYCURRENCYSYMBOLOTHER", QString::fromUtf8("\u20AC - Euro"));
    EXPECT_EQ(symbol->text(), QString::fromUtf8("\u20AC"));
    type(form, "DISPLAYCURRENCYSYMBOLOTHER", "O - Other");
    EXPECT_EQ(symbol->text(), "");
    EXPECT_TRUE(symbol->isEnabled());
    // Typing is itself an event with "O - Other" still chosen, so blanking on each event would
    // wipe "Fr" as soon as it was entered.
    type(form, "CURRENCYSYMBOL", "Fr");
    EXPECT_EQ(symbol->text(), "Fr") << "blanked only the first time";
    ok(form);
    EXPECT_EQ(p.storedSetUp().CURRENCYSYMBOL.str(), "Fr");
}

// Off, the cash drawer takes its codes and port with it; on, it needs them.
TEST(SetupForm, cashDrawerOffErasesItsCodesAndOnNeedsThem)
{
    Program p;
    p.setUp([](data::SetUp& s) {
        s.USECASHDRAWER = 1;
        s.ESCCASH1 = "27";
        s.ESCCASH2 = "112";
        s.ESCCASH3 = "0";
        s.CASHPORT = "COM2";
    });
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    EXPECT_TRUE(entry(form, "ESCCASH1")->isEnabled());
    click(form, "USECASHDRAWER");
    for (const char* e : {"ESCCASH1", "ESCCASH2", "ESCCASH3"}) {
        EXPECT_EQ(entry(form, e)->text(), "") << e;
        EXPECT_FALSE(entry(form, e)->isEnabled()) << e;
    }
    // An index of -1 is a combo box with nothing selected, so the port is cleared and not moved to
    // the first entry.
    EXPECT_EQ(form->findChild<QComboBox*>("CASHPORT")->currentIndex(), -1);
    ok(form);
    data::SetUp s = p.storedSetUp();
    EXPECT_EQ(s.USECASHDRAWER, 0);
    // The joined text is empty only if all four fields are.
    EXPECT_EQ(s.ESCCASH1.str() + s.ESCCASH2.str() + s.ESCCASH3.str() + s.CASHPORT.str(), "");

    // Turned on again without codes: OK is refused and nothing is saved.
    form = p.open();
    ASSERT_TRUE(form);
    click(form, "USECASHDRAWER");
    // Drops earlier messages, so that the count of one below belongs to this OK alone.
    p.person.shown.clear();
    ok(form);
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].text, "You need to enter the Escape Codes or Printer Port for the Cash Drawer.");
    EXPECT_EQ(p.person.shown[0].caption, "Excuse me...");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(p.storedSetUp().USECASHDRAWER, 0);
    // One code and a port are enough: ESCCASH2 and ESCCASH3 stay empty and the save goes through.
    type(form, "ESCCASH1", "27");
    type(form, "CASHPORT", "LPT1");
    ok(form);
    s = p.storedSetUp();
    EXPECT_EQ(s.USECASHDRAWER, 1);
    EXPECT_EQ(s.ESCCASH1.str(), "27");
    EXPECT_EQ(s.CASHPORT.str(), "LPT1");
}

// One setup form in the process: a second start brings the open one forward.
TEST(SetupForm, aSecondStartOpensNoSecondForm)
{
    Program p;
    tables::SetupForm* first = p.open();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Setup Corvanta...");
    // No new window comes back from the second start, and the context count below stays at 1, so
    // the first form is still the one that is running.
    EXPECT_EQ(p.open(), nullptr);
    EXPECT_EQ(runtime::Runtime::get().openContexts(), 1);
    QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(runtime::Runtime::get().openContexts(), 0);
    EXPECT_TRUE(p.open()) << "once closed it opens again";

    // A delete request is refused with a message and no window.
    runtime::Runtime::get().closeAll();
    settle();
    p.person.shown.clear();
    // Calls the procedure directly with a caller's context, because the request is read from there
    // and the answer comes back in its GlobalResponse.
    data::Context caller(p.tw.world());
    caller.GlobalRequest = platform::DeleteRecord;
    EXPECT_EQ(Upd::SetUp(caller, {}), nullptr);
    ASSERT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(p.person.shown[0].caption, "Invalid Request");
    EXPECT_EQ(caller.GlobalResponse, platform::RequestCancelled);
}

// The frame hears of a save (title, tooltips) and of every close (tax captions).
TEST(SetupForm, tellsTheFrameOnSaveAndOnClose)
{
    // told lists the codes in the order expected. 1044 and 1045 end both lists, as they belong to
    // the close; 1028, 1030 and 1029 come before them only on a save.
    struct Case {
        bool save;
        std::vector<int> told;
    } cases[] = {
        {true, {1028, 1030, 1029, 1044, 1045}},
        {false, {1044, 1045}},
    };
    for (const Case& c : cases) {
        Program p;
        tables::SetupForm* form = p.open();
        ASSERT_TRUE(form);
        EXPECT_TRUE(p.frame.take().empty()) << "nothing told as it opens";
        type(form, "COMPANYNAME", "Harbour Supplies");
        QTest::mouseClick(c.save ? form->okButton() : form->cancelButton(), Qt::LeftButton);
        // take() settles by itself, so the click needs no settle() of its own before the codes and
        // the stored record are checked.
        EXPECT_EQ(p.frame.take(), c.told) << c.save;
        EXPECT_EQ(p.storedSetUp().COMPANYNAME.str(), c.save ? "Harbour Supplies" : "");
    }
    // Ended by the runtime without a close, it still tells the frame.
    Program p;
    ASSERT_TRUE(p.open());
    runtime::Runtime::get().closeAll();
    EXPECT_EQ(p.frame.take(), (std::vector<int>{1044, 1045}));
}

// The form shows its amounts in the currency chosen in it; the other windows'
// pictures change only when it is saved.
TEST(SetupForm, picturesFollowTheChoiceHereAndTheProcessOnSave)
{
    Program p;
    p.setUp([](data::SetUp& s) { s.LABORRATE = 1234.5; });
    data::Globals& g = data::GLO();
    // This picture is process-wide and could carry over from an earlier test, so it is set to a
    // known value first.
    g.CurrencyName = "@n-15.2";
    // Cancel runs before save because both passes expect to open with "x,xxx.xx". The other way
    // round, the second pass would open on the format saved by the first.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        tables::SetupForm* form = p.open();
        ASSERT_TRUE(form);
        EXPECT_EQ(entry(form, "LABORRATE")->text(), "1,234.50");
        // The amount is redrawn at once, "1,234.50" becoming "1.234,50", while the value stays
        // 1234.5. The last check shows that the text was not read back under the wrong separators.
        type(form, "DISPLAYCURRENCYTYPE", "x.xxx,xx");
        EXPECT_EQ(entry(form, "LABORRATE")->text(), "1.234,50");
        EXPECT_EQ(g.CurrencyName.str(), "@n-15.2") << "nothing process-wide before the save";
        QTest::mouseClick(save ? form->okButton() : form->cancelButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(g.CurrencyName.str(), save ? "@n-15`2" : "@n-15.2");
        EXPECT_EQ(p.storedSetUp().DISPLAYCURRENCYTYPE.str(), save ? "x.xxx,xx" : "x,xxx.xx");
    }
    EXPECT_DOUBLE_EQ(p.storedSetUp().LABORRATE, 1234.5) << "an untouched amount is saved as it was";
}

// The tracking request needs the password, so it is kept, but never shown.
TEST(SetupForm, trackingGroupFollowsTheMethodAndHidesThePassword)
{
    Program p;
    p.setUp([](data::SetUp& s) {
        s.ShippingMethod = "UPS GRD";
        s.UPSPASSWORD = "s3cret";
    });
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    auto* group = form->findChild<QGroupBox*>("TRACKINGGROUP");
    // The group is off under "UPS GRD" and comes on with a USPS method, which is the same split
    // that trackingService makes in the rules test.
    EXPECT_FALSE(group->isEnabled());
    EXPECT_EQ(entry(form, "UPSPASSWORD")->echoMode(), QLineEdit::Password);
    type(form, "SHIPPINGMETHOD", "USPS Priority");
    // The name is new: the shipping-method form offers to add it; the operator cancels.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Upd:ShippingMethod" && w->isVisible())
            if (auto* cancel = w->findChild<QPushButton*>("Cancel"))
                QTest::mouseClick(cancel, Qt::LeftButton);
    // Lets the cancelled window finish closing before the group and the save are checked; the new
    // method name must survive that cancel.
    settle();
    EXPECT_TRUE(group->isEnabled());
    ok(form);
    const data::SetUp s = p.storedSetUp();
    EXPECT_EQ(s.ShippingMethod.str(), "USPS Priority");
    EXPECT_EQ(s.UPSPASSWORD.str(), "s3cret");
}

// What an option takes with it, on the record as the form leaves it after an event.
TEST(SetupRules, optionsClearWhatTheyReplace)
{
    // given changes a cleared record, followOptions runs on it once, and then says whether the
    // result is right. Rows where the values must stay guard against a rule that clears too much.
    struct Case {
        const char* name;
        std::function<void(data::SetUp&)> given;
        std::function<bool(const data::SetUp&)> then;
    } cases[] = {
        {"new items to stock cannot prohibit selling",
         [](data::SetUp& s) {
             s.ADDNEWITEMSTOSTOCK = 1;
             s.PROHIBITESELLING = 1;
         },
         [](const data::SetUp& s) { return s.PROHIBITESELLING == 0; }},
        {"attached documents leave the message and address out",
         [](data::SetUp& s) {
             s.MakePDF = 1;
             s.EMAILMESSAGELOCATION = 1;
             s.EMAILDISPLAYBUSINESSADDRESS = 1;
         },
         [](const data::SetUp& s) { return s.EMAILMESSAGELOCATION == 0 && s.EMAILDISPLAYBUSINESSADDRESS == 0; }},
        {"without attachments both stay",
         [](data::SetUp& s) {
             s.EMAILMESSAGELOCATION = 1;
             s.EMAILDISPLAYBUSINESSADDRESS = 1;
         },
         [](const data::SetUp& s) { return s.EMAILMESSAGELOCATION == 1 && s.EMAILDISPLAYBUSINESSADDRESS == 1; }},
        {"graduated tax only under the United States system",
         [](data::SetUp& s) {
             // Graduated tax is set but the system is European, so the county rate of 0.02 must
             // stay. Under the United States system the same option would clear it.
             s.DisplayTaxType = "European (VAT)";
             s.GraduatedTax = 1;
             s.CUSTOMERCOUNTYTAXRATE = 0.02;
         },
         [](const data::SetUp& s) { return s.CUSTOMERCOUNTYTAXRATE == 0.02; }},
        {"Australia taxes no shipping",
         [](data::SetUp& s) {
             s.DisplayTaxType = "Australia (GST)";
             s.TAXSHIPPING = 1;
         },
         [](const data::SetUp& s) { return s.TAXSHIPPING == 0; }},
        {"a drawer in use keeps its codes",
         [](data::SetUp& s) {
             s.USECASHDRAWER = 1;
             s.ESCCASH1 = "27";
             s.CASHPORT = "LPT1";
         },
         [](const data::SetUp& s) { return s.ESCCASH1 == "27" && s.CASHPORT == "LPT1"; }},
    };
    for (const Case& c : cases) {
        data::SetUp s;
        data::SetUp::table().clear(s);
        // Set before given runs, so a row can choose another tax system by overwriting it.
        s.DisplayTaxType = "United States (TAX)";
        c.given(s);
        tables::setup::FormState state;
        tables::setup::followOptions(s, state);
        EXPECT_TRUE(c.then(s)) << c.name;
    }
    data::SetUp s;
    data::SetUp::table().clear(s);
    // A cleared record has no method and so no tracking service. Two different texts that begin
    // with "USPS" count across these tests, while "UPS GRD" does not.
    EXPECT_FALSE(tables::setup::trackingService(s));
    s.ShippingMethod = "USPS First Class";
    EXPECT_TRUE(tables::setup::trackingService(s));
    s.ShippingMethod = "UPS GRD";
    EXPECT_FALSE(tables::setup::trackingService(s));
}

// The colour dialogs: a cancelled one stores the default colour.
TEST(SetupForm, colourButtonsStoreTheChoiceOrTheDefault)
{
    // In each row one of wallpaper and colour is left at 0, and the other picks the field to
    // check. Both default constants must therefore be non-zero, or their rows would check the
    // wrong field.
    struct Case {
        const char* button;
        bool choose;
        long wallpaper, colour;
    } cases[] = {
        {"LISTCOLOUR", false, tables::setup::DefaultListColour, 0},
        {"LISTCOLOUR", true, 0x00FF00, 0},
        {"FORMCOLOUR", false, 0, tables::setup::DefaultFormColour},
        {"FORMCOLOUR", true, 0, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.choose ? " chosen" : " cancelled"));
        Program p;
        tables::SetupForm* form = p.open();
        ASSERT_TRUE(form);
        // The click returns with the dialog still open. A dialog that ran its own event loop would
        // hold the test here, before it could choose or cancel.
        QTest::mouseClick(form->findChild<QPushButton*>(c.button), Qt::LeftButton);
        // A window of its own that leaves the rest of the program live; the form waits, disabled.
        QColorDialog* d = nullptr;
        // The dialog is a top-level window, so it is looked for among those and not under the
        // form. Hidden ones are skipped.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* cd = qobject_cast<QColorDialog*>(w); cd && cd->isVisible())
                d = cd;
        ASSERT_TRUE(d);
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_FALSE(form->isEnabled());
        if (c.choose) {
            d->setCurrentColor(window::colourFromNumber(c.wallpaper ? c.wallpaper : c.colour));
            d->accept();
        } else {
            d->reject();
        }
        // The form is enabled again in response to the dialog ending, so that has to be delivered
        // before the next check.
        testing_support::settle();
        EXPECT_TRUE(form->isEnabled());
        if (c.colour) {
            EXPECT_EQ(form->palette().color(QPalette::Window), window::colourFromNumber(c.colour))
                << "the form takes its colour at once";
        }
        ok(form);
        const data::SetUp s = p.storedSetUp();
        if (c.wallpaper) {
            // WALLPAPER holds the number as decimal text, so 0x00FF00 is stored as "65280"; COLOR
            // holds it as a number.
            EXPECT_EQ(s.WALLPAPER.str(), std::to_string(c.wallpaper));
        } else {
            EXPECT_EQ(s.COLOR, c.colour);
        }
    }
}

// The setup form is taller than a 1280x800 frame: its pages scroll and its
// buttons stay in view, so it can be saved.
TEST(SetupForm, inASmallFrameTheButtonsStayInView)
{
    Program p;
    // A host that puts each window into an MDI area, as a real frame would. It derives from Frame,
    // so posted events are still taken in.
    struct Mdi : Frame {
        QMdiArea area;
        QWidget* show(QWidget* w) override
        {
            QMdiSubWindow* sub = area.addSubWindow(w);
            sub->show();
            return sub;
        }
    } frame;
    frame.area.resize(1280, 800);
    frame.area.show();
    // Replaces the host that Program set, and must do so before open(), since the host decides
    // where the form is shown.
    runtime::Runtime::get().setHost(&frame);
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    // Guards the test's own premise: if the page fitted into 800 pixels, buttons in view would say
    // nothing about scrolling.
    EXPECT_GT(form->tabs()->widget(0)->sizeHint().height(), 800) << "the company page alone needs more room";
    QWidget* view = frame.area.viewport();
    for (QPushButton* b : {form->okButton(), form->cancelButton()}) {
        ASSERT_TRUE(b->isVisible());
        // Moves the button's rectangle into viewport coordinates. contains() wants all of it
        // inside, so a button cut off at the edge fails.
        const QRect at(b->mapTo(view, QPoint(0, 0)), b->size());
        EXPECT_TRUE(view->rect().contains(at)) << b->objectName().toStdString();
    }
    // Saves a picture only when the variable names a folder; the checks do not depend on it.
    if (const QByteArray shot = qgetenv("CORVANTA_SHOTS"); !shot.isEmpty())
        frame.area.grab().save(QString::fromLocal8Bit(shot) + "/setup-1280x800.png");
    type(form, "COMPANYNAME", "Harbour Supplies");
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(p.storedSetUp().COMPANYNAME.str(), "Harbour Supplies");
    // The local frame is destroyed before p, so the windows in its area are closed and the runtime
    // gets p.frame back while both still exist.
    runtime::Runtime::get().closeAll();
    runtime::Runtime::get().setHost(&p.frame);
}

namespace {
mail::AccountWindow* accountWindow()
{
    // Counts visible windows only. Null therefore also means closed, even if the object has not
    // been deleted yet, and the test uses that after storing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<mail::AccountWindow*>(w); a && a->isVisible())
            return a;
    return nullptr;
}
} // namespace

// The mail server is set from the Email tab and kept in this station's settings.
TEST(SetupForm, theEmailTabOpensTheMailServer)
{
    Program p;
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    QTabWidget* pages = form->pages();
    // Clicks the fourth tab as an operator would, because the button is visible only when its page
    // is in front. The text check below catches a change in the order of the tabs.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(3).center());
    ASSERT_EQ(pages->tabText(pages->currentIndex()), "&Email");
    auto* button = form->findChild<QPushButton*>("MAILSERVER");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    mail::AccountWindow* w = accountWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(help::pageFor(w), "idh_winmailserver.htm");
    EXPECT_TRUE(help::pageExists("idh_winmailserver.htm"));
    ASSERT_TRUE(w->findChild<QPushButton*>("Help"));
    // keyClicks adds to what the entry holds, so the exact values checked later also show that
    // both entries started empty.
    QTest::keyClicks(w->findChild<QLineEdit*>("MailHost"), "smtp.firm.example");
    QTest::keyClicks(w->findChild<QLineEdit*>("MailUser"), "office");
    QTest::mouseClick(w->findChild<QPushButton*>("MailOk"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(accountWindow()) << "gone once stored";

    // Reads through a new settings manager on the same world, so the values come from storage and
    // not from the window.
    const mail::Account a = mail::loadAccount(settings::SettingsManager(p.tw.world()));
    EXPECT_EQ(a.host, "smtp.firm.example");
    EXPECT_EQ(a.user, "office");
    ok(form);
    EXPECT_EQ(p.storedSetUp().RECORDNO, 1) << "the setup saves as before";
}

// A rate is kept as a fraction: the entry says so once and keeps the focus
// until it holds one.
TEST(SetupForm, aRateTakesAFractionAndSaysSo)
{
    Program p;
    // Fixes the decimal point, since the text expected at the end is ".06250".
    p.setUp([](data::SetUp& s) { s.DISPLAYCURRENCYTYPE = "x,xxx.xx"; });
    tables::SetupForm* form = p.open();
    ASSERT_TRUE(form);
    // Keyboard focus is reported only for an active window, so without this wait focusWidget()
    // below could be null whatever the form did.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->window()));
    QTabWidget* pages = form->pages();
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
    QLineEdit* rate = entry(form, "CUSTOMERTAXRATE");
    ASSERT_TRUE(rate && rate->isVisible());
    QTest::mouseClick(rate, Qt::LeftButton);
    // Selects the existing text so that the typing replaces it. The Tab that follows tries to
    // leave the entry, which is when the value is checked.
    QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rate, "6.25");
    QTest::keyClick(rate, Qt::Key_Tab);
    settle();
    ASSERT_EQ(p.person.shown.size(), 1u) << p.person.texts().join(" / ").toStdString();
    EXPECT_TRUE(p.person.shown[0].text.endsWith("is a fraction: for 6.25% enter 0.0625."))
        << p.person.shown[0].text.toStdString();
    // The refused value holds the focus in the entry although Tab was pressed, so the operator can
    // correct it on the spot.
    EXPECT_EQ(QApplication::focusWidget(), rate);
    EXPECT_NE(rate->text(), "######");

    QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rate, "0.0625");
    QTest::keyClick(rate, Qt::Key_Tab);
    settle();
    // Still one message: 0.0625 is accepted without another. It is then shown with five decimals
    // and no leading zero, and stored as 0.0625.
    EXPECT_EQ(p.person.shown.size(), 1u);
    EXPECT_EQ(rate->text(), ".06250");
    ok(form);
    EXPECT_DOUBLE_EQ(p.storedSetUp().CUSTOMERTAXRATE, 0.0625);
}

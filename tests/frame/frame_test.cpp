#include "data/Context.h"
#include "data/Library.h"
#include "frame/About.h"
#include "frame/FrameRules.h"
#include "frame/MainFrame.h"
#include "frame/MenuTable.h"
#include "platform/access/Access.h"
#include "platform/access/Session.h"
#include "platform/help/HelpWindow.h"
#include "platform/picture/Date.h"
#include "platform/report/Previewer.h"
#include "platform/runtime/MdiHost.h"
#include "platform/runtime/Runtime.h"
#include "platform/settings/Settings.h"
#include "platform/shell/Shell.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/Procedures.h"
#include "data/rules/Recurring.h"
#include "tables/Procedures.h"
#include "shared/lists/ListFrame.h"
#include "tables/customers/CustomerForm.h"
#include "tables/setup/SetupForm.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include "shared/archive/Archive.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <deque>
#include <map>

using files::Level;
using frame::Action;
using frame::Doc;
using frame::MenuItem;

namespace {

using Person = testing_support::Operator;

using testing_support::settle;
using testing_support::type;

// What a window that is built elsewhere saw of the hand-over globals when it started.
struct Start {
    // The values are copied while the window is being built. The globals behind them are reused by
    // later launches, so a test that read data::GLO() after settle() could see a newer value than
    // the window did.
    QString name;
    int startUp;
    int invoiceNo;
    int newInvoice;
    QString selectString;
    platform::Parameters params{};
};

// A data folder fresh from the first run, with its procedures registered and
// a boss and a clerk who sign on with passwords.
struct Station {
    // Declared first so that it is destroyed last: admin, further down, is made from tw.world()
    // and has to go before it.
    testing_support::TestWorld tw;
    Person person;
    // The session's clock. It starts at the epoch and moves only when the session asks to wait, so
    // comparing it with a default time_point tells whether a delay took place.
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<platform::ThreadContext> admin;
    std::vector<Start> starts;
    // A prompt takes one name and password pair from the front, and an empty queue stands for
    // Cancel. Two pairs script a refused try followed by a second one.
    std::deque<std::pair<QString, QString>> typed; // what the operator types at each login prompt
    // Counts the prompts shown, including one that ends in Cancel because nothing was left to
    // type.
    int prompts = 0;
    std::unique_ptr<frame::MainFrame> frame;
    std::unique_ptr<runtime::MdiHost> host;

    Station()
    {
        // The runtime, the session and the data library are single instances shared by the whole
        // test program, so they are set up anew for this test. The person becomes the presenter
        // before the other steps, so that messages raised by those steps reach the scripted
        // operator.
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        ROUTINES::INIT(&rt.errors(), nullptr);
        accesskit::Session& s = accesskit::Session::instance();
        s.reset();
        // Password hashing is slow by design. The lowest cost keeps tests with several sign-ons
        // short.
        s.setHashCost(accesskit::HashCost::Minimum);
        // The first function tells the time and the second takes the place of sleeping. A wait
        // only adds its length to now, so the delay after a refused password costs no real time
        // but can still be observed.
        s.setTiming({[this] { return now; }, [this](std::chrono::milliseconds d) { now += d; }});
        data::Library::get().start();
        reports::registerProcedures(rt);
        routines::registerProcedures(rt);
        tables::registerProcedures(rt);
        frame::registerProcedures(rt);
        // A context that belongs to the test: conn() and data() reach the files through it,
        // without a window of the frame.
        admin = platform::ThreadContext::make(tw.world());
    }
    ~Station()
    {
        // The order matters. The frame and its windows go while the host is still installed, then
        // the runtime lets go of the host before the member itself is destroyed. The presenter is
        // cleared because person is about to be destroyed as well.
        frame.reset();
        runtime::Runtime::get().setHost(nullptr);
        runtime::Runtime::get().errors().setPresenter(nullptr);
        accesskit::Session::instance().reset();
    }

    files::Connection& conn() { return admin->connection(); }
    data::Context& data() { return data::dataContext(*admin); }

    // BOSS (supervisor) and CLERK; the clerk's rights on the frame as given.
    void addOperators(std::uint32_t clerkRights = accesskit::AllRights)
    {
        using namespace accesskit;
        // While no operator is on file, a blank name and password give the handle that may add the
        // first one. That handle is dropped once BOSS exists, and BOSS signs on to add the clerk.
        const Handle first = ds_LoginText(conn(), "", "");
        NewUser boss;
        boss.login = "BOSS";
        boss.firstName = "Bea";
        boss.lastName = "Boss";
        boss.level = Supervisor;
        boss.password = "boss-pw";
        // A failed ASSERT in a helper like this returns from the helper only. The test that called
        // it goes on, with the failure recorded, and then usually fails again at its next step.
        ASSERT_EQ(ds_InsertUserEx(conn(), first, boss), InsertResult::Done);
        ds_Logout(first);
        const Handle h = ds_LoginText(conn(), "BOSS", "boss-pw");
        ASSERT_NE(h, 0);
        NewUser clerk;
        clerk.login = "CLERK";
        clerk.firstName = "Cal";
        clerk.lastName = "Clerk";
        clerk.password = "clerk-pw";
        ASSERT_EQ(ds_InsertUserEx(conn(), h, clerk), InsertResult::Done);
        // Rights are set by operator number, not by login, so the clerk is looked up in the list
        // of users first. "Amain" is the key of the frame's own rights, the one the rights editor
        // test expects to be handed. BOSS gets no entry here: it was added at the Supervisor
        // level.
        for (const UserEntry& e : ds_UsersEx(conn(), h)) {
            if (e.login == "CLERK") {
                ASSERT_EQ(ds_SetAccessEx(conn(), h, "Amain", e.number, clerkRights), ChangeResult::Done);
            }
        }
        ds_Logout(h);
    }

    // A window built elsewhere: registered under its name, it remembers its
    // start and answers its caller with the response given.
    void standIn(const QString& name, int response = platform::RequestCompleted)
    {
        runtime::Runtime::get().registerProcedure(
            name, [this, name, response](platform::ThreadContext& ctx, const platform::Parameters& p) {
                // The response is set when the window is built, not when it closes, so the answer
                // is already fixed while the window is still open. Its caller acts on it after
                // finish() has closed the window.
                ctx.GlobalResponse = response;
                const data::Globals& g = data::GLO();
                // This entry is made at the moment of the start, in the order of the starts, and
                // it is what startedNames() and started() report. A window that is disabled or not
                // reached leaves no entry.
                starts.push_back({name, g.StartUp, g.InvoiceNo, g.NewInvoice, g.SelectString.qstr(), p});
                auto* w = new QWidget;
                // The object name is the only mark by which finish() and the tests find the window
                // again inside the MDI area.
                w->setObjectName(name);
                return w;
            });
    }
    // Closes the stand-in window of that name, as its operator would.
    void finish(const QString& name)
    {
        // subWindowList() returns a list of its own, so closing windows while walking it does not
        // disturb the loop. With two windows of one name both are closed, and with none the call
        // only settles.
        for (QMdiSubWindow* s : frame->mdiArea()->subWindowList())
            if (s->widget() && s->widget()->objectName() == name)
                s->widget()->close();
        settle();
    }
    QStringList startedNames() const
    {
        // Keeps the order of the starts and any duplicates, so a comparison with an expected list
        // also catches a step that ran twice or too early.
        QStringList n;
        for (const Start& s : starts)
            n << s.name;
        return n;
    }
    bool started(const QString& name) const
    {
        for (const Start& s : starts)
            if (s.name == name)
                return true;
        return false;
    }

    void setUp(const std::function<void(data::SetUp&)>& change)
    {
        // Changes record 1 of the setup file on disk and closes the file again. A frame that is
        // already open is not told: a test that expects it to notice posts the matching event
        // afterwards, such as 1028 or 1044.
        data::Context& c = data();
        ASSERT_EQ(c.Access.SetUp.open(), Level::Benign);
        c.SET.RECORDNO = 1;
        ASSERT_EQ(c.Access.SetUp.fetch(data::SetUp::RecordNo_Key), Level::Benign);
        change(c.SET);
        ASSERT_EQ(c.Access.SetUp.update(), Level::Benign);
        c.Access.SetUp.close();
    }

    frame::SignOnWindows scripted()
    {
        frame::SignOnWindows w;
        // The login window's part: it leaves name and password in the globals and returns true, or
        // returns false for Cancel. The password check itself is not done here, so a wrong
        // password comes back as another call. The other members of SignOnWindows keep their
        // defaults, and two tests fill in one of them on the returned copy.
        w.login = [this](data::Context&, QWidget*) {
            ++prompts;
            if (typed.empty())
                return false;
            data::GLO().Login = typed.front().first;
            data::GLO().Password = typed.front().second;
            typed.pop_front();
            return true;
        };
        return w;
    }

    bool open(frame::SignOnWindows w)
    {
        // The host is built from the frame's MDI area, so the frame comes first. The host must be
        // installed before frame->open(), because windows started from then on are placed through
        // it.
        frame = std::make_unique<frame::MainFrame>(std::move(w));
        host = std::make_unique<runtime::MdiHost>(frame->mdiArea(), frame.get());
        runtime::Runtime::get().setHost(host.get());
        // The result is kept before settle() runs the pending events, so it reports the opening
        // itself and not what happened afterwards.
        const bool ok = frame->open();
        settle();
        return ok;
    }
    bool open() { return open(scripted()); }

    // Signs the boss on with a frame that opened.
    void openAsBoss()
    {
        // The operators are added here, so this can be called once per data folder. A test that
        // opens the frame a second time refills typed and calls open() instead.
        addOperators();
        typed = {{"BOSS", "boss-pw"}};
        ASSERT_TRUE(open());
    }

    bool enabled(const QString& id) const
    {
        // An unknown id is reported as a failure and counts as disabled, so a mistyped id cannot
        // pass a check that expects false without being noticed.
        QAction* a = frame->action(id);
        EXPECT_NE(a, nullptr) << id.toStdString();
        return a && a->isEnabled();
    }
    void post(int code, const QVariant& payload = {})
    {
        // The payload is true or false for events that say a list opened or closed, and empty for
        // the others. settle() lets the frame handle the event before the caller looks at it.
        runtime::Runtime::get().postToFrame(code, payload);
        settle();
    }
};

const MenuItem& item(const char* id)
{
    // A missing item is reported as a failure, then an empty one is returned, so a loop over many
    // cases can go on and report the others instead of stopping at a null pointer.
    const MenuItem* m = frame::findItem(QString::fromLatin1(id));
    EXPECT_NE(m, nullptr) << id;
    static const MenuItem none{"", ""};
    return m ? *m : none;
}

// --- The menu table -----------------------------------------------------------------------

TEST(MenuTable, EveryItemHasAPlaceAndATarget)
{
    QSet<QString> ids;
    QSet<QString> submenus;
    for (const MenuItem& m : frame::menuItems()) {
        const QString id = frame::itemId(m);
        EXPECT_FALSE(ids.contains(id)) << "two items are " << id.toStdString();
        ids.insert(id);
        // submenus is filled as the table is walked, so this also checks the order: a submenu has
        // to be listed before its first child. An empty parent means the item sits on the menu
        // bar.
        const QString parent = QString::fromLatin1(m.parent);
        EXPECT_TRUE(parent.isEmpty() || submenus.contains(parent)) << id.toStdString() << " under an unknown menu";
        if (m.action == Action::Submenu)
            submenus.insert(id);
        // The comparison below works both ways. An action in this group must name at least one
        // procedure, and an item with some other action, a submenu for example, must name none.
        const bool needsTarget = m.action == Action::Start || m.action == Action::Run ||
                                 m.action == Action::BlankDocument || m.action == Action::SingleDocPrint ||
                                 m.action == Action::SingleDocEmail || m.action == Action::RemoveOldRecords ||
                                 m.action == Action::RemoveInventory || m.action == Action::About;
        EXPECT_EQ(needsTarget, !frame::itemProcedures(m).isEmpty()) << id.toStdString();
    }
    const QStringList top = {"File", "Tables", "Query", "Reports", "Help"};
    for (const QString& t : top)
        EXPECT_TRUE(submenus.contains(t)) << t.toStdString();
}

TEST(MenuTable, HotKeysAreTheLayoutsOnes)
{
    // The whole maps are compared, so a key added to the table without an entry here fails just
    // like a missing one. Ctrl+F8, which opens the rights editor, is not among them: the frame
    // answers it without a menu item.
    const std::map<QString, QString> expected = {
        {"F1", "Help_Contents"},         {"F2", "File_SetupCorvanta"},
        {"F3", "File_SetupReports"},     {"F4", "File_BusinessExpenses"},
        {"F5", "File_CheckBook"},        {"F6", "Tables_CreditMemosTable"},
        {"F7", "Tables_CustomerTable"},  {"F8", "Tables_InvoicesTable"},
        {"F9", "Tables_InventoryTable"}, {"F10", "Tables_PurchaseOrdersTable"},
        {"F11", "Tables_VendorTable"},   {"Alt+F6", "Tables_NewCreditMemo"},
        {"Alt+F8", "Tables_NewInvoice"}, {"Alt+F10", "Tables_NewPurchaseOrder"},
        {"Alt+U", "File_Calculator"},
    };
    std::map<QString, QString> found;
    for (const MenuItem& m : frame::menuItems())
        if (m.key) {
            // Checked before the assignment, since a second item with the same key would simply
            // overwrite the first in the map and the clash would be lost.
            EXPECT_EQ(found.count(m.key), 0u) << m.key << " twice";
            found[QString::fromLatin1(m.key)] = frame::itemId(m);
        }
    EXPECT_EQ(found, expected);
}

TEST(MenuTable, ItemsStartTheirTargetsWithTheirCodes)
{
    // A startUp or sendEmail of -1 is what items without such a code hold. Zero is a code of its
    // own: the two restore items open the same window, one with 0 and the other with 1.
    struct Case {
        const char* id;
        const char* procedure;
        int startUp;
        int sendEmail;
        std::uint32_t rights;
    };
    using frame::bit;
    namespace r = frame::right;
    // Many items share one list, and only the code tells the list what to print: the customer
    // selection list is started with 47, 29 and 26 by three items here. The procedure names are
    // keys, so they have to match the registered ones letter for letter, whatever their spelling.
    const Case cases[] = {
        {"File_CheckBook", "Brw:CheckBook", -1, -1, bit(r::Bus) | bit(r::Check)},
        {"FileMaintenance_BrowseShippingMethods", "Brw:ShippingMethod", -1, -1, 0},
        {"FileMaintenance_RestoreDataFiles", "Win:ArchiveRestoreDataFile", 0, -1, 0},
        {"EndOfYear_RestorePreviousYears", "Win:ArchiveRestoreDataFile", 1, -1, 0},
        {"FileMaintenance_RemoveInventoryItems", "Brw:GetInventoryPrintLableAllOnHand", 40, -1, 0},
        {"Tables_CustomerTable", "Brw:Customer", -1, -1, bit(r::Customer)},
        {"Query_CustomerInvoiceListing", "Brw:GetCustomerPrintBillingLabelInventoryEnvelope", 47, -1, 0},
        {"Query_CustomerDate", "Brw:GetCustomerPrintBillingLabelInventoryEnvelope", 29, -1, 0},
        {"PrintCreditMemos_EmailMultipleCreditMemos", "Brw:GetCreditMemoPrintMulitple", 50, 1, 0},
        {"PrintInvoices_PicklistMultiple", "Brw:GetInvoicePickListPrintMulitple", 8, -1, 0},
        {"PriceSheets_EmailPriceSheets", "Brw:GetCustomerPrintBillingLabelInventoryEnvelope", 26, 1, 0},
        {"SoldConsolidation_ByVendor", "Brw:GetVendorPrintLabelInventory", 10, -1, 0},
        {"SoldConsolidation_CoOpReOrderForm", "Brw:GetVendorPrintLabelInventory", 43, -1, 0},
        {"BestSellers_ByQuantity", "Win:BestSeller", 54, -1, 0},
        {"TaxDaily_ByCountry", "Prn:TaxDailyCountry", -1, -1, 0},
        {"TaxMonthly_ByCompany", "Prn:TaxMonthlyCompany", -1, -1, 0},
        {"Commissions_InvoicesPaidListing", "Brw:GetSalesPersonPrintSale", 55, -1, 0},
        {"PrintVendor_AddressLabels", "Brw:GetVendorPrintLabelInventory", 11, -1, 0},
        {"Help_AboutCorvanta", "Win:About", -1, -1, 0},
    };
    for (const Case& c : cases) {
        const MenuItem& m = item(c.id);
        // value(0) gives an empty string when an item names no procedure, so such an item fails
        // the comparison with its id shown instead of reading past the end of the list.
        EXPECT_EQ(frame::itemProcedures(m).value(0), QString::fromLatin1(c.procedure)) << c.id;
        EXPECT_EQ(m.launch.startUp, c.startUp) << c.id;
        EXPECT_EQ(m.launch.sendEmail, c.sendEmail) << c.id;
        EXPECT_EQ(m.rights, c.rights) << c.id;
    }
    EXPECT_EQ(item("Business_MultipleChecksCheckBook").launch.testData, -1);
    EXPECT_STREQ(item("Business_MultipleChecksCheckBook").launch.mode, "Print");
    EXPECT_EQ(item("FileMaintenance").rights, bit(r::File));
}

TEST(MenuTable, EnabledFollowsRightsRegistryAndOpenLists)
{
    namespace r = frame::right;
    // Stands in for the runtime's registry, so the test decides which windows exist. All three
    // invoice forms are in it, while the vendor list and the invoice e-mail window are left out to
    // show what their absence does.
    const QSet<QString> registered = {"Brw:CheckBook", "Brw:Customer", "Prn:Invoice", "Prn:InvoiceReverse",
                                      "Prn:InvoiceReceipt"};
    const std::uint32_t all = accesskit::AllRights;
    struct Case {
        const char* id;
        std::uint32_t rights;
        int openInvoiceLists;
        bool enabled;
    };
    // An item is enabled when the operator holds all the rights it asks for, its procedures are
    // registered and, for single documents, a list of that kind is open. The check book asks for
    // two rights, so losing either one disables it. The printer setup and the help contents stay
    // enabled with rights of 0.
    const Case cases[] = {
        {"Tables_CustomerTable", all, 0, true},
        {"Tables_CustomerTable", all & ~frame::bit(r::Customer), 0, false},
        {"File_CheckBook", all & ~frame::bit(r::Bus), 0, false},
        {"File_CheckBook", all & ~frame::bit(r::Check), 0, false},
        {"Tables_VendorTable", all, 0, false}, // its list is not in the program yet
        {"PrintInvoices_SingleInvoice", all, 0, false},
        {"PrintInvoices_SingleInvoice", all, 2, true},
        {"PrintInvoices_EmailInvoice", all, 1, false}, // the e-mail window is not in the program yet
        {"File_PrinterSetup", 0, 0, true},
        {"Help_Contents", 0, 0, true},
    };
    for (const Case& c : cases) {
        frame::ItemState s;
        s.rights = c.rights;
        s.registered = [&registered](const QString& n) { return registered.contains(n); };
        // The count is kept per kind of document and indexed by Doc. Two open invoice lists enable
        // the single invoice item just as one does, and none disables it.
        s.openLists[std::size_t(Doc::Invoice)] = c.openInvoiceLists;
        EXPECT_EQ(frame::itemEnabled(item(c.id), s), c.enabled) << c.id << " rights " << std::hex << c.rights;
    }
    // The Chk Bk button answers to the Check right alone.
    frame::ItemState s;
    // The menu item File_CheckBook is disabled by exactly this mask in the cases above, while the
    // tool button for the same list stays enabled.
    s.rights = all & ~frame::bit(r::Bus);
    s.registered = [&registered](const QString& n) { return registered.contains(n); };
    for (const frame::ToolButton& b : frame::toolButtons()) {
        if (QLatin1String(b.id) == QLatin1String("ChkBk")) {
            EXPECT_TRUE(frame::buttonEnabled(b, s));
        }
    }
}

// --- Rules without windows ------------------------------------------------------------------

TEST(FrameRules, RecurringInvoicesFallDueByTheirCycle)
{
    // Dates are day numbers, so today - 7 is the same weekday one week earlier. January 31 is used
    // because most of the months that follow are shorter.
    const std::int32_t jan31 = picture::date(2025, 1, 31);
    const std::int32_t today = picture::date(2025, 6, 10);
    struct Case {
        const char* cycle;
        std::int32_t invoiceDate;
        std::int32_t today;
        bool due;
    };
    // An invoice is due on the day its cycle ends, not the day after: with "3 Weeks" a date 21
    // days back is due. "Bi-Annual" means every two years here, so June 10, 2023 is due on June
    // 10, 2025 and June 11 is not. A year on from February 29, 2024 falls on February 28, 2025. A
    // cycle of "None", a blank cycle and a date of 0 are not due, however long ago the date was.
    const Case cases[] = {
        {"Daily", today - 1, today, true},
        {"Daily", today, today, false},
        {"1 Week", today - 7, today, true},
        {"1 Week", today - 6, today, false},
        {"3 Weeks", today - 21, today, true},
        // A month on from the 31st is the month's last day, not a day in the month after.
        {"Monthly", jan31, picture::date(2025, 2, 28), true},
        {"Monthly", jan31, picture::date(2025, 2, 27), false},
        {"Quarterly", jan31, picture::date(2025, 4, 30), true},
        {"Semi-Annual", picture::date(2025, 1, 15), picture::date(2025, 7, 14), false},
        {"Annual", picture::date(2024, 2, 29), picture::date(2025, 2, 28), true},
        {"Bi-Annual", picture::date(2023, 6, 10), today, true},
        {"Bi-Annual", picture::date(2023, 6, 11), today, false},
        {"None", picture::date(2000, 1, 1), today, false},
        {"", picture::date(2000, 1, 1), today, false},
        {"Daily", 0, today, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::rebillDue(c.cycle, c.invoiceDate, c.today), c.due)
            << c.cycle << " " << c.invoiceDate << " on " << c.today;
}

TEST(FrameRules, CompanySetupNamesTheTitle)
{
    struct Case {
        const char* company;
        const char* first;
        const char* last;
        bool incomplete;
        const char* title;
    };
    // The company name wins when there is one. Otherwise first and last name are joined by a space
    // that stays even when a part is blank, which gives "Ann ", " Lee" and, with nothing filled
    // in, a single space. The setup counts as incomplete only when all three are blank.
    const Case cases[] = {
        {"", "", "", true, " "},
        {"", "Ann", "", false, "Ann "},
        {"", "", "Lee", false, " Lee"},
        {"Acme Ltd", "Ann", "Lee", false, "Acme Ltd"},
        {"", "Ann", "Lee", false, "Ann Lee"},
    };
    for (const Case& c : cases) {
        data::SetUp set;
        set.COMPANYNAME = c.company;
        set.FIRSTNAME = c.first;
        set.LASTNAME = c.last;
        EXPECT_EQ(frame::setupIncomplete(set), c.incomplete) << c.company << "/" << c.first << "/" << c.last;
        EXPECT_EQ(frame::titleText(set), QString::fromLatin1(c.title));
    }
    EXPECT_EQ(frame::dayAndDate(picture::date(2026, 12, 16)), "Wednesday, December 16, 2026");
}

// --- The frame, as an operator meets it -----------------------------------------------------

TEST(FrameRoad, FreshFolderSignsOnAfterAWrongPassword)
{
    Station st;
    EXPECT_TRUE(data::Library::get().neededFirstRun()) << "the folder was new";
    data::Context& c = st.data();
    // Looks at the files before the frame opens, to show that the record was put there by the
    // library's first run and not by the sign-on.
    ASSERT_EQ(c.Access.SetUp.open(), Level::Benign);
    c.SET.RECORDNO = 1;
    EXPECT_EQ(c.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), Level::Benign) << "the first run seeded the setup";
    c.Access.SetUp.close();
    st.addOperators();
    // The first pair is refused and the second accepted, so two prompts and one message are
    // expected below.
    st.typed = {{"CLERK", "wrong"}, {"CLERK", "clerk-pw"}};
    ASSERT_TRUE(st.open());
    EXPECT_EQ(st.prompts, 2) << "a refused password asks again";
    EXPECT_EQ(st.person.texts(), QStringList{accesskit::ds_KitMessage("LoginRefused").text})
        << "the refusal is said, not only the prompt shown again";
    // now moves only when the session waits, so a value past the epoch shows that a wait was asked
    // for.
    EXPECT_GT(st.now, std::chrono::steady_clock::time_point{}) << "the refusal was slowed down";
    EXPECT_TRUE(st.frame->isVisible());
    // APPNUM holds the handle of the signed-on operator. Other tests expect it to be 0 after a
    // cancelled or refused opening and after sign-off.
    EXPECT_NE(data::GLO().AppNumBuffer.APPNUM, 0);
    EXPECT_TRUE(data::GLO().Password.empty()) << "the password is not kept after the check";
    EXPECT_EQ(st.frame->statusZone(1)->text(), "Cal Clerk");
    EXPECT_TRUE(st.frame->windowTitle().startsWith(frame::TitlePrefix)) << st.frame->windowTitle().toStdString();
    // The Query menu stays off until a list has handed over a filter, and the single invoice item
    // until an invoice list is open. A fresh frame has neither, whatever the operator's rights.
    EXPECT_FALSE(st.frame->menu("Query")->menuAction()->isEnabled());
    EXPECT_FALSE(st.enabled("PrintInvoices_SingleInvoice"));
    EXPECT_TRUE(st.frame->statusZone(3)->text().startsWith(frame::dayAndDate(st.tw.world().today())));
}

TEST(FrameRoad, OpeningFailsWithoutSignOnOrFrameRight)
{
    {
        // The cases sit in blocks of their own so that one Station is fully gone, with its session
        // and host, before the next one takes over the shared runtime.
        Station st;
        st.addOperators();
        st.typed = {}; // Cancel on the prompt
        EXPECT_FALSE(st.open());
        EXPECT_TRUE(st.frame->signOnCancelled()) << "the program ends without its shut-down";
        EXPECT_EQ(data::GLO().AppNumBuffer.APPNUM, 0);
    }
    {
        // A blank password is a failed opening, which shuts down as usual.
        Station st;
        st.addOperators();
        // An empty password is an answer, unlike the empty queue above, so signOnCancelled() must
        // stay false even though the opening fails in both cases.
        st.typed = {{"CLERK", ""}};
        EXPECT_FALSE(st.open());
        EXPECT_FALSE(st.frame->signOnCancelled());
    }
    {
        Station st;
        // Only the Access bit is taken away. The password is right, so the sign-on succeeds and
        // the refusal comes from the frame's own check of its rights.
        st.addOperators(accesskit::AllRights & ~frame::bit(frame::right::Access));
        st.typed = {{"CLERK", "clerk-pw"}};
        EXPECT_FALSE(st.open());
        EXPECT_TRUE(st.person.saw(accesskit::ds_KitMessage("AccessRestricted").text));
        EXPECT_FALSE(st.frame->isVisible());
        EXPECT_EQ(data::GLO().AppNumBuffer.APPNUM, 0) << "the refused operator is signed off again";
    }
    {
        // Nobody set up yet: no prompt, every right.
        Station st;
        // addOperators() is not called, so there is nobody who could sign on. The frame opens
        // without asking and grants the full mask.
        EXPECT_TRUE(st.open());
        EXPECT_EQ(st.prompts, 0);
        EXPECT_EQ(st.frame->frameRights(), accesskit::AllRights);
    }
}

TEST(FrameRoad, MissingRightsDisableTheirItemsAndButtons)
{
    Station st;
    namespace r = frame::right;
    // With these four registered, a disabled item below can only be due to the missing right and
    // not to a window that does not exist.
    for (const char* n : {"Brw:Customer", "Brw:CheckBook", "Brw:BusinessExpense", "Brw:Invoice"})
        st.standIn(n);
    // Customer, Bus and File are removed while Check stays, which is what separates the check
    // book's menu item from its button further down.
    st.addOperators(accesskit::AllRights & ~frame::bit(r::Customer) & ~frame::bit(r::Bus) & ~frame::bit(r::File));
    st.typed = {{"CLERK", "clerk-pw"}};
    ASSERT_TRUE(st.open());
    EXPECT_FALSE(st.enabled("Tables_CustomerTable"));
    EXPECT_FALSE(st.frame->button("Customers")->isEnabled());
    EXPECT_FALSE(st.enabled("File_BusinessExpenses"));
    EXPECT_FALSE(st.frame->button("BusExp")->isEnabled());
    EXPECT_FALSE(st.enabled("File_CheckBook")) << "the menu item also needs the Bus right";
    EXPECT_TRUE(st.frame->button("ChkBk")->isEnabled()) << "the button needs only the Check right";
    EXPECT_FALSE(st.enabled("FileMaintenance"));
    EXPECT_TRUE(st.enabled("Tables_InvoicesTable"));

    // A hot key of a disabled item starts nothing; the one of an enabled item starts its list.
    st.frame->activateWindow();
    // F7 belongs to the customer list and F8 to the invoice list. Shortcuts are delivered to the
    // active window, which is why the frame is activated before the keys are sent.
    QTest::keyClick(st.frame.get(), Qt::Key_F7);
    QTest::keyClick(st.frame.get(), Qt::Key_F8);
    settle();
    EXPECT_FALSE(st.started("Brw:Customer"));
    EXPECT_TRUE(st.started("Brw:Invoice"));
}

// Rights changed in the operator list reach the frame's items once the list
// has closed, not as it opens.
TEST(FrameRoad, RightsChangedInTheOperatorListReachTheFrameAsItCloses)
{
    Station st;
    std::function<void()> listClosed;
    frame::SignOnWindows w = st.scripted();
    w.browseOperators = [&](data::Context&, QWidget*, std::function<void()> closed) { listClosed = closed; };
    st.standIn("Brw:Customer");
    st.addOperators();
    st.typed = {{"CLERK", "clerk-pw"}};
    ASSERT_TRUE(st.open(w));
    ASSERT_TRUE(st.enabled("Tables_CustomerTable"));
    st.frame->action("Network_BrowseNetworkUsers")->trigger();
    settle();
    ASSERT_TRUE(listClosed) << "the list opened";
    // What the supervisor changes in the list: the clerk loses the customers.
    {
        using namespace accesskit;
        // The supervisor signs on directly through the access functions while the clerk stays
        // signed on in the frame. The change is therefore on file before the frame has had a
        // reason to read it.
        const Handle boss = ds_LoginText(st.conn(), "BOSS", "boss-pw");
        for (const UserEntry& e : ds_UsersEx(st.conn(), boss))
            if (e.login == "CLERK") {
                ASSERT_EQ(ds_SetAccessEx(st.conn(), boss, "Amain", e.number,
                                         AllRights & ~frame::bit(frame::right::Customer)),
                          ChangeResult::Done);
            }
        ds_Logout(boss);
    }
    EXPECT_TRUE(st.enabled("Tables_CustomerTable")) << "still open: nothing read yet";
    // Calling the kept function is the closing of the list. Only now does the frame read the
    // rights again, so the item and its button go off here and not when the new rights were
    // stored.
    listClosed();
    settle();
    EXPECT_FALSE(st.enabled("Tables_CustomerTable"));
    EXPECT_FALSE(st.frame->button("Customers")->isEnabled());
}

TEST(FrameRoad, ItemsWithoutTheirWindowsAreDisabled)
{
    Station st;
    st.openAsBoss();
    runtime::Runtime& rt = runtime::Runtime::get();
    int checked = 0;
    // The boss holds the rights, so what remains is whether the window is registered. Items tied
    // to a kind of document are left out, since they also depend on an open list.
    for (const MenuItem& m : frame::menuItems()) {
        if (m.action != Action::Start || m.doc != Doc::None)
            continue;
        const bool built = rt.hasProcedure(frame::itemProcedures(m).value(0));
        EXPECT_EQ(st.enabled(frame::itemId(m)), built) << frame::itemId(m).toStdString();
        ++checked;
    }
    // Guards the loop itself: if the filter above let few items through, the comparisons would
    // pass without having tested much.
    EXPECT_GT(checked, 100);
    for (const frame::ToolButton& b : frame::toolButtons())
        EXPECT_EQ(st.frame->button(b.id)->isEnabled(), rt.hasProcedure(b.procedure)) << b.id;
    EXPECT_TRUE(st.enabled("FileMaintenance_BrowseShippingMethods"));
    // This item runs a chain of steps instead of starting one window, so the loop above does not
    // cover it.
    EXPECT_TRUE(st.enabled("FileMaintenance_RemoveOldInvoiceRecords")) << "its year-end steps are there";
}

// The stock status listings answer to the names their menu items start.
TEST(FrameRoad, StockStatusItemsLightUp)
{
    Station st;
    st.openAsBoss();
    QStringList found;
    for (const MenuItem& m : frame::menuItems()) {
        const QString procedure = frame::itemProcedures(m).value(0);
        // These are prefixes. A procedure belongs to a family when its name begins with one of
        // them, so variants by vendor or stock number count without being listed.
        static const QStringList families{"Prn:InventoryReOrder",    "Prn:InventoryOnHand",   "Prn:InventoryBackOrder",
                                          "Prn:InventoryOutOfStock", "Prn:InventoryList",     "Prn:InventoryReceived",
                                          "Prn:InventoryOverage",    "Prn:InventoryDiscontinued",
                                          "Prn:InventoryDateAdded",  "Prn:InventorySpecialItem"};
        if (std::any_of(families.begin(), families.end(), [&](const QString& f) { return procedure.startsWith(f); })) {
            EXPECT_TRUE(st.enabled(frame::itemId(m))) << frame::itemId(m).toStdString();
            found << procedure;
        }
    }
    found.removeDuplicates();
    // Several items may start the same listing, so duplicates are removed before counting. The
    // terms add up to 24 different procedures, and a listing that drops out of the menu table
    // changes the sum.
    EXPECT_EQ(found.size(), 5 + 8 + 2 + 1 + 3 + 1 + 3 + 1) << found.join(", ").toStdString();
    for (const char* id :
         {"BestSellers_ByQuantity", "BestSellers_ByStock", "BestSellers_ByVendor", "BackOrdered_ByVendor", "Received_ByVendor"})
        EXPECT_TRUE(st.enabled(id)) << id;
    // The reports are looked up in the registry by name because an enabled item does not prove
    // that its report exists. BestSellers_ByQuantity, for one, starts Win:BestSeller, and the
    // report comes after that window's count.
    for (const char* report : {"Prn:InventoryBackOrderVendor", "Prn:InventoryBestSeller", "Prn:InventoryBestSellerStockNo",
                               "Prn:InventoryBestSellerVendor", "Prn:InventoryReceivedVendor"})
        EXPECT_TRUE(runtime::Runtime::get().hasProcedure(report)) << report;
}

TEST(FrameRoad, ShippingMethodListOpensFromItsMenuItem)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    // Counted after the splash has closed and the events have settled, so that its going cannot
    // hide the one context the list adds.
    const int before = runtime::Runtime::get().openContexts();
    st.frame->action("FileMaintenance_BrowseShippingMethods")->trigger();
    settle();
    EXPECT_EQ(runtime::Runtime::get().openContexts(), before + 1);
    bool shown = false;
    for (QMdiSubWindow* s : st.frame->mdiArea()->subWindowList())
        shown = shown || (s->widget() && s->widget()->objectName() == "Brw:ShippingMethod");
    EXPECT_TRUE(shown);
}

TEST(FrameRoad, OpenListsKeepTheirSingleDocumentItemsEnabled)
{
    Station st;
    // Registers the forms and the e-mail windows these items need, so that in this test only the
    // number of open lists switches the items on and off.
    for (const char* n : {"Prn:Invoice", "Prn:InvoiceReverse", "Prn:InvoiceReceipt", "WIN:EMAILINVOICE",
                          "Prn:InvoicePickList", "Prn:CustomerFinanceStatement", "Win:AskforDay",
                          "WIN:EMAILFINANCESTATEMENT", "Prn:PurchaseOrder", "Prn:PurchaseOrderReverse"})
        st.standIn(n);
    st.openAsBoss();
    const QStringList invoiceItems = {"PrintInvoices_SingleInvoice", "PrintInvoices_EmailInvoice",
                                      "PrintInvoices_PicklistSingle"};
    auto invoiceItemsAre = [&](bool on) {
        for (const QString& id : invoiceItems)
            EXPECT_EQ(st.enabled(id), on) << id.toStdString();
    };
    invoiceItemsAre(false);
    // Event 4095 says that an invoice list opened with true and closed with false. The frame
    // counts them: two opens and one close leave 1, so the items stay enabled until the last list
    // has gone.
    st.post(4095, true);
    invoiceItemsAre(true);
    st.post(4095, true); // a second invoice list
    st.post(4095, false);
    invoiceItemsAre(true);
    EXPECT_EQ(st.frame->openLists(Doc::Invoice), 1);
    st.post(4095, false);
    invoiceItemsAre(false);
    // The count must stop at 0. If this extra close took it to -1, the open that follows would
    // only bring it back to 0 and the items would stay off with a list on the screen.
    st.post(4095, false); // a stray close does not enable them on the next open
    st.post(4095, true);
    invoiceItemsAre(true);

    EXPECT_FALSE(st.enabled("PrintCustomer_FinanceStatement"));
    // 1027 does the same for the customer list and 1026 for purchase orders. The kinds are counted
    // apart, so opening one must not enable the items of the other.
    st.post(1027, true);
    EXPECT_TRUE(st.enabled("PrintCustomer_FinanceStatement"));
    EXPECT_TRUE(st.enabled("PrintCustomer_EmailFinanceStatement"));
    EXPECT_FALSE(st.enabled("PrintPurchaseOrders_SinglePurchaseOrder")) << "other kinds stay as they were";
    st.post(1026, true);
    EXPECT_TRUE(st.enabled("PrintPurchaseOrders_SinglePurchaseOrder"));
    st.post(1027, false);
    EXPECT_FALSE(st.enabled("PrintCustomer_FinanceStatement"));
}

TEST(FrameRoad, SingleDocumentItemsPickTheirDocument)
{
    Station st;
    for (const char* n : {"Prn:Invoice", "Prn:InvoiceReverse", "Prn:InvoiceReceipt", "WIN:EMAILINVOICE",
                          "Prn:PurchaseOrder", "Prn:PurchaseOrderReverse", "WIN:EMAILPURCHASEORDER"})
        st.standIn(n);
    st.openAsBoss();
    // Opens one invoice list and one purchase order list as far as the frame knows. Without these
    // events the items below would be disabled and triggering them would start nothing.
    st.post(4095, true);
    st.post(1026, true);
    struct Case {
        const char* item;
        const char* receiptPrinter;
        int reverseLogo;
        const char* started;
    };
    // For invoices a receipt printer comes before the reversed logo: "Till 1" with a logo setting
    // of 1 gives the receipt form. Purchase orders have no receipt case here, so the same settings
    // give the reversed form.
    const Case cases[] = {
        {"PrintInvoices_SingleInvoice", "", 0, "Prn:Invoice"},
        {"PrintInvoices_SingleInvoice", "", 1, "Prn:InvoiceReverse"},
        {"PrintInvoices_SingleInvoice", "Till 1", 1, "Prn:InvoiceReceipt"},
        {"PrintPurchaseOrders_SinglePurchaseOrder", "Till 1", 1, "Prn:PurchaseOrderReverse"},
    };
    data::Context& c = st.data();
    for (const Case& k : cases) {
        // The settings are written straight to record 1 and no event is posted, so the frame has
        // to choose the form from the record as it stands when the item is triggered.
        ASSERT_EQ(c.Access.SetRep.open(), Level::Benign);
        c.SER.RECORDNO = 1;
        ASSERT_EQ(c.Access.SetRep.fetch(data::SetRep::RecordNo_Key), Level::Benign);
        c.SER.ReceiptPrinter = k.receiptPrinter;
        c.SER.ReverseLogo = files::UInt8(k.reverseLogo);
        ASSERT_EQ(c.Access.SetRep.update(), Level::Benign);
        c.Access.SetRep.close();
        // Emptied so that the single entry expected below is the start made by this case.
        st.starts.clear();
        st.frame->action(k.item)->trigger();
        settle();
        ASSERT_EQ(st.starts.size(), 1u) << k.item;
        EXPECT_EQ(st.starts[0].name, k.started) << k.item << " " << k.receiptPrinter << " " << k.reverseLogo;
    }

    // No address, no e-mail; with one and no PDF, the frame waits for the e-mail window.
    st.starts.clear();
    // The frame takes the address from this global. When it is empty the operator is told so and
    // no window starts.
    data::GLO().CustomerEmailAddress.clear();
    st.frame->action("PrintInvoices_EmailInvoice")->trigger();
    settle();
    EXPECT_TRUE(st.person.saw("This Invoice cannot be emailed without a Customer Email Address."));
    EXPECT_TRUE(st.starts.empty());
    st.setUp([](data::SetUp& s) { s.MakePDF = 0; });
    data::GLO().CustomerEmailAddress = "ann@example.com";
    st.frame->action("PrintInvoices_EmailInvoice")->trigger();
    settle();
    ASSERT_EQ(st.starts.size(), 1u);
    EXPECT_EQ(st.starts[0].name, "WIN:EMAILINVOICE");
    EXPECT_FALSE(st.frame->menuBar()->isEnabled()) << "the frame waits for the e-mail window";
}

TEST(FrameRoad, RemovingOldRecordsRunsItsStepsOnlyAfterTheDates)
{
    // The same road is walked twice, once with the date prompt confirmed and once cancelled, with
    // a new Station and data folder for each answer.
    for (const int answer : {int(platform::RequestCompleted), int(platform::RequestCancelled)}) {
        Station st;
        st.standIn("Win:AskforDay", answer);
        st.standIn("Win:EofYInvoice");
        st.standIn("Win:EofYInvoiceDescription");
        st.openAsBoss();
        st.frame->action("FileMaintenance_RemoveOldInvoiceRecords")->trigger();
        settle();
        EXPECT_TRUE(st.person.saw("WARNING! Deleted records cannot be restored.  Be Careful about dates!"));
        EXPECT_EQ(st.startedNames(), QStringList{"Win:AskforDay"});
        EXPECT_FALSE(st.frame->menuBar()->isEnabled()) << "the frame waits for the date prompt";
        // The dates the prompt leaves; a later change of the globals reaches no step.
        data::GLO().StartDate = 70000;
        data::GLO().EndDate = 70100;
        // Closing the prompt also starts the first removal step, because finish() settles. The
        // StartDate of 1 set after it can therefore only reach the second step, and that one must
        // still receive 70000.
        st.finish("Win:AskforDay");
        data::GLO().StartDate = 1;
        if (answer == platform::RequestCancelled) {
            EXPECT_EQ(st.startedNames(), QStringList{"Win:AskforDay"}) << "a cancelled prompt removes nothing";
            EXPECT_TRUE(st.frame->menuBar()->isEnabled());
            continue;
        }
        // Only one step is open at a time. The second is not started until the window of the first
        // has closed.
        EXPECT_EQ(st.startedNames(), (QStringList{"Win:AskforDay", "Win:EofYInvoice"}));
        st.finish("Win:EofYInvoice");
        EXPECT_EQ(st.startedNames(), (QStringList{"Win:AskforDay", "Win:EofYInvoice", "Win:EofYInvoiceDescription"}));
        // Begins at 1 because entry 0 is the date prompt, which was started before there were
        // dates to pass on. The steps get them as the parameters "start" and "end" and not from
        // the globals.
        for (std::size_t i = 1; i < st.starts.size(); ++i) {
            EXPECT_EQ(st.starts[i].params.value("start").toInt(), 70000) << st.starts[i].name.toStdString();
            EXPECT_EQ(st.starts[i].params.value("end").toInt(), 70100) << st.starts[i].name.toStdString();
        }
        st.finish("Win:EofYInvoiceDescription");
        // The menu bar is blocked from the date prompt until the last step has closed, so that
        // nothing else is started during the removal.
        EXPECT_TRUE(st.frame->menuBar()->isEnabled());
    }
}

TEST(FrameRoad, FrameGoingUnderAWaitedWindowEndsTheWait)
{
    Station st;
    st.standIn("Win:AskforDay");
    st.standIn("Win:EofYInvoice");
    st.standIn("Win:EofYInvoiceDescription");
    st.openAsBoss();
    st.frame->action("FileMaintenance_RemoveOldInvoiceRecords")->trigger();
    settle();
    st.frame.reset(); // the date prompt goes with the frame; its completion starts nothing
    settle();
    EXPECT_EQ(st.startedNames(), QStringList{"Win:AskforDay"});
}

// Records what the frame hands to the desktop.
struct DesktopRecorder : shell::Desktop {
    QStringList programs;
    QList<QUrl> urls;
    // Only openUrl() follows this switch. An address is recorded even when the call reports
    // failure, so a test can still see what was tried.
    bool opens = true; // false: no browser or mail program takes an address
    bool openUrl(const QUrl& url) override
    {
        urls << url;
        return opens;
    }
    // Reports success without running anything, so the test sees which program was chosen and no
    // calculator opens.
    bool startDetached(const QString& program, const QStringList&) override
    {
        programs << program;
        return true;
    }
};

TEST(FrameRoad, CalculatorAndAddressesGoToTheDesktop)
{
    Station st;
    DesktopRecorder desktop;
    // The shell keeps this pointer to a local object, so the default desktop is put back at the
    // end of the test, before the recorder goes out of scope.
    shell::setDesktop(&desktop);
    st.openAsBoss();
    settings::SettingsManager& settings = *data::Library::get().settings();

    // A name that cannot be found is reported to the operator before the desktop is asked at all,
    // which is why the recorder must still be empty.
    settings.update("Frame", "Calculator", "no-such-calculator-program");
    st.frame->action("File_Calculator")->trigger();
    EXPECT_TRUE(st.person.saw("No calculator program was found."));
    EXPECT_TRUE(desktop.programs.isEmpty());

    // A bare program name is looked up and handed over as a full path, which is why the check is
    // for an ending of "/sh" and not for the word itself.
    settings.update("Frame", "Calculator", "sh");
    st.frame->action("File_Calculator")->trigger();
    ASSERT_EQ(desktop.programs.size(), 1);
    EXPECT_TRUE(desktop.programs[0].endsWith("/sh")) << desktop.programs[0].toStdString();

    st.frame->action("Help_VisitourWebsite")->trigger();
    st.frame->action("Help_SendusEmail")->trigger();
    ASSERT_EQ(desktop.urls.size(), 2);
    EXPECT_EQ(desktop.urls[0].scheme(), "https");
    EXPECT_EQ(desktop.urls[1].scheme(), "mailto");
    // These words occur in both messages expected further down, for the browser and for the mail
    // program, so this one check rules out either.
    EXPECT_FALSE(st.person.saw("could open"));

    // Nothing installed to take them: each says why instead of doing nothing.
    desktop.opens = false;
    st.frame->action("Help_VisitourWebsite")->trigger();
    EXPECT_TRUE(st.person.saw("No web browser could open https://"));
    st.frame->action("Help_SendusEmail")->trigger();
    EXPECT_TRUE(st.person.saw("No e-mail program could open mailto:"));
    shell::setDesktop(nullptr);
}

TEST(FrameRoad, RightsEditorHotKeyEditsTheFramesRights)
{
    Station st;
    QString key, actions;
    std::int32_t handle = -1;
    frame::SignOnWindows w = st.scripted();
    // Takes the place of the rights editor and only notes what it was given. The returned Question
    // is already answered with false, so the frame has nothing to wait for.
    w.setAccess = [&](data::Context&, QWidget*, std::int32_t h, const QString& k, const QString& a) {
        handle = h;
        key = k;
        actions = a;
        return runtime::Question(false);
    };
    st.addOperators();
    st.typed = {{"BOSS", "boss-pw"}};
    ASSERT_TRUE(st.open(w));
    st.frame->activateWindow();
    // In the hot key table F8 alone is the invoice list. With Ctrl it must reach the rights editor
    // instead.
    QTest::keyClick(st.frame.get(), Qt::Key_F8, Qt::ControlModifier);
    settle();
    // The editor gets the handle of the operator who is signed on in the frame, so no second
    // sign-on is needed.
    EXPECT_EQ(handle, data::GLO().AppNumBuffer.APPNUM);
    EXPECT_EQ(key, "Amain");
    EXPECT_EQ(actions, "Access|||File||Bus|C/M|Invo|P/O|Cus|Ven|Inven|||Check|Sales||||||||||||||||");
    // split() keeps empty parts by default, so the 31 bars give 32 parts, as many as the rights
    // mask has bits. Dropping an empty name from the string would move the names behind it to
    // other positions.
    EXPECT_EQ(actions.split(u'|').size(), 32);
}

TEST(FrameRoad, QueryMenuShowsTheGroupOfTheLastList)
{
    Station st;
    st.openAsBoss();
    QAction* menu = st.frame->menu("Query")->menuAction();
    auto visible = [&](const char* id) { return st.frame->action(id)->isVisible(); };
    // The filter has to be in the global before the event arrives, since the event carries only
    // the kind of list. With a filter set, 1040 shows the invoice group and 1042 the vendor group.
    data::GLO().QBEFilter = "UPPER(INV:CUSTOMERNO) = 'A1'";
    st.post(1040);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(visible("Query_Invoices"));
    EXPECT_TRUE(visible("Query_InvoicesShippingbyTracking"));
    EXPECT_FALSE(visible("Query_VendorsName"));
    // The group of the earlier list must go as the new one appears. Otherwise a query for invoices
    // could be chosen for the vendors.
    st.post(1042);
    EXPECT_TRUE(visible("Query_VendorsEmailAddress"));
    EXPECT_TRUE(visible("Query_VendorsName"));
    EXPECT_FALSE(visible("Query_Invoices"));
    EXPECT_FALSE(visible("Query_CustomerBalance"));
    // Without a filter there is nothing to query by, so the next event turns the whole menu off
    // instead of showing another group.
    data::GLO().QBEFilter.clear();
    st.post(1032);
    EXPECT_FALSE(menu->isEnabled());
}

TEST(FrameRoad, TaxSystemCaptionsHoldFromTheStart)
{
    Station st;
    // Written before the frame opens, so the Canadian captions must be there from the start,
    // without an event asking for them. The county item is hidden because it has no counterpart in
    // that system.
    st.setUp([](data::SetUp& s) { s.DisplayTaxType = "Canadian (GST/PST)"; });
    st.openAsBoss();
    EXPECT_EQ(st.frame->action("CustomerListings_ByState")->text(), "By Province");
    EXPECT_EQ(st.frame->action("TaxMonthly_ByState")->text(), "By Province");
    EXPECT_FALSE(st.frame->action("TaxDaily_ByCounty")->isVisible());
    EXPECT_EQ(st.frame->button("ChkBk")->toolTip(), "Cheque Book...");

    st.setUp([](data::SetUp& s) { s.DisplayTaxType = "United States (TAX)"; });
    // The setup is changed under an open frame this time, and event 1044 makes it read the tax
    // system again. The ampersand in "By &State" marks the letter Qt underlines as the shortcut.
    st.post(1044);
    EXPECT_EQ(st.frame->action("TaxAnnual_ByState")->text(), "By &State");
    EXPECT_TRUE(st.frame->action("TaxAnnual_ByCounty")->isVisible());
    EXPECT_EQ(st.frame->button("ChkBk")->toolTip(), "CheckBook...");
}

TEST(FrameRoad, SetupEventsRenewTitleAndTooltips)
{
    Station st;
    st.openAsBoss();
    st.setUp([](data::SetUp& s) {
        s.COMPANYNAME = "Harbour Supplies";
        // Go by the value and not by the field's name: 0 leaves tooltipsOn() false, as the end of
        // this test expects.
        s.TOOLTIPOFF = 0;
    });
    st.post(1028);
    st.post(1030);
    EXPECT_EQ(st.frame->windowTitle(), "Corvanta vs3.2 - Harbour Supplies");
    EXPECT_FALSE(st.frame->tooltipsOn());
}

// Fails, and closes it, a window that runs a loop of its own in the call that opened it.
void refuseNestedLoop(const char* what)
{
    // A timer of 0 fires at the next turn of an event loop. If the call under test runs a modal
    // loop, that loop fires it, the failure is recorded and the dialog is rejected, so the test
    // does not hang. If the call returns at once, the timer fires in the following settle() and
    // finds no modal dialog. It has to be set before the action is triggered.
    QTimer::singleShot(0, [what] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << what << " holds the program in a loop of its own";
            d->reject();
        }
    });
}

TEST(FrameRoad, ChangeOfLoginToAnOperatorWithoutTheFrameClosesIt)
{
    Station st;
    // The clerk may sign on but lacks the right to the frame, so the change of login below
    // succeeds as a sign-on and is refused by the frame.
    st.addOperators(accesskit::AllRights & ~frame::bit(frame::right::Access));
    st.typed = {{"BOSS", "boss-pw"}};
    ASSERT_TRUE(st.open());
    EXPECT_EQ(st.frame->statusZone(1)->text(), "Bea Boss");
    refuseNestedLoop("Change Login");
    st.frame->action("Network_ChangeLoginUser")->trigger();
    settle();
    // trigger() has already returned here while the login window is still open. The answer is
    // typed from outside, as an operator would, and the frame acts on it when it comes.
    QWidget* w = testing_support::windowNamed("Win:MyChangeLogin");
    ASSERT_TRUE(w);
    EXPECT_TRUE(st.frame->isVisible()) << "the frame waits for the answer";
    type(w, "Login", "CLERK");
    type(w, "Password", "clerk-pw");
    testing_support::click(w, "Ok");
    settle();
    EXPECT_TRUE(st.person.saw(accesskit::ds_KitMessage("AccessRestricted").text));
    EXPECT_FALSE(st.frame->isVisible());
    // The handle belonged to an operator without the frame. Leaving it set would keep him signed
    // on with no window to sign off from.
    EXPECT_EQ(data::GLO().AppNumBuffer.APPNUM, 0) << "signed off as the frame closed";
}

TEST(FrameRoad, ChangePasswordLeavesTheFramesWindowsLive)
{
    Station st;
    // A small window with one field, used to show that typing still reaches the frame's other
    // windows. The field is owned by the window and is deleted with it.
    runtime::Runtime::get().registerProcedure("Upd:Note", [](platform::ThreadContext&, const platform::Parameters&) {
        auto* w = new QWidget;
        w->setObjectName("Upd:Note");
        (new QLineEdit(w))->setObjectName("Note");
        return w;
    });
    st.openAsBoss();
    QWidget* note = runtime::Runtime::get().start("Upd:Note");
    ASSERT_TRUE(note);
    settle();

    refuseNestedLoop("Change Password");
    st.frame->action("Network_ChangeUserPassword")->trigger();
    settle();
    QWidget* w = testing_support::windowNamed("Win:MyChangePassword");
    ASSERT_TRUE(w);
    EXPECT_FALSE(QApplication::activeModalWidget());
    // Asked again, the open one comes forward; no second one opens.
    st.frame->action("Network_ChangeUserPassword")->trigger();
    settle();
    // Counts top-level windows that are visible and carry this name. The comparison adds 0 or 1
    // for each widget, so a second window would give 2.
    int open = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        open += t->isVisible() && t->objectName() == "Win:MyChangePassword";
    EXPECT_EQ(open, 1);

    // Another window of the frame takes the operator's typing meanwhile.
    type(note, "Note", "typed meanwhile");
    // The text arrives only if the password window does not block the rest of the program. The
    // menu bar staying enabled shows the same from the frame's side.
    EXPECT_EQ(note->findChild<QLineEdit*>("Note")->text(), "typed meanwhile");
    EXPECT_TRUE(st.frame->menuBar()->isEnabled());
    EXPECT_TRUE(w->isVisible());

    type(w, "OldPassword", "boss-pw");
    type(w, "NewPassword", "new-pw");
    type(w, "VerifyPassword", "new-pw");
    testing_support::click(w, "Ok");
    settle();
    EXPECT_FALSE(testing_support::windowNamed("Win:MyChangePassword"));
    EXPECT_EQ(QApplication::activeWindow(), st.frame.get()) << "the focus goes back to the frame";
    // A refused sign-on gives the handle 0, so any other value shows that the new password was
    // stored and not only accepted by the window.
    EXPECT_NE(accesskit::ds_LoginText(st.conn(), "BOSS", "new-pw"), 0);
}

TEST(FrameRoad, AwaitedSignOnWindowsGoWithTheFrame)
{
    Station st;
    st.openAsBoss();
    st.frame->action("Network_ChangeUserPassword")->trigger();
    settle();
    // A QPointer becomes null when its widget is deleted. The check at the end can then accept
    // either outcome, a window that was destroyed or one that is only hidden.
    QPointer<QWidget> w = testing_support::windowNamed("Win:MyChangePassword");
    ASSERT_TRUE(w);
    st.frame->close();
    settle();
    EXPECT_FALSE(st.frame->isVisible());
    EXPECT_FALSE(w && w->isVisible()) << "left open over a closed frame";
}

TEST(FrameRoad, BlankInvoiceAsksForAMemo)
{
    Station st;
    for (const char* n : {"Brw:StandardMemo", "Prn:Invoice", "Prn:InvoiceReverse"})
        st.standIn(n);
    st.openAsBoss();
    // A number left over from earlier work. The blank form must be started with 0, or it would
    // print invoice 77.
    data::GLO().InvoiceNo = 77;
    // The answer must be in place before the trigger, because the question is asked while the item
    // runs. No prints at once with code 5. Yes goes to the memo list first, with code 13 and the
    // word "Invoice" to say what the memo is for.
    st.person.answers = {errors::No};
    st.frame->action("File_PrintBlankInvoice")->trigger();
    settle();
    ASSERT_EQ(st.starts.size(), 1u);
    EXPECT_EQ(st.starts[0].name, "Prn:Invoice");
    EXPECT_EQ(st.starts[0].startUp, 5);
    EXPECT_EQ(st.starts[0].invoiceNo, 0);

    st.person.answers = {errors::Yes};
    st.frame->action("File_PrintBlankInvoice")->trigger();
    settle();
    // The list was not cleared, so the second run adds one entry: the memo list is started and the
    // invoice form waits for it.
    ASSERT_EQ(st.starts.size(), 2u);
    EXPECT_EQ(st.starts[1].name, "Brw:StandardMemo");
    EXPECT_EQ(st.starts[1].startUp, 13);
    EXPECT_EQ(st.starts[1].selectString, "Invoice");
}

TEST(FrameRoad, NewInvoiceButtonSetsItsFlag)
{
    Station st;
    st.standIn("Upd:Invoice");
    st.openAsBoss();
    // Set to 0 first so that the 1 seen by the window can only come from the button.
    data::GLO().NewInvoice = 0;
    st.frame->button("NINV")->trigger();
    settle();
    ASSERT_EQ(st.starts.size(), 1u);
    EXPECT_EQ(st.starts[0].newInvoice, 1);
}

// F1 in a window of the frame opens that window's page, not the frame's Contents;
// with no window of its own in front it is Contents.
TEST(FrameRoad, F1OpensThePageOfTheWindowInFront)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    st.frame->action("FileMaintenance_BrowseShippingMethods")->trigger();
    settle();
    QMdiSubWindow* sub = st.frame->mdiArea()->currentSubWindow();
    ASSERT_TRUE(sub && sub->widget());
    ASSERT_EQ(sub->widget()->objectName(), "Brw:ShippingMethod");
    QPushButton* insert = sub->widget()->findChild<QPushButton*>("Insert");
    ASSERT_TRUE(insert);
    // The key is sent to a button inside the list and not to the list itself, so the help page has
    // to be found by going up from the focused widget to its window.
    insert->setFocus();
    QTest::keyClick(insert, Qt::Key_F1);
    settle();
    ASSERT_TRUE(help::HelpWindow::current());
    EXPECT_EQ(help::HelpWindow::current()->page(), "idh_brwshipping.htm");

    // Both the list and the help window must be gone, otherwise the second F1 would still have a
    // window in front, or the page read at the end could be the earlier one.
    st.frame->mdiArea()->closeAllSubWindows();
    help::HelpWindow::current()->close();
    settle();
    st.frame->activateWindow();
    // Opening and closing windows moves the focus about. The key is sent only when the frame is
    // really active, since a shortcut sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(st.frame.get()));
    st.frame->setFocus();
    QTest::keyClick(st.frame.get(), Qt::Key_F1);
    settle();
    EXPECT_EQ(help::HelpWindow::current()->page(), "index.htm");
}

TEST(FrameRoad, SplashAsksForTheSetupOfANewCompany)
{
    Station st;
    st.standIn("Upd:SetUp");
    // Called before the frame opens: with the company blank it leaves launch code 1, which the
    // splash looks at when it closes.
    frame::checkSetup(st.data());
    EXPECT_EQ(data::GLO().StartUp, 1) << "the first run leaves the company blank";
    st.openAsBoss();
    ASSERT_NE(st.frame->splash(), nullptr);
    // Nothing is asked while the splash stands. The question belongs to its closing, so the
    // operator sees the two one after the other.
    EXPECT_FALSE(st.started("Upd:SetUp"));
    st.frame->action("Help_Contents")->trigger(); // the first choice closes the splash
    settle();
    EXPECT_EQ(st.frame->splash(), nullptr);
    EXPECT_TRUE(st.person.saw("Please take a moment to fill out the Setup Form."));
    EXPECT_TRUE(st.started("Upd:SetUp"));
    // The code is used up by the question. A 1 left standing would ask again the next time the
    // splash closes.
    EXPECT_EQ(data::GLO().StartUp, 0);

    // Once the company is set up, a launch code left over from another item does not ask again.
    st.setUp([](data::SetUp& s) { s.COMPANYNAME = "Harbour Supplies"; });
    // saw() searches what has been shown so far, so the message from the first half has to be
    // cleared before its absence can be tested.
    st.person.shown.clear();
    // Puts back the code that led to the question in the first half. With a company name on file
    // it must be ignored, so the check cannot rest on StartUp alone.
    data::GLO().StartUp = 1;
    st.frame->action("Help_AboutCorvanta")->trigger();
    settle();
    ASSERT_NE(st.frame->splash(), nullptr);
    EXPECT_EQ(st.frame->splash()->findChild<QLineEdit*>("LINE1")->text(), "Harbour Supplies");
    st.frame->splash()->close();
    settle();
    EXPECT_FALSE(st.person.saw("Please take a moment"));
}

TEST(FrameRoad, SplashClosesWhenAnotherWindowTakesTheFocus)
{
    Station st;
    st.standIn("Brw:Other");
    st.openAsBoss();
    ASSERT_NE(st.frame->splash(), nullptr);
    // The frame is active before the other window starts, so the splash closes because of that
    // window and not because of the activation.
    st.frame->activateWindow();
    settle();
    QWidget* other = runtime::Runtime::get().start("Brw:Other");
    ASSERT_NE(other, nullptr);
    settle();
    EXPECT_EQ(st.frame->splash(), nullptr);
}

TEST(FrameRoad, SplashOffersRecurringInvoicesThatAreDue)
{
    Station st;
    st.standIn("Win:RecurringInvoice");
    data::Context& c = st.data();
    ASSERT_EQ(c.Access.SetRep.open(), Level::Benign);
    c.SER.RECORDNO = 1;
    ASSERT_EQ(c.Access.SetRep.fetch(data::SetRep::RecordNo_Key), Level::Benign);
    // The reminder depends on these settings as well as on the invoices. They are switched on
    // first, and the check that follows is still false because there is no invoice yet.
    c.SER.REBILLEXACT = 1;
    c.SER.EMAILINVOICE = 1;
    ASSERT_EQ(c.Access.SetRep.update(), Level::Benign);
    c.Access.SetRep.close();
    EXPECT_FALSE(frame::recurringInvoicesDue(c));

    ASSERT_EQ(c.Access.Invoice.open(), Level::Benign);
    const std::int32_t today = st.tw.world().today();
    auto add = [&](int no, int rebill, const char* cycle, std::int32_t date) {
        // Starts from an empty record, so that nothing from the invoice before it, such as its
        // cycle, carries over into the next.
        c.INV = data::Invoice{};
        c.INV.InvoiceNo = no;
        c.INV.ReBill = files::UInt8(rebill);
        c.INV.DISPLAYREBILLCYCLE = cycle;
        c.INV.Date = date;
        ASSERT_EQ(c.Access.Invoice.insert(), Level::Benign);
    };
    add(1, 1, "Daily", today);      // not yet
    add(2, 1, "None", today - 400); // never
    add(3, 0, "Daily", today - 5);  // not recurring
    // Three invoices and still nothing due, for three different reasons: the day has not passed,
    // the cycle is "None", or the recurring mark is missing. The third would be due by its date,
    // which was five days ago.
    EXPECT_FALSE(frame::recurringInvoicesDue(c));
    // One week back to the day is enough, so this single invoice turns the answer to true.
    add(4, 1, "1 Week", today - 7);
    c.Access.Invoice.close();
    EXPECT_TRUE(frame::recurringInvoicesDue(c));

    // Given before the frame opens, because the question comes when the splash closes and not when
    // an item is chosen.
    st.person.answers = {errors::Yes};
    st.openAsBoss();
    ASSERT_NE(st.frame->splash(), nullptr);
    st.frame->splash()->close();
    settle();
    EXPECT_TRUE(st.person.saw("You have recurring Invoices due.  Do you wish to Email them now?"));
    EXPECT_TRUE(st.started("Win:RecurringInvoice"));
}

TEST(FrameRoad, ClosingSignsOffAndOffersTheBackup)
{
    Station st;
    st.standIn("Win:ArchiveBackupDataFile");
    st.standIn("Upd:SetUp");
    // This code would bring up the setup form when the splash closes. It is set so that the test
    // can show the exit passing over that check.
    data::GLO().StartUp = 1;
    st.openAsBoss();
    ASSERT_NE(st.frame->splash(), nullptr);
    bool ended = false;
    // Connected before the exit, so that the test can tell a frame that is waiting for the backup
    // from one that has ended.
    QObject::connect(st.frame.get(), &frame::MainFrame::ended, [&ended] { ended = true; });
    st.person.answers = {errors::Yes};
    st.frame->action("File_Exit")->trigger();
    settle();
    EXPECT_TRUE(st.person.saw("Do you wish to backup your Data Files?"));
    // The sign-off does not wait for the backup: the handle is already 0 while the backup window
    // is still open and the frame visible.
    EXPECT_EQ(data::GLO().AppNumBuffer.APPNUM, 0);
    EXPECT_TRUE(st.started("Win:ArchiveBackupDataFile"));
    EXPECT_FALSE(st.started("Upd:SetUp")) << "the splash goes without its checks at exit";
    EXPECT_FALSE(st.person.saw("Please take a moment"));
    EXPECT_FALSE(ended) << "the frame waits for the backup";
    EXPECT_FALSE(st.frame->menuBar()->isEnabled());
    // Closing the backup window is what lets the frame finish. The signal and the hidden frame
    // below follow from it.
    for (QMdiSubWindow* s : st.frame->mdiArea()->subWindowList())
        if (s->widget() && s->widget()->objectName() == "Win:ArchiveBackupDataFile")
            s->widget()->close();
    settle();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(st.frame->isVisible());
}

// The frame's window of that procedure, or null.
QWidget* shownWindow(frame::MainFrame& f, const char* procedure)
{
    for (QMdiSubWindow* sub : f.mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == procedure)
            return sub->widget();
    return nullptr;
}

// With the backup offered at exit, Yes opens the backup; its Start writes the
// archive and the frame closes once it is done.
TEST(FrameRoad, ClosingWithTheBackupOfferedBacksUpThenCloses)
{
    Station st;
    // Only the setup form is replaced, in case closing the splash starts it. The backup window is
    // the real one in this test.
    st.standIn("Upd:SetUp");
    st.openAsBoss();
    ASSERT_NE(st.frame->splash(), nullptr);
    st.frame->splash()->close();
    settle();
    bool ended = false;
    QObject::connect(st.frame.get(), &frame::MainFrame::ended, [&ended] { ended = true; });
    st.person.answers = {errors::Yes};
    st.frame->action("File_Exit")->trigger();
    settle();
    ASSERT_TRUE(st.person.saw("Do you wish to backup your Data Files?"));
    QWidget* backup = shownWindow(*st.frame, "Win:ArchiveBackupDataFile");
    ASSERT_NE(backup, nullptr);
    EXPECT_FALSE(ended);
    // Read before Start is clicked, because the window goes away once the backup is done and takes
    // the field with it.
    const QString archive = backup->findChild<QLineEdit*>("TARGETARCHIVE")->text();
    testing_support::click(backup, "Start");
    settle();
    EXPECT_TRUE(st.person.saw("Your Data Files are Backed Up!"));
    EXPECT_TRUE(QFileInfo::exists(archive)) << archive.toStdString();
    EXPECT_TRUE(ended);
}

// A year kept in its archive comes back from the year-end menu, and the
// frame shows the settings of the restored files.
TEST(FrameRoad, RestoringAYearFromTheYearEndMenuBringsItBack)
{
    Station st;
    st.standIn("Upd:SetUp");
    st.openAsBoss();
    if (st.frame->splash())
        st.frame->splash()->close();
    settle();
    data::Context& c = st.data();
    c.SET.RECORDNO = 1;
    ASSERT_EQ(c.Access.SetUp.tryOpen(), files::Level::Benign);
    ASSERT_EQ(c.Access.SetUp.tryFetch(data::SetUp::RecordNo_Key), files::Level::Benign);
    // The record is written twice. This name goes into the archive, then "The Year After" replaces
    // it on disk, so finding the first name again at the end can only be the work of the restore.
    c.SET.COMPANYNAME = QStringLiteral("The Year Kept");
    ASSERT_EQ(c.Access.SetUp.tryUpdate(), files::Level::Benign);
    const QString year = st.tw.workPath("eoy/EOY2004.zip");
    QString why;
    ASSERT_TRUE(archive::backup(st.conn(), year, &why)) << why.toStdString();
    c.SET.COMPANYNAME = QStringLiteral("The Year After");
    ASSERT_EQ(c.Access.SetUp.tryUpdate(), files::Level::Benign);

    // Answers a message that comes up as the restore window opens, so it has to be ready before
    // the item is triggered.
    st.person.answers = {errors::Ok};
    st.frame->action("EndOfYear_RestorePreviousYears")->trigger();
    settle();
    QWidget* restore = shownWindow(*st.frame, "Win:ArchiveRestoreDataFile");
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->windowTitle(), QStringLiteral("Select Year to Restore..."));
    auto* entry = restore->findChild<QLineEdit*>("ZIPARCHIVENAME");
    // The field may already hold a proposed path. It is emptied so that the typed one does not end
    // up joined to it.
    entry->clear();
    testing_support::type(restore, "ZIPARCHIVENAME", year);
    // The answers are used in order: Yes to go ahead with the restore, then Ok to the message that
    // reports the end.
    st.person.answers = {errors::Yes, errors::Ok};
    testing_support::click(restore, "Start");
    settle();
    // From the year-end menu the message names the archive. From the file menu, further down, the
    // same window says "Your Data Files" instead, because it was started with code 0 and not 1.
    EXPECT_TRUE(st.person.saw(year + " Data Files are Restored!"));
    for (QMdiSubWindow* sub : st.frame->mdiArea()->subWindowList())
        EXPECT_TRUE(sub->isHidden()) << "left open: " << sub->windowTitle().toStdString();
    // The title is built from the setup record, so the old name in it shows that the frame has
    // read the restored files and not kept what it had in memory.
    EXPECT_TRUE(st.frame->windowTitle().endsWith("The Year Kept")) << st.frame->windowTitle().toStdString();
    EXPECT_TRUE(st.frame->menuBar()->isEnabled());

    // The file menu's restore, on the frame's own thread, offers the archive last used.
    st.person.answers = {errors::Ok};
    st.frame->action("FileMaintenance_RestoreDataFiles")->trigger();
    settle();
    restore = shownWindow(*st.frame, "Win:ArchiveRestoreDataFile");
    ASSERT_NE(restore, nullptr);
    // Nothing is typed this time. The path must have been remembered from the first restore, even
    // though the data files were replaced in between.
    EXPECT_EQ(restore->findChild<QLineEdit*>("ZIPARCHIVENAME")->text(), year);
    st.person.answers = {errors::Yes, errors::Ok};
    testing_support::click(restore, "Start");
    settle();
    EXPECT_TRUE(st.person.saw("Your Data Files are Restored!"));
    for (QMdiSubWindow* sub : st.frame->mdiArea()->subWindowList())
        EXPECT_TRUE(sub->isHidden()) << "left open: " << sub->windowTitle().toStdString();
    EXPECT_TRUE(st.frame->menuBar()->isEnabled());
}

TEST(FrameRoad, OpensOnTheWholeScreenFirstAndThenWhereItWasLeft)
{
    Station st;
    st.openAsBoss();
    EXPECT_TRUE(st.frame->isMaximized()) << "nothing stored yet";
    // A maximized window has no position worth keeping, so it is made normal before it is given
    // one.
    st.frame->showNormal();
    st.frame->setGeometry(30, 40, 640, 420);
    settle();
    // Read back after settling and not taken from the numbers above, because the window system may
    // adjust what was asked for.
    const QRect left = st.frame->geometry();
    st.frame->action("File_Exit")->trigger();
    settle();
    ASSERT_FALSE(st.frame->isVisible());

    // The first opening used up the scripted login. The operators are still on file, so only the
    // typing is filled in again.
    st.typed = {{"BOSS", "boss-pw"}};
    ASSERT_TRUE(st.open());
    EXPECT_FALSE(st.frame->isMaximized());
    EXPECT_EQ(st.frame->geometry(), left);
}

TEST(FrameRoad, ClosingClosesEachWindowThroughItsOwnClose)
{
    Station st;
    st.openAsBoss();
    if (QWidget* splash = st.frame->splash())
        splash->close();
    settle();
    st.frame->action("Tables_InvoicesTable")->trigger();
    settle();
    QTabBar* tabs = nullptr;
    for (QMdiSubWindow* sub : st.frame->mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == "Brw:Invoice")
            tabs = sub->widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr) << "the invoice list opened";
    ASSERT_GT(tabs->count(), 2);
    // Clicks the middle of the third tab. The count is checked first, because index 2 would have
    // no rectangle to click on otherwise.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    settle();
    ASSERT_EQ(tabs->currentIndex(), 2);

    st.frame->action("File_Exit")->trigger();
    settle();
    EXPECT_TRUE(st.frame->mdiArea()->subWindowList().isEmpty());
    settings::SettingsManager* s = data::Library::get().settings();
    ASSERT_NE(s, nullptr);
    // Tabs are counted from 0 on the screen and from 1 in the settings, so index 2 is stored as 3.
    // It is written as the list closes, so the value is there only if the frame closed the list
    // properly and did not just destroy it.
    EXPECT_EQ(s->fetchInt("Corvanta", "InvoiceTabChoice"), 3) << "the list kept its tab as it closed";
}

TEST(FrameRoad, ScreenshotOfTheFrameIsAPicture)
{
    Station st;
    st.openAsBoss();
    const QString file = st.tw.workPath("frame.png");
    ASSERT_TRUE(frame::saveScreenshot(st.frame.get(), file));
    QImage picture(file);
    EXPECT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 600);
    // frame.png is a file by now, so a path that treats it as a folder cannot be written. The
    // function has to return false for it.
    EXPECT_FALSE(frame::saveScreenshot(st.frame.get(), st.tw.workPath("frame.png/inside.png")));
}

} // namespace

// The previewer once it shows pages; null after five seconds.
static reportkit::Previewer* shownPreview()
{
    // 500 rounds of 10 milliseconds make the five seconds. qWait() keeps the event loop running,
    // which the report needs in order to get on, so a plain sleep would wait in vain.
    for (int i = 0; i < 500; ++i) {
        QTest::qWait(10);
        // Widgets in the whole program are searched, because the previewer may stand outside the
        // frame. It counts only once it has pages. An earlier preview that is still open would be
        // found as well, so close it before waiting for the next.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = qobject_cast<reportkit::Previewer*>(w); p && !p->pages().empty())
                return p;
    }
    return nullptr;
}

static QStringList previewTexts(const reportkit::Previewer* shown)
{
    // Joins the texts of the pages in page order, so a search does not depend on where the page
    // breaks fall.
    QStringList texts;
    for (const reportkit::Page& page : shown->pages().pages)
        texts << page.texts();
    return texts;
}

// The road to a listing: the menu opens the list, its Print button starts the
// listing, and with preview chosen the previewer shows the seeded methods.
TEST(FrameRoad, ShippingMethodListingPreviewsFromTheList)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    st.frame->action("FileMaintenance_BrowseShippingMethods")->trigger();
    settle();
    QWidget* list = nullptr;
    for (QMdiSubWindow* s : st.frame->mdiArea()->subWindowList())
        if (s->widget() && s->widget()->objectName() == "Brw:ShippingMethod")
            list = s->widget();
    ASSERT_TRUE(list);
    auto* print = list->findChild<QPushButton*>("Print");
    ASSERT_TRUE(print);
    ASSERT_TRUE(print->isVisible() && print->isEnabled());
    // With this at 1 a report goes to the previewer and not to the printer. It must be set before
    // the report starts.
    data::GLO().PrintPreview = 1;
    QTest::mouseClick(print, Qt::LeftButton);
    reportkit::Previewer* shown = shownPreview();
    ASSERT_TRUE(shown) << "no preview of the listing";
    const QStringList texts = previewTexts(shown);
    EXPECT_TRUE(texts.contains("Shipping Method Listing")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("UPS Grd")) << texts.join("|").toStdString();
}

// The road to a tax report: its menu item asks for the dates, the operator
// types a year, and the previewer shows that year's invoice by its country.
TEST(FrameRoad, TaxReportPreviewsFromItsMenuItem)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    {
        // A context of its own in a block, so that it is finished with the files before the menu
        // item starts the report.
        data::Context ctx(st.tw.world());
        ASSERT_EQ(ctx.Access.Customer.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ctx.CUS.CustomerNo = "C1";
        ctx.CUS.Country = "Freedonia";
        ASSERT_EQ(ctx.Access.Customer.insert(), Level::Benign);
        // Two invoices that differ in year and tax. Only the one from 2004 lies in the range typed
        // below, and the one from 2003 is there to be left out.
        for (int year : {2003, 2004}) {
            data::Invoice::table().clear(ctx.INV);
            ctx.INV.InvoiceNo = year;
            ctx.INV.CustomerNo = "C1";
            ctx.INV.Date = picture::date(year, 3, 10);
            // Year and Month are stored beside the date, and inserting the record here does not
            // fill them in from it, so they are set to match.
            ctx.INV.Year = year;
            ctx.INV.Month = 3;
            ctx.INV.Tax = year == 2004 ? 8.25 : 1;
            ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        }
    }
    data::GLO().PrintPreview = 1;
    st.frame->action("TaxAnnual_ByCountry")->trigger();
    QWidget* prompt = nullptr;
    // trigger() returns before the date prompt is there, so the test waits for it, for up to five
    // seconds, and stops as soon as it is visible.
    for (int i = 0; i < 500 && !prompt; ++i) {
        QTest::qWait(10);
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == "Win:AskforDay" && w->isVisible())
                prompt = w;
    }
    ASSERT_TRUE(prompt) << "no date prompt";
    type(prompt, "StartDate", "1/01/2004");
    type(prompt, "EndDate", "12/31/2004");
    testing_support::click(prompt, "OK");
    reportkit::Previewer* shown = shownPreview();
    ASSERT_TRUE(shown) << "no preview of the tax report";
    const QStringList texts = previewTexts(shown);
    EXPECT_TRUE(texts.contains("Tax Consolidation Report (By Country) - 2004")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("Freedonia")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("March 2004")) << texts.join("|").toStdString();
    EXPECT_FALSE(texts.contains("March 2003")) << texts.join("|").toStdString();
    // The month's line, the country's and the report's.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const QString& t) { return t.trimmed() == "8.25000"; }), 3)
        << texts.join("|").toStdString();
}

// A form taller than the frame at 1280x800 scrolls its pages: its OK stays
// inside the frame's area above the status bar, and a click on it saves what
// the operator typed.
TEST(FrameRoad, TallFormsKeepTheirOkInViewAt1280x800)
{
    Station st;
    {
        data::Context& c = st.data();
        ASSERT_EQ(c.Access.Customer.open(), Level::Benign);
        data::Customer::table().clear(c.CUS);
        // Primed before the other fields are filled in, so that the record gets its automatic
        // number first and the fields set afterwards stay as they are.
        ASSERT_EQ(c.Access.Customer.primeAutoInc(), Level::Benign);
        c.CUS.CustomerNo = "S000000001";
        c.CUS.LName = "Smith";
        ASSERT_EQ(c.Access.Customer.insert(), Level::Benign);
        c.Access.Customer.close();
    }
    st.openAsBoss();
    st.frame->splash()->close();
    // The frame opens maximized the first time. It has to be made normal before the new size can
    // take effect, and the size is then asserted because the rest of the test depends on it.
    st.frame->showNormal();
    st.frame->resize(1280, 800);
    st.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(st.frame.get()));
    settle();
    ASSERT_EQ(st.frame->size(), QSize(1280, 800));

    // The argument is used only for its type, so callers pass a null pointer of the form they
    // want. A form that is closed but not yet deleted does not count, since it must also be
    // visible.
    auto formIn = [&](auto* kind) -> decltype(kind) {
        for (QMdiSubWindow* s : st.frame->mdiArea()->subWindowList())
            if (auto* f = qobject_cast<decltype(kind)>(s->widget()); f && f->isVisible())
                return f;
        return nullptr;
    };
    auto okInView = [&](window::Form* form, const char* what) {
        QWidget* area = st.frame->mdiArea()->viewport();
        // Both rectangles are turned into screen coordinates, because the button and the area have
        // different parents. The whole button must lie inside, not just its top edge.
        const QRect visible(area->mapToGlobal(QPoint(0, 0)), area->size());
        QPushButton* ok = form->okButton();
        const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        EXPECT_TRUE(ok->isVisible()) << what;
        EXPECT_TRUE(visible.contains(button)) << what << ": OK at " << button.y() << "+" << button.height()
                                              << ", the frame's area ends at " << visible.bottom();
        // Makes sure the case is the one meant: the form at its natural height must not fit. On a
        // form that did fit, a visible OK would prove nothing about scrolling.
        EXPECT_GT(form->sizeHint().height(), visible.height()) << what << " is taller than the frame's area";
    };

    runtime::Runtime::get().start("Upd:SetUp");
    settle();
    tables::SetupForm* setup = formIn(static_cast<tables::SetupForm*>(nullptr));
    ASSERT_TRUE(setup);
    okInView(setup, "the setup form");
    type(setup, "FIRSTNAME", "Bea");
    QTest::mouseClick(setup->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(formIn(static_cast<tables::SetupForm*>(nullptr))) << "saved and closed";
    {
        // A new context reads the record from the file. The one used by the form, or the test's
        // own, could still hold the value in memory without its having been saved.
        data::Context c(st.tw.world());
        ASSERT_EQ(c.Access.SetUp.open(), Level::Benign);
        c.SET.RECORDNO = 1;
        ASSERT_EQ(c.Access.SetUp.fetch(data::SetUp::RecordNo_Key), Level::Benign);
        EXPECT_EQ(c.SET.FIRSTNAME.qstr(), "Bea");
    }

    auto* list = qobject_cast<lists::ListFrame*>(runtime::Runtime::get().start("Brw:Customer"));
    ASSERT_TRUE(list);
    settle();
    // The one customer added at the top is in the first row. Change acts on the current row, so it
    // is chosen before the click.
    list->list()->setCurrentRow(0);
    QTest::mouseClick(list->button("Change"), Qt::LeftButton);
    settle();
    tables::CustomerForm* customer = formIn(static_cast<tables::CustomerForm*>(nullptr));
    ASSERT_TRUE(customer);
    okInView(customer, "the customer form");
    type(customer, "Company", "Widgets Ltd");
    QTest::mouseClick(customer->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(formIn(static_cast<tables::CustomerForm*>(nullptr))) << "saved and closed";
    {
        data::Context c(st.tw.world());
        ASSERT_EQ(c.Access.Customer.open(), Level::Benign);
        c.CUS.CustomerNo = "S000000001";
        ASSERT_EQ(c.Access.Customer.fetch(data::Customer::CustomerNo_Key), Level::Benign);
        EXPECT_EQ(c.CUS.Company.qstr(), "Widgets Ltd");
    }
    st.frame->mdiArea()->closeAllSubWindows();
    settle();
}

// The date prompt once it stands; null after five seconds.
static QWidget* shownDatePrompt()
{
    // Waits because the prompt comes up some time after the item or button was triggered. The name
    // alone is not enough: a prompt that is built but hidden is not ready for typing.
    for (int i = 0; i < 500; ++i) {
        QTest::qWait(10);
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == "Win:AskforDay" && w->isVisible())
                return w;
    }
    return nullptr;
}

// Answers the date prompt with March 2004, as the operator types it.
static void answerMarch2004(QWidget* prompt)
{
    // The dates are typed month first. The range covers the whole month, and March 10, the day
    // used by the reports that call this, lies inside it.
    type(prompt, "StartDate", "3/01/2004");
    type(prompt, "EndDate", "3/31/2004");
    testing_support::click(prompt, "OK");
}

// A selection list's road: its menu item, the first row tagged, Print, the
// dates of March 2004; the previewer it ends in (null, with the failure said).
static reportkit::Previewer* previewFromSelection(Station& st, const char* action, const char* listName)
{
    st.frame->action(action)->trigger();
    settle();
    lists::ListFrame* list = nullptr;
    for (QMdiSubWindow* s : st.frame->mdiArea()->subWindowList())
        if (s->widget() && s->widget()->objectName() == listName)
            list = qobject_cast<lists::ListFrame*>(s->widget());
    if (!list) {
        // This function returns a pointer, and ASSERT works only in functions that return nothing.
        // The failure is added by hand and null returned, which the caller then asserts on.
        ADD_FAILURE() << "no list " << listName;
        return nullptr;
    }
    testing_support::click(list->button("Tag"));
    // Checked after the row is tagged, because a click on a disabled button does nothing and would
    // show up only later, as a missing date prompt.
    if (!list->button("Print")->isEnabled()) {
        ADD_FAILURE() << "Print is disabled in " << listName;
        return nullptr;
    }
    testing_support::click(list->button("Print"));
    QWidget* prompt = shownDatePrompt();
    if (!prompt) {
        ADD_FAILURE() << "no date prompt";
        return nullptr;
    }
    answerMarch2004(prompt);
    return shownPreview();
}

static QStringList trimmedTexts(const reportkit::Previewer* shown)
{
    // Figures on a report are padded with blanks to line them up. Trimming lets a test look for
    // "42.50" as a whole entry, since contains() on a list compares entire strings.
    QStringList t = previewTexts(shown);
    for (QString& s : t)
        s = s.trimmed();
    return t;
}

// The roads to the sales reports: the consolidation's menu item asks the
// dates; a sales person's totals go through the selection list, a tagged
// row and Print; the previewer shows the figures of each.
TEST(FrameRoad, SalesReportsPreviewFromTheirMenuItems)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    const std::int32_t day = picture::date(2004, 3, 10);
    {
        data::Context ctx(st.tw.world());
        ASSERT_EQ(ctx.Access.Finance.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Salesman.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        // The two reports are fed from different tables: the consolidation from this payment of
        // 42.50, the sales person's totals from the invoice of 123.45. The different amounts show
        // which record a figure came from.
        data::Finance::table().clear(ctx.FIN);
        ctx.FIN.Date = day;
        ctx.FIN.Year = 2004;
        ctx.FIN.Month = 3;
        ctx.FIN.DisplayPaymentTerms = "Visa";
        ctx.FIN.AmountPaid = 42.5;
        ASSERT_EQ(ctx.Access.Finance.insert(), Level::Benign);
        data::Salesman::table().clear(ctx.SAL);
        ctx.SAL.SalesNo = "R9";
        ctx.SAL.SALESMAN = "Rita Sales";
        ASSERT_EQ(ctx.Access.Salesman.insert(), Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.InvoiceNo = 77;
        // Must match the number of the sales person added above. This is what ties the invoice to
        // the name "Rita Sales" on the report.
        ctx.INV.SalesmanNo = "R9";
        ctx.INV.Date = day;
        ctx.INV.Year = 2004;
        ctx.INV.Month = 3;
        ctx.INV.TotalDue = 123.45;
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
    }
    data::GLO().PrintPreview = 1;

    st.frame->action("Consolidation_DailyTotals")->trigger();
    QWidget* prompt = shownDatePrompt();
    ASSERT_TRUE(prompt) << "no date prompt";
    answerMarch2004(prompt);
    reportkit::Previewer* shown = shownPreview();
    ASSERT_TRUE(shown) << "no preview of the consolidation";
    QStringList texts = trimmedTexts(shown);
    EXPECT_TRUE(texts.contains("Daily Sales Consolidation Report")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("42.50")) << texts.join("|").toStdString();
    // The first preview has to go before the second report is started, otherwise shownPreview()
    // could return it again and the texts would be those of the consolidation.
    shown->close();
    settle();

    shown = previewFromSelection(st, "Commissions_DailyWeeklyTotals", "Brw:GetSalesPersonPrintSale");
    ASSERT_TRUE(shown) << "no preview of the sales person's totals";
    texts = trimmedTexts(shown);
    EXPECT_TRUE(texts.contains("Rita Sales")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("123.45")) << texts.join("|").toStdString();
}

// Convert Data Files: the frame's windows close and its station leaves, the
// program runs while the frame stays live (the item returns at once), and the
// frame comes back registered, saying how it went.
TEST(FrameRoad, ConvertDataFilesRunsTheProgramAndReopens)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    st.frame->action("FileMaintenance_BrowseShippingMethods")->trigger();
    settle();
    ASSERT_FALSE(st.frame->mdiArea()->subWindowList().isEmpty());
    // The number under which this program is registered as a user of the data folder. It is 0
    // while it is not registered, and the conversion needs the folder to itself.
    const std::int64_t before = data::Library::get().stations()->self();
    ASSERT_NE(before, 0);

    st.person.answers = {errors::Ok};
    st.frame->action("FileMaintenance_ConvertDataFiles")->trigger();
    // Checked without settle(), because these three things must be true as soon as trigger()
    // returns: windows closed, menu blocked, station gone. Only the conversion goes on after that.
    EXPECT_TRUE(st.frame->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(st.frame->menuBar()->isEnabled()) << "blocked while the program runs";
    EXPECT_EQ(data::Library::get().stations()->self(), 0) << "the station left the folder";
    // Up to 600 waits of 50 milliseconds, 30 seconds in all, since a separate program has to run.
    // The menu bar becoming enabled again is the sign that the frame is back.
    for (int i = 0; i < 600 && !st.frame->menuBar()->isEnabled(); ++i)
        QTest::qWait(50);
    ASSERT_TRUE(st.frame->menuBar()->isEnabled());
    // The result is read from the status bar. If it differs, the messages the operator was shown
    // are printed to say why.
    EXPECT_EQ(st.frame->statusBar()->currentMessage(), "Your Data Files have been Converted.")
        << st.person.texts().join('\n').toStdString();
    const std::int64_t after = data::Library::get().stations()->self();
    EXPECT_NE(after, 0);
    EXPECT_NE(after, before) << "registered anew";
}

// The road to the best sellers: the menu item runs the count over the range
// the operator types, the count starts its report, the previewer shows the
// items highest first, and once it closes the scratch table is empty.
TEST(FrameRoad, BestSellersPreviewFromTheirRunAndLeaveNoRows)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    {
        data::Context ctx(st.tw.world());
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.InvoiceNo = 1;
        ctx.INV.Date = picture::date(2004, 3, 10);
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        // TOP-9 comes to 9 over two lines and LOW-1 to 1. LOW-1 is entered first and also comes
        // first by name, so only an order by quantity puts TOP-9 at the top.
        const struct {
            const char* stockNo;
            double quantity;
        } lines[] = {{"LOW-1", 1}, {"TOP-9", 4}, {"TOP-9", 5}};
        int item = 0;
        for (const auto& l : lines) {
            data::Description::table().clear(ctx.DEC);
            ctx.DEC.InvoiceNo = 1;
            ctx.DEC.ItemNo = ++item;
            ctx.DEC.StockNo = l.stockNo;
            ctx.DEC.QUANTITY = l.quantity;
            ctx.DEC.Date = picture::date(2004, 3, 10);
            ASSERT_EQ(ctx.Access.Description.insert(), Level::Benign);
        }
    }
    data::GLO().PrintPreview = 1;
    st.frame->action("BestSellers_ByQuantity")->trigger();
    QWidget* prompt = shownDatePrompt();
    ASSERT_TRUE(prompt) << "no date prompt";
    type(prompt, "StartDate", "1/01/2004");
    type(prompt, "EndDate", "12/31/2004");
    testing_support::click(prompt, "OK");
    reportkit::Previewer* shown = shownPreview();
    ASSERT_TRUE(shown) << "no preview of the best sellers";
    const QStringList texts = previewTexts(shown);
    EXPECT_TRUE(texts.contains("Inventory Best Sellers List")) << texts.join("|").toStdString();
    // The texts follow the order of the page, so the smaller index is the item printed higher up.
    EXPECT_LT(texts.indexOf("TOP-9"), texts.indexOf("LOW-1")) << texts.join("|").toStdString();
    QPointer<reportkit::Previewer> previewer(shown);
    shown->close();
    // The previewer is deleted some time after it closes, and the scratch rows are cleared after
    // that. The pointer becoming null is the sign to go on, again with a limit of five seconds.
    for (int i = 0; i < 500 && previewer; ++i)
        QTest::qWait(10);
    settle();
    // Opened only now, through a context of its own, so the count comes from the table as the
    // report left it.
    data::Context ctx(st.tw.world());
    ASSERT_EQ(ctx.Access.TempFile.open(), Level::Benign);
    EXPECT_EQ(ctx.Access.TempFile.records(), 0);
}

// The road to the co-op's order form: its menu item opens the vendor list,
// the operator tags a vendor and prints, answers the dates, and the
// previewer shows that vendor's items under the form's title.
TEST(FrameRoad, CoOpOrderFormPreviewsFromItsVendorList)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    const std::int32_t day = picture::date(2004, 3, 10);
    {
        data::Context ctx(st.tw.world());
        ASSERT_EQ(ctx.Access.Vendor.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Invoice.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.Description.open(), Level::Benign);
        data::Vendor::table().clear(ctx.VEN);
        // The invoice line below names its vendor by this same text, so the two must agree for the
        // line to appear on Acme's form.
        ctx.VEN.Vendor_ = "Acme";
        ASSERT_EQ(ctx.Access.Vendor.insert(), Level::Benign);
        data::Invoice::table().clear(ctx.INV);
        ctx.INV.InvoiceNo = 77;
        ctx.INV.Date = day;
        ASSERT_EQ(ctx.Access.Invoice.insert(), Level::Benign);
        data::Description::table().clear(ctx.DEC);
        ctx.DEC.InvoiceNo = 77;
        ctx.DEC.ItemNo = 1;
        ctx.DEC.StockNo = "W-100";
        ctx.DEC.VENDOR = "Acme";
        ctx.DEC.Date = day;
        ctx.DEC.QUANTITY = 3;
        ctx.DEC.PRICE = 4.5;
        // The amount is stored with the line: 3 at 4.50 make 13.50, which is the figure looked for
        // on the form.
        ctx.DEC.AMOUNT = 13.5;
        ASSERT_EQ(ctx.Access.Description.insert(), Level::Benign);
    }
    data::GLO().PrintPreview = 1;
    reportkit::Previewer* shown =
        previewFromSelection(st, "SoldConsolidation_CoOpReOrderForm", "Brw:GetVendorPrintLabelInventory");
    ASSERT_TRUE(shown) << "no preview of the co-op form";
    const QStringList texts = trimmedTexts(shown);
    for (const char* expected : {"CO-OP Order Form", "Acme", "W-100", "13.50"})
        EXPECT_TRUE(texts.contains(expected)) << expected << " in " << texts.join("|").toStdString();
}

// Printing from a list called from another list: the date prompt and the
// progress window come and go, and the preview's close brings the operator back
// to the list he printed from, not to the one beneath it.
TEST(FrameRoad, ClosingAPreviewGoesBackToTheListItWasPrintedFrom)
{
    Station st;
    st.openAsBoss();
    st.frame->splash()->close();
    settle();
    {
        data::Context ctx(st.tw.world());
        ASSERT_EQ(ctx.Access.Vendor.open(), Level::Benign);
        ASSERT_EQ(ctx.Access.PurDescription.open(), Level::Benign);
        data::Vendor::table().clear(ctx.VEN);
        ctx.VEN.Vendor_ = "Acme";
        ctx.VEN.InventoryPresent = 1;
        ASSERT_EQ(ctx.Access.Vendor.insert(), Level::Benign);
        data::PurDescription::table().clear(ctx.PUD);
        ASSERT_EQ(ctx.Access.PurDescription.primeAutoInc(), Level::Benign);
        // The purchase line belongs to the vendor by name. Without it the history would be empty
        // and there would be nothing to print.
        ctx.PUD.Vendor = "Acme";
        ctx.PUD.StockNo = "W1";
        ctx.PUD.PurOrderNo = 1;
        ctx.PUD.QUANTITY = 3;
        ctx.PUD.Date = picture::date(2004, 3, 10);
        ASSERT_EQ(ctx.Access.PurDescription.insert(), Level::Benign);
    }
    st.frame->action("Tables_VendorTable")->trigger();
    settle();
    auto listNamed = [&](const QString& name) -> QWidget* {
        for (QMdiSubWindow* s : st.frame->mdiArea()->subWindowList())
            if (s->widget() && s->widget()->objectName() == name)
                return s->widget();
        return nullptr;
    };
    QWidget* vendors = listNamed("Brw:Vendor");
    ASSERT_TRUE(vendors);
    // Opens the second list from the first, so that two lists lie in the frame. With only one, the
    // focus could not go back to the wrong place.
    QTest::mouseClick(vendors->findChild<QPushButton*>("Inventory"), Qt::LeftButton);
    settle();
    QWidget* history = listNamed("Brw:VendorInventoryHistory");
    ASSERT_TRUE(history);
    data::GLO().PrintPreview = 1;
    QTest::mouseClick(history->findChild<QPushButton*>("Print"), Qt::LeftButton);
    QWidget* prompt = shownDatePrompt();
    ASSERT_TRUE(prompt) << "no date prompt";
    type(prompt, "StartDate", "1/01/2004");
    type(prompt, "EndDate", "12/31/2004");
    testing_support::click(prompt, "OK");
    reportkit::Previewer* shown = shownPreview();
    ASSERT_TRUE(shown) << "no preview of the history";
    QPointer<reportkit::Previewer> previewer(shown);
    // Escape closes the preview as an operator would. The test then waits until the previewer is
    // deleted, because the list is brought forward after that.
    QTest::keyClick(shown, Qt::Key_Escape);
    for (int i = 0; i < 500 && previewer; ++i)
        QTest::qWait(10);
    settle();
    QMdiSubWindow* active = st.frame->mdiArea()->activeSubWindow();
    ASSERT_TRUE(active);
    // The list of vendors was opened first and is still there beneath, so a frame that simply
    // activated some remaining window could pick it. The name in the message tells which one came
    // forward.
    EXPECT_EQ(active->widget(), history) << active->widget()->objectName().toStdString();
}

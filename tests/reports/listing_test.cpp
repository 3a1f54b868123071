/*
 * Runs the shipping method, referer and category listings as a user would and compares the pages
 * they make with expected band texts. The usual path is: a Program gives a fresh set of tables, an
 * add helper fills them, GLO().PrintPreview picks preview or printer, and Started launches the
 * procedure by name and keeps its result. Data and settings must be in place before Started is
 * built, because its constructor starts the run. Short listings are checked line by line, while
 * the long ones are paused part way to look at the first page's preview. The tests share no state
 * beyond the constants and helpers here.
 */
#include "platform/picture/Picture.h"
#include "platform/report/Previewer.h"
#include "tests/reports/ReportTestSupport.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace report_tests;
using files::Level;

namespace {

// A run started as a list's Print button starts it; its end is kept.
struct Started {
    // A QPointer turns null when the procedure is deleted, so the waits below can tell a run that
    // has gone from one still working.
    QPointer<reports::ReportProcedure> proc;
    // Stays -1 until finished arrives, so any value from 0 up means the run has ended. The tests
    // below see 1 after printing and 2 after a closed preview, a cancel or a printer that is not
    // there.
    int response = -1;
    reportkit::PageList pages; // what the previewer showed

    explicit Started(const char* name)
    {
        QWidget* w = runtime::Runtime::get().start(QString::fromLatin1(name));
        // EXPECT with an early return, since the ASSERT macros cannot be used in a constructor.
        // Callers learn of a failed start from previewed(), or by testing proc.
        EXPECT_NE(w, nullptr) << name;
        if (!w)
            return;
        proc = w->findChild<reports::ReportProcedure*>();
        EXPECT_NE(proc, nullptr);
        // The slot writes through this, so a Started has to stay where it was built until the run
        // is over: keep it as a local and do not copy or move it.
        QObject::connect(proc, &reports::ReportProcedure::finished, [this](int r) { response = r; });
    }
    // Previewing: waits for the pages, keeps them and closes the previewer.
    bool previewed()
    {
        // The wait also ends when the procedure disappears, so a lost run fails at once instead of
        // using up the time limit. That is why proc is tested again before it is used.
        if (!settleUntil([&] { return !proc || proc->previewer(); }) || !proc)
            return false;
        // Pages are taken before close(), because closing ends the run and the previewer need not
        // outlive it.
        pages = proc->previewer()->pages();
        proc->previewer()->close();
        return settleUntil([&] { return response >= 0; });
    }
    bool ended()
    {
        return settleUntil([&] { return response >= 0; });
    }
};

// In this and the other add helpers a failed ASSERT leaves only the helper; the calling test goes
// on with the rows written so far.
void addShipping(Program& p, const std::vector<const char*>& names)
{
    data::Context ctx(p.tw.world());
    ASSERT_EQ(ctx.Access.Shipping.open(), Level::Benign);
    for (const char* n : names) {
        // One record buffer serves all the inserts, so the number is put back to 0 before each new
        // row.
        ctx.SHI.RECORDNO = 0;
        ctx.SHI.SHIPPINGMETHOD = n;
        ASSERT_EQ(ctx.Access.Shipping.insert(), Level::Benign) << n;
    }
}

void addReferers(Program& p, const std::vector<std::pair<const char*, const char*>>& rows)
{
    data::Context ctx(p.tw.world());
    ASSERT_EQ(ctx.Access.Referer.open(), Level::Benign);
    for (const auto& [shortName, fullName] : rows) {
        ctx.REF.RECORDNO = 0;
        ctx.REF.SHORTNAME = shortName;
        ctx.REF.FULLNAME = fullName;
        ASSERT_EQ(ctx.Access.Referer.insert(), Level::Benign) << shortName;
    }
}

void addCategories(Program& p, const std::vector<std::pair<const char*, const char*>>& categories,
                   const std::vector<std::pair<const char*, const char*>>& subs)
{
    data::Context ctx(p.tw.world());
    ASSERT_EQ(ctx.Access.Category.open(), Level::Benign);
    ASSERT_EQ(ctx.Access.SCategory.open(), Level::Benign);
    for (const auto& [kind, name] : categories) {
        ctx.CAT.RECORDNO = 0;
        ctx.CAT.PreCategoryFull = kind;
        ctx.CAT.CATEGORYNAME = name;
        ASSERT_EQ(ctx.Access.Category.insert(), Level::Benign) << name;
    }
    // A sub-category row names its category but not the kind, so one row can turn up under several
    // kinds that share a category name.
    for (const auto& [category, sub] : subs) {
        ctx.SCA.CATEGORY = category;
        ctx.SCA.SUBCATEGORY = sub;
        ASSERT_EQ(ctx.Access.SCategory.insert(), Level::Benign) << sub;
    }
}

// Builds the first trace entry of a page, with the columns already joined by " | ". The date comes
// from day 81000, so the comparison holds only while the listing runs on that same day.
std::string header(const char* title, const char* columns)
{
    return "header: " + std::string(title) + " | Run Date: | " +
           picture::format(u"@d2", 81000).trimmed().toStdString() + " | " + columns;
}

// Band names handed to trace() to be left out, so that only the body lines remain.
const std::set<QString> Heads = {"header", "footer"};

} // namespace

// Each listing walks its whole table in its key order, with its groups and
// counts, whatever query a list left in GLO:QBEFilter (which it leaves there).
TEST(ReferenceListings, printTheirTablesInKeyOrder)
{
    struct Case {
        const char* procedure;
        std::function<void(Program&)> fill;
        std::string header;
        Trace body;
    };
    // The empty string closing each body is the entry that trace() gives after the last line and
    // before the last page's footer. It is there even when a table has no rows.
    const Case cases[] = {
        {"Prn:ShippingMethodListing",
         [](Program& p) {
             // Entered out of order and in mixed case: the expected Air, post, UPS shows that the
             // key ignores case, as plain byte order would put UPS before post.
             addShipping(p, {"UPS", "Air", "post"});
         },
         header("Shipping Method Listing", "Shipping Method"),
         {"detail: Air", "detail: post", "detail: UPS", ""}},
        {"Prn:RefererListing",
         [](Program& p) {
             // The footer comes after each referer with a running count, so the two rows give 1
             // and then 2.
             addReferers(p, {{"ZZ", "Zed Magazine"}, {"AB", "Abbey Road"}});
         },
         header("Referer Listing", "Name | Long Name"),
         {"detail: AB | Abbey Road", "refererFooter: Total Referers: | 1", "detail: ZZ | Zed Magazine",
          "refererFooter: Total Referers: | 2", ""}},
        {"Prn:CategoryListing",
         [](Program& p) {
             // Nuts stands under two kinds and its Wing is printed under both. Bank and Washers
             // have no sub-category and get one blank detail, while Lost has no category to stand
             // under and is not printed. Both totals follow the detail lines: Carriage, Hex, Wing
             // and the blank one make 4 for INVENTORY.
             addCategories(p,
                           {{"INVENTORY", "Nuts"},
                            {"INVENTORY", "Bolts"},
                            {"VENDOR", "Nuts"},
                            {"CHECKBOOK", "Bank"},
                            {"INVENTORY", "Washers"}},
                           {{"Bolts", "Hex"}, {"Nuts", "Wing"}, {"Bolts", "Carriage"}, {"Orphans", "Lost"}});
         },
         header("Category Listing", "Group | Category | Sub Category"),
         {"kindHeader: CHECKBOOK", "categoryHeader: Bank", "detail",
          "kindFooter: Total Categories: | 1 | Total SubCategories: | 1", "kindHeader: INVENTORY",
          "categoryHeader: Bolts", "detail: Carriage", "detail: Hex", "categoryHeader: Nuts", "detail: Wing",
          "categoryHeader: Washers", "detail", "kindFooter: Total Categories: | 4 | Total SubCategories: | 4",
          "kindHeader: VENDOR", "categoryHeader: Nuts", "detail: Wing",
          "kindFooter: Total Categories: | 1 | Total SubCategories: | 1", ""}},
    };
    for (const Case& c : cases) {
        Program p;
        p.setRep();
        c.fill(p);
        data::GLO().PrintPreview = 1;
        // Applied to the shipping methods, this filter would leave no rows, so the expected lines
        // also prove that the listing ignores it.
        data::GLO().QBEFilter = "SHI:SHIPPINGMETHOD = 'nothing'";
        Started run(c.procedure);
        ASSERT_TRUE(run.previewed()) << c.procedure;
        ASSERT_EQ(run.pages.size(), 1) << c.procedure;
        // The case holds only the body. Header and footer go around it here, which is right only
        // because the page count was checked to be 1.
        Trace expected = c.body;
        expected.insert(expected.begin(), c.header);
        expected.push_back("footer: Page | 1 | of | 1");
        EXPECT_EQ(trace(run.pages), expected) << c.procedure;
        // mid(4) drops the "Prn:" prefix, so the golden pages go by a name such as
        // "refererlisting".
        testing_support::expectGolden(QString::fromLatin1(c.procedure).mid(4).toLower(), run.pages);
        EXPECT_EQ(run.response, 2) << "closed without printing";
        EXPECT_EQ(data::GLO().QBEFilter, "SHI:SHIPPINGMETHOD = 'nothing'") << c.procedure;
        EXPECT_EQ(run.pages[0].pageSize.id(), QPageSize::Letter);
        EXPECT_TRUE(p.person.shown.empty()) << p.person.captions().join(", ").toStdString();
    }
}

// Lines follow each other down the detail area from its top; the page bands
// stand at their places; a long table flows onto further pages, "of" the total.
TEST(ReferenceListings, linesAtTheirPlacesAndPagesOfPages)
{
    Program p;
    p.setRep();
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back(QStringLiteral("Method %1").arg(i, 2, 10, QLatin1Char('0')).toStdString());
    // Pointers are taken only once names is complete, since growing the vector could move its
    // strings and leave earlier pointers dangling. names must also outlive the addShipping call.
    std::vector<const char*> raw;
    for (const std::string& n : names)
        raw.push_back(n.c_str());
    addShipping(p, raw);
    data::GLO().PrintPreview = 1;
    Started run("Prn:ShippingMethodListing");
    ASSERT_TRUE(run.previewed());
    ASSERT_EQ(run.pages.size(), 2);
    // The third argument adds each band's top to its entry, as in "detail@1300: Method 00". Entry
    // 0 is the header, 1 to 44 are the lines and 45 is the footer.
    const Trace first = trace(run.pages, {}, true);
    EXPECT_EQ(first[0].substr(0, 11), "header@400:");
    EXPECT_EQ(first[1], "detail@1300: Method 00");
    // Each line is 200 high, so line n has its top at 1300 + 200 * n; Method 43 comes to 9900. The
    // other six of the 50 rows go to page 2.
    EXPECT_EQ(first[2], "detail@1500: Method 01");
    // 8900 / 200: 44 lines a page.
    EXPECT_EQ(first[44], "detail@9900: Method 43");
    EXPECT_EQ(first[45], "footer@10350: Page | 1 | of | 2");
    EXPECT_EQ(trace(run.pages, Heads).back(), "");
    EXPECT_EQ(trace(run.pages, {"header"}).back(), "footer: Page | 2 | of | 2");

    // The texts sit where their columns are, from the page's edge.
    const reportkit::Page& page = run.pages[0];
    // Band 0 is the header, so band 1 is the first detail. A band does not hold its texts but
    // gives the index of its first one in the page's flat item list.
    const reportkit::Placement& line = page.bands[1];
    const reportkit::Item& item = page.items[size_t(line.firstItem)];
    EXPECT_EQ(item.text, "Method 00");
    EXPECT_DOUBLE_EQ(item.rect.left(), 500);
    EXPECT_DOUBLE_EQ(item.rect.top(), 1300);
}

// No row: one page with header and footer all the same, completed; the
// footer's page numbers follow SER:PageNoDisplay (no SetRep record: hidden).
TEST(ReferenceListings, emptyTableGivesOnePageWithHeaderAndFooter)
{
    struct Case {
        const char* procedure;
        bool setRep;
        std::string footer;
    };
    const Case cases[] = {
        {"Prn:ShippingMethodListing", true, "footer: Page | 1 | of | 1"},
        {"Prn:RefererListing", true, "footer: Page | 1 | of | 1"},
        {"Prn:CategoryListing", false, "footer"},
    };
    for (const Case& c : cases) {
        Program p;
        if (c.setRep)
            p.setRep();
        // Sub-categories alone print nothing.
        addCategories(p, {}, {{"Bolts", "Hex"}});
        data::GLO().PrintPreview = 1;
        Started run(c.procedure);
        ASSERT_TRUE(run.proc);
        // Must be read before previewed(), whose wait lets the run move on.
        EXPECT_EQ(run.proc->window()->pctText()->text(), "% Completed") << "no number before a record is read";
        ASSERT_TRUE(run.previewed()) << c.procedure;
        const Trace t = trace(run.pages);
        // The three entries are the header, the empty closing entry and the footer.
        ASSERT_EQ(t.size(), 3u) << c.procedure;
        EXPECT_EQ(t[1], "") << c.procedure;
        EXPECT_EQ(t[2], c.footer) << c.procedure;
    }
}

// Printing directly: the pages go to SER:PaperPrinter and a PDF of them reads
// back; a printer that is not there is said, and the run is not completed.
TEST(ReferenceListings, printsOnTheSettingsPrinter)
{
    struct Case {
        const char* printer;
        int response;
        bool printed;
    };
    for (const Case& c : {Case{"Office", 1, true}, Case{"Warehouse", 2, false}}) {
        Program p;
        p.setRep([&](data::SetRep& ser) { ser.PaperPrinter = c.printer; });
        addReferers(p, {{"AB", "Abbey Road"}, {"WEB", "Search engine"}});
        data::GLO().PrintPreview = 0;
        Started run("Prn:RefererListing");
        ASSERT_TRUE(run.ended()) << c.printer;
        EXPECT_EQ(run.response, c.response) << c.printer;
        EXPECT_EQ(QFile::exists(p.printed()), c.printed) << c.printer;
        if (!c.printed) {
            // Ends the test here if there is no message, since the next line reads shown[0].
            ASSERT_EQ(p.person.shown.size(), 1u);
            EXPECT_TRUE(p.person.shown[0].text.contains("Warehouse")) << p.person.shown[0].text.toStdString();
            continue;
        }
        EXPECT_TRUE(p.person.shown.empty());
        // simplified() turns line breaks and runs of spaces into single spaces, so texts from
        // neighbouring columns can be matched as one phrase, such as "AB Abbey Road".
        const QString text = pdfText(p.printed()).simplified();
        EXPECT_TRUE(text.contains("Referer Listing")) << text.toStdString();
        EXPECT_TRUE(text.contains("AB Abbey Road")) << text.toStdString();
        EXPECT_TRUE(text.contains("Total Referers: 2")) << text.toStdString();
        EXPECT_TRUE(text.contains("Page 1 of 1")) << text.toStdString();
    }
}

// The lists' Print buttons find their listings by the names they carry.
TEST(ReferenceListings, registeredUnderTheNamesTheListsStart)
{
    Program p;
    // The three names are cased differently on purpose: the lookup has to find a procedure
    // whatever the case.
    for (const char* name : {"Prn:CategoryListing", "PRN:SHIPPINGMETHODLISTING", "prn:refererlisting"})
        EXPECT_TRUE(runtime::Runtime::get().hasProcedure(name)) << name;
}

namespace {

// Shipping methods "Method 00001" on, written in one go as a large book holds them.
void manyShippingMethods(Program& p, int n)
{
    data::Context ctx(p.tw.world());
    ASSERT_EQ(ctx.Access.Shipping.open(), Level::Benign);
    files::Connection& c = ctx.connection();
    // One transaction around all the inserts saves SQLite a commit for every row, which matters
    // with 20000 of them.
    c.exec(files::Store::Data, "BEGIN");
    files::Statement s =
        c.prepare(files::Store::Data, "INSERT INTO \"Shipping\" (\"RECORDNO\",\"SHIPPINGMETHOD\") VALUES (?,?)");
    for (int i = 1; i <= n; ++i) {
        s.bindInt(1, i);
        // Padding to five digits makes text order the same as number order, so Method 00001 is
        // first in the key. This holds up to 99999 rows.
        s.bindText(2, QStringLiteral("Method %1").arg(i, 5, 10, QLatin1Char('0')).toStdString());
        ASSERT_EQ(s.step(), SQLITE_DONE);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(s.get());
    }
    c.exec(files::Store::Data, "COMMIT");
}

// A long listing to the preview, held once its first pages are made, with
// its first page's preview up.
reportkit::Previewer* heldWithFirstPage(Started& run)
{
    if (!settleUntil([&] { return !run.proc || run.response >= 0 || run.proc->run()->pagesSoFar() >= 2; }) ||
        !run.proc || run.response >= 0)
        return nullptr;
    // Without the pause the run could finish while the test is still looking at the half-made
    // state.
    run.proc->run()->pause();
    settleUntil([&] { return run.proc->firstPagePreview() != nullptr; });
    return run.proc->firstPagePreview();
}

// Has to be long enough that the run is still busy when two pages are ready; at 44 lines a page it
// makes 455.
constexpr int LongListing = 20000;

} // namespace

// The first page shows while the rest are made: no paging and no printing
// meanwhile, and no page total yet; then the same window holds every page.
// While the run waits on the operator, another station can write.
TEST(LongListings, showTheirFirstPageWhileTheRestAreMade)
{
    Program p;
    p.setRep();
    manyShippingMethods(p, LongListing);
    data::GLO().PrintPreview = 1;
    Started run("Prn:ShippingMethodListing");
    reportkit::Previewer* shown = heldWithFirstPage(run);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->making());
    // previewer() stays null until all pages are made; until then the window is reached through
    // firstPagePreview().
    EXPECT_EQ(run.proc->previewer(), nullptr);
    EXPECT_TRUE(run.proc->window()->isVisible());
    EXPECT_FALSE(shown->findChild<QPushButton*>("print")->isEnabled());
    EXPECT_FALSE(shown->findChild<QToolButton*>("next")->isEnabled());
    ASSERT_EQ(shown->pages().size(), 1);
    // The mark holds the place of the page total until it is known, and must not show up in the
    // text.
    EXPECT_FALSE(shown->pages()[0].texts().join(u'|').contains(reportkit::PageTotalMark));
    EXPECT_EQ(trace(shown->pages(), Heads).front(), "detail: Method 00001");

    data::Context other(p.tw.world());
    ASSERT_EQ(other.Access.Shipping.open(), Level::Benign);
    other.SHI.RECORDNO = 0;
    // Sorts ahead of every "Method" row, so it falls behind the point the run has reached. The
    // page count below is 455 with or without it.
    other.SHI.SHIPPINGMETHOD = "A method added meanwhile";
    EXPECT_EQ(other.Access.Shipping.insert(), Level::Benign);

    run.proc->run()->resume();
    ASSERT_TRUE(settleUntil([&] { return !run.proc || run.proc->previewer(); }));
    ASSERT_TRUE(run.proc);
    EXPECT_EQ(run.proc->previewer(), shown);
    EXPECT_FALSE(shown->making());
    EXPECT_TRUE(shown->findChild<QPushButton*>("print")->isEnabled());
    // Rounds up: 20043 / 44 gives 455, of which the first 454 pages hold 19976 lines and the last
    // one 24.
    const int pages = (LongListing + 43) / 44;
    ASSERT_EQ(shown->pages().size(), pages);
    const std::string last = "footer: Page | " + std::to_string(pages) + " | of | " + std::to_string(pages);
    EXPECT_EQ(trace(shown->pages(), {"header"}).back(), last);
    // The first page is checked again by itself, because it was shown before the total was known
    // and must have it now.
    EXPECT_EQ(trace(reportkit::PageList{{shown->pages()[0]}}, {"header"}).back(),
              "footer: Page | 1 | of | " + std::to_string(pages));
    shown->close();
    ASSERT_TRUE(run.ended());
    EXPECT_EQ(run.response, 2);
}

// Closing the first page's preview, or cancelling in the progress window,
// stops the run: nothing is delivered and the preview goes.
TEST(LongListings, stopWhenTheirFirstPageIsClosedOrTheRunCancelled)
{
    for (const bool viaProgress : {false, true}) {
        SCOPED_TRACE(viaProgress ? "cancelled" : "closed");
        Program p;
        p.setRep();
        manyShippingMethods(p, LongListing);
        data::GLO().PrintPreview = 1;
        Started run("Prn:ShippingMethodListing");
        // A QPointer, so that the test can see the preview being deleted.
        QPointer<reportkit::Previewer> shown = heldWithFirstPage(run);
        ASSERT_NE(shown, nullptr);
        if (viaProgress) {
            // Sure to cancel; no partial preview.
            p.person.answers = {errors::Yes, errors::No};
            QTest::mouseClick(run.proc->window()->findChild<QPushButton*>("Progress:Cancel"), Qt::LeftButton);
        } else {
            shown->close();
        }
        ASSERT_TRUE(run.ended());
        EXPECT_EQ(run.response, 2);
        // The preview may go a little after the run reports its end, so this waits for it instead
        // of checking once.
        EXPECT_TRUE(settleUntil([&] { return !shown; }));
        EXPECT_TRUE(p.delivered.empty());
    }
}

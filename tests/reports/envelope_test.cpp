/*
 * Previews envelope reports and reads the resulting pages back by control name, checking
 * positions, page order and the wording of both addresses. Each test builds a LabelWorld, adjusts
 * its settings, adds customers and starts a report. A run uses up the tags of the customers it
 * prints, so a further run in the same world needs customers added after it. Two switches in
 * SetRep decide whether the return address and the bar code appear.
 */
#include "tests/reports/LabelWorld.h"

using namespace report_tests;

namespace {

// Gives the first item printed by the control, or null when the page has none, which the tests use
// to show that something was not printed. The pointer is into the page and is good only while the
// page lives.
const reportkit::Item* itemOf(const reportkit::Page& page, const char* control)
{
    for (const reportkit::Item& i : page.items)
        if (i.control == QLatin1String(control))
            return &i;
    return nullptr;
}

} // namespace

// Each of the fourteen on its envelope lying landscape, in its units: the
// addressee block and bar code where its layout puts them, the return
// address in the upper left, the name line at the lower left, one page per
// customer; the job's name as the layout gives it.
TEST(Envelopes, fourteenLayouts)
{
    struct Case {
        const char* size;
        bool reversed;
        QSizeF paper; // landscape, in the layout's units
        // Each point is the top left corner of the printed item.
        QPointF addressee, bar, name, returnLine;
        const char* title;
    };
    // Inch sizes are in thousandths of an inch, so 4 1/8 x 9 1/2 becomes 9500 by 4125; the C5, C6
    // and DL sizes are in millimetres. Size 10 not reversed is the only row titled "Envelopes". It
    // is also the only size whose addressee block moves when reversed, from 3500, 2125 to 2979,
    // 2042.
    const Case cases[] = {
        {"09 - 3 7/8 x 8 7/8\"", false, {8875, 3875}, {2979, 1917}, {2979, 1698}, {521, 3365}, {521, 250}, "EnvelopesReverse"},
        {"09 - 3 7/8 x 8 7/8\"", true, {8875, 3875}, {2979, 1917}, {2979, 1698}, {521, 3365}, {521, 250}, "EnvelopesReverse"},
        {"10 - 4 1/8 x 9 1/2\"", false, {9500, 4125}, {3500, 2125}, {3500, 1906}, {521, 3594}, {521, 250}, "Envelopes"},
        {"10 - 4 1/8 x 9 1/2\"", true, {9500, 4125}, {2979, 2042}, {2979, 1823}, {521, 3594}, {521, 250}, "EnvelopesReverse"},
        {"11 - 4 1/2 x 10 3/8\"", false, {10375, 4500}, {3417, 2208}, {3417, 1990}, {521, 4094}, {521, 250}, "EnvelopesReverse"},
        {"11 - 4 1/2 x 10 3/8\"", true, {10375, 4500}, {3417, 2208}, {3417, 1990}, {521, 4094}, {521, 250}, "EnvelopesReverse"},
        {"14 - 5 x 11 1/2\"", false, {11500, 5000}, {3979, 2656}, {3979, 2438}, {521, 4563}, {521, 250}, "EnvelopesReverse"},
        {"14 - 5 x 11 1/2\"", true, {11500, 5000}, {3979, 2656}, {3979, 2438}, {521, 4563}, {521, 250}, "EnvelopesReverse"},
        {"C5 - 162 x 229mm", false, {229, 162}, {67, 85}, {67, 79}, {13, 144}, {13, 6}, "EnvelopesReverse"},
        {"C5 - 162 x 229mm", true, {229, 162}, {67, 85}, {67, 79}, {13, 144}, {13, 6}, "EnvelopesReverse"},
        {"C6 - 114 x 162mm", false, {162, 114}, {36, 49}, {36, 43}, {13, 99}, {13, 6}, "EnvelopesReverse"},
        {"C6 - 114 x 162mm", true, {162, 114}, {36, 49}, {36, 44}, {13, 99}, {13, 6}, "EnvelopesReverse"},
        {"DL - 110 x 220mm", false, {220, 110}, {64, 47}, {64, 41}, {13, 95}, {13, 6}, "EnvelopesReverse"},
        {"DL - 110 x 220mm", true, {220, 110}, {64, 47}, {64, 41}, {13, 95}, {13, 6}, "EnvelopesReverse"},
    };
    LabelWorld w([](data::SetRep& s) {
        // At 1 this switch makes the return address print, whatever its name suggests; the next
        // test finds no company name until it is set.
        s.REMOVERETURNADDRESS = 1;
        s.UPSCSValue = 1;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + (c.reversed ? " reversed" : ""));
        w.customer("1", [](data::Customer& cus) {
            cus.SUpscsValue = "62701";
            cus.ATTN = "Ann Lee";
        }, true);
        w.customer("2", {}, true);
        // The size and the direction together choose which report is started.
        const QString name = reports::labels::envelopeReport(QString::fromLatin1(c.size), c.reversed);
        StartedRun run(name);
        QString title;
        // The title is read in a callback during the preview, while the procedure still exists to
        // be asked.
        ASSERT_TRUE(run.previewed(false, [&] { title = run.proc->job().title; }));
        EXPECT_EQ(title, QString::fromLatin1(c.title));
        ASSERT_EQ(run.pages.size(), 2);
        const reportkit::Page& page = run.pages[0];
        EXPECT_EQ(page.orientation, QPageLayout::Landscape);
        // The tolerance is in the layout's units: 0.6 mm on a DL envelope, 0.0006 inch on a size
        // 10.
        EXPECT_NEAR(page.size.width(), c.paper.width(), 0.6);
        EXPECT_NEAR(page.size.height(), c.paper.height(), 0.6);
        const auto at = [&](const char* control) {
            const reportkit::Item* i = itemOf(page, control);
            // A missing item gives -1, -1, a place no row expects, so the comparison fails instead
            // of following a null pointer.
            return i ? i->rect.topLeft() : QPointF(-1, -1);
        };
        EXPECT_EQ(at("GLO:CustomerCompany"), c.addressee);
        EXPECT_EQ(at("GLO:SUpsCsValue").x(), c.bar.x());
        // The bar code must start exactly at the layout's x but may sit lower than its y: for size
        // 10 not reversed, 1920 would pass and 1900 would fail.
        EXPECT_GE(at("GLO:SUpsCsValue").y(), c.bar.y());
        EXPECT_EQ(at("GLO:CustomerName"), c.name);
        EXPECT_EQ(at("COMPANYNAME"), c.returnLine);
        EXPECT_EQ(textOf(page, "GLO:CustomerName"), "ATTN: Ann Lee");
        EXPECT_EQ(textOf(run.pages[1], "GLO:CustomerCompany"), "Company 2");
        // The run has used up the tags of both customers.
        EXPECT_EQ(w.tags(1), 0);
        // The customers go with the run's end: each case adds them anew.
        data::Context ctx(w.tw.world());
        ctx.Access.Customer.open();
        for (const char* no : {"1", "2"}) {
            ctx.CUS.CustomerNo = no;
            // Deletes only a record that was really fetched, since the delete acts on the current
            // one.
            if (ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) == files::Level::Benign)
                ctx.Access.Customer.deleteRecord();
        }
    }
}

// Customers in the text order of their numbers; the return address and bar
// code by their switches; nothing tagged makes no page and says so.
TEST(Envelopes, orderSwitchesAndNothingTagged)
{
    LabelWorld w([](data::SetRep& s) { s.DisplayEnvelopeSize = "10 - 4 1/8 x 9 1/2\""; });
    // Added out of order on purpose. As text, 1000 comes before 20 and 20 before 300, while by
    // value 1000 would be last. Each has a bar code value, so a missing bar code is due to the
    // switch.
    for (const char* no : {"300", "1000", "20"})
        w.customer(no, [](data::Customer& c) { c.SUpscsValue = "62701"; });
    StartedRun off(QStringLiteral("Prn:EnvelopeNo10"));
    ASSERT_TRUE(off.previewed());
    QStringList companies;
    for (int n = 0; n < off.pages.size(); ++n) {
        const reportkit::Page& page = off.pages[n];
        companies << textOf(page, "GLO:CustomerCompany");
        EXPECT_EQ(textOf(page, "COMPANYNAME"), "");
        EXPECT_EQ(itemOf(page, "GLO:SUpsCsValue"), nullptr);
    }
    EXPECT_EQ(companies, (QStringList{"Company 1000", "Company 20", "Company 300"}));

    w.changeSetRep([](data::SetRep& s) {
        s.REMOVERETURNADDRESS = 1;
        s.UPSCSValue = 1;
    });
    // The first run used up the tags of the three earlier customers, so only this one prints and a
    // single page is expected.
    w.customer("5", [](data::Customer& c) { c.SUpscsValue = "62701"; });
    StartedRun on(QStringLiteral("Prn:EnvelopeNo10"));
    ASSERT_TRUE(on.previewed());
    ASSERT_EQ(on.pages.size(), 1);
    EXPECT_EQ(textOf(on.pages[0], "COMPANYNAME"), "Dunmere Trading");
    // Fatal, because the next line reads the item's bars through the pointer.
    ASSERT_TRUE(itemOf(on.pages[0], "GLO:SUpsCsValue"));
    EXPECT_EQ(itemOf(on.pages[0], "GLO:SUpsCsValue")->bars.size(), 32u);
    testing_support::expectGolden(QStringLiteral("envelope_no10"), on.pages);

    // No customer has been added since the last run, so nothing is tagged any more.
    StartedRun none(QStringLiteral("Prn:EnvelopeNo10"));
    ASSERT_TRUE(none.ended());
    EXPECT_EQ(none.response, 2);
    EXPECT_TRUE(w.person.saw(QStringLiteral("Nothing to Preview.")));
    // The two runs that had pages delivered one job each; the empty run adds none.
    EXPECT_EQ(w.delivered.size(), 2u);
}

// The return lines by tax system and address lines (the European country
// once, blank lines closed up, a company name cut to its 40 characters) and
// the addressee by the customer's record.
TEST(Envelopes, returnAddressAndAddresseeCases)
{
    // One row pairs a change to the company's settings and one to the customer with the lines
    // expected from them: from is the return address, to the addressee, both from top to bottom
    // without blanks.
    struct Case {
        const char* what;
        std::function<void(data::SetUp&)> company;
        std::function<void(data::Customer&)> customer;
        QStringList from, to;
    };
    const Case cases[] = {
        {"second line blank: the third closes up",
         [](data::SetUp& s) { s.ADDRESS3 = "Back Lot"; },
         [](data::Customer& c) { c.ATTN = "Ann Lee"; },
         {"Dunmere Trading", "1 Quay Street", "Back Lot", "Portland OR 97201  USA"},
         {"Company 1", "1 Main Street", "Springfield IL  62701", "ATTN: Ann Lee"}},
        {"two more lines",
         [](data::SetUp& s) {
             s.ADDRESS2 = "Unit 2";
             s.ADDRESS3 = "Back Lot";
         },
         [](data::Customer& c) {
             // With no company name, the first and last names take the top line as "Bo Diaz".
             c.Company = "";
             c.FName = "Bo";
             c.LName = "Diaz";
             c.Address2 = "Flat 3";
         },
         {"Dunmere Trading", "1 Quay Street", "Unit 2", "Back Lot", "Portland OR 97201  USA"},
         {"Bo Diaz", "1 Main Street", "Flat 3", "Springfield IL  62701"}},
        {"Canadian",
         [](data::SetUp& s) {
             // Under this system the postal code and country get a line of their own below city
             // and province, where the first case has them all on one line.
             s.DisplayTaxType = "Canadian (HST)";
             s.ADDRESS2 = "Unit 2";
             s.CITY = "Halifax";
             s.STATE = "NS";
             s.ZIPCODE = "B3H 1A1";
             s.COUNTRY = "Canada";
         },
         [](data::Customer& c) {
             c.City = "Moncton";
             c.State = "NB";
             c.ZipCode = "E1C 4M3";
             c.Country = "Canada";
         },
         {"Dunmere Trading", "1 Quay Street", "Unit 2", "Halifax NS", "B3H 1A1 Canada"},
         {"Company 1", "1 Main Street", "Moncton NB", "E1C 4M3 Canada"}},
        {"European",
         [](data::SetUp& s) {
             s.DisplayTaxType = "European (VAT)";
             // The first 40 characters end with the space after "Old", so the expected text stops
             // at that word, without the space.
             s.COMPANYNAME = "Dunmere Trading and Shipping of the Old Harbour";
             s.CITY = "Cork";
             // The county goes between city and code. The customer's line loses its state under
             // this system: "Springfield 62701", not "Springfield IL  62701".
             s.COUNTY = "Munster";
             s.ZIPCODE = "T12";
             s.STATE = "";
             s.COUNTRY = "Ireland";
         },
         {},
         {"Dunmere Trading and Shipping of the Old", "1 Quay Street", "Cork Munster T12   Ireland"},
         {"Company 1", "1 Main Street", "Springfield 62701"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so the address lines set by one do not show up in the next.
        LabelWorld w([](data::SetRep& s) { s.REMOVERETURNADDRESS = 1; });
        w.changeSetUp(c.company);
        w.customer("1", c.customer);
        StartedRun run(QStringLiteral("Prn:EnvelopeNoDL"));
        ASSERT_TRUE(run.previewed());
        ASSERT_EQ(run.pages.size(), 1);
        QStringList from, to;
        // The controls are read in the order of the lines and empty ones are skipped. The lists
        // therefore show the wording and order, not which control printed a line.
        for (const char* n : {"COMPANYNAME", "ADDRESSLINE", "ADDRESSLINE2", "ADDRESSLINE3", "CITYSTATEANDZIP"})
            if (const QString t = textOf(run.pages[0], QString::fromLatin1(n)); !t.isEmpty())
                from << t;
        // The name line is read last, so "ATTN: Ann Lee" stands at the end of the expected list.
        for (const char* n : {"GLO:CustomerCompany", "GLO:CustomerAddress", "GLO:CustomerAddress2",
                              "GLO:CustomerAddress3", "GLO:CustomerCityStateAndZip", "GLO:CustomerName"})
            if (const QString t = textOf(run.pages[0], QString::fromLatin1(n)); !t.isEmpty())
                to << t;
        EXPECT_EQ(from, c.from) << from.join('|').toStdString();
        EXPECT_EQ(to, c.to) << to.join('|').toStdString();
    }
}

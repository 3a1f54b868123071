#include "data/tagging/Tagging.h"
#include "shared/email/BulkMail.h"
#include "shared/email/CatalogueMail.h"
#include "shared/email/EmailText.h"
#include "shared/email/PurchaseOrderMail.h"
#include "tests/shared/MailOffice.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using email::CRLF;
using testing_support::DesktopStub;
using testing_support::Operator;
using testing_support::SmtpServer;
using testing_support::sp;
using testing_support::writeFile;

namespace {

// sampleCompany goes first so that the assignments below win over it. The samples call this on a
// plain record and Office hands it to setUp as a callback, so a changed value here moves the
// expected text at both levels.
void companyOf(data::SetUp& set)
{
    testing_support::sampleCompany(set);
    set.DisplayTaxType = "Canadian (GST/PST)";
    set.EMAILPOSUBJECT = "Purchase Order";
    set.EMAILPOMESSAGE = "Please confirm.";
    set.EMAILCATALOGESUBJECT = "Our Catalogue";
    set.EMAILCATALOGEMESSAGE = "This season's prices.";
    // 1 puts the message below the purchase order and 0 puts it above, as the variants test shows.
    // The catalogue text opens with its message although the value is 1 there too.
    set.EMAILMESSAGELOCATION = 1;
}

// These captions enter the compared texts character for character. PHONESTRING brings its own
// colon, for example, which is why the heading reads "Phone: #: 555-0100".
void captionsOf(data::SetRep& ser)
{
    ser.PHONESTRING = "Phone:";
    ser.PURCHASEORDERSTRING = "PURCHASE ORDER";
    ser.DATESTRING = "Date";
    ser.POGROUP2STRING = "SHIP TO";
    ser.ITNOSTRING = "IT#";
    ser.STOCKNOSTRING = "Part #";
    ser.QUANTITYSTRING = "Qty";
    ser.AMOUNTSTRING = "Amount";
    ser.PRICESTRING = "Price";
    ser.DESCRIPTIONSTRING = "Description";
    ser.SUBTOTALSTRING = "SubTotal:";
    ser.TOTALSTRING = "Total:";
}

// Purchase order 12 to Harbour Tools, contact Lee Marsh, two lines.
struct OrderSample {
    data::SetUp set;
    data::SetRep ser;
    data::PurOrder pur;
    std::vector<data::PurDescription> lines;
    // Present by default, so the vendor's address lines are printed. A test calls reset() to play
    // a vendor that could not be read.
    std::optional<fillin::VendorBlock> vendor = fillin::VendorBlock{};
    // Empty by default, and the text then goes from the vendor straight to the item captions.
    std::optional<fillin::ShipToBlock> shipTo;

    OrderSample()
    {
        companyOf(set);
        captionsOf(ser);
        pur.POrderNo = 12;
        pur.Date = 81000; // 10/05/2022
        // order() stores a vendor under this same name, and the window finds the address by it, so
        // the two must stay equal.
        pur.Vendor = "Harbour Tools";
        pur.FNAME = "Lee";
        pur.LNAME = "Marsh";
        pur.CustomerNo = "C100";
        pur.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        pur.CURRENCYSYMBOL = "$";
        pur.CURRENCYRATE = 1;
        // The figures belong together: line amounts 25 and 7.5 make COST 32.5, and SHIPPING 5
        // brings TOTALDUE to 37.5. TAX is in neither. Nothing here adds them up, so whoever
        // changes one must change the others by hand.
        pur.COST = 32.5;
        pur.SHIPPING = 5;
        pur.TAX = 2.6; // never shown
        pur.TOTALDUE = 37.5;
        pur.Memos = "Rush";
        data::PurDescription a;
        a.PurOrderNo = 12;
        a.ItemNo = 1;
        a.PARTNO = "P-100";
        // The part column prints PARTNO. If StockNo were printed in its place, this value would
        // break the exact comparison.
        a.StockNo = "NOT-SHOWN";
        a.QUANTITY = 2;
        a.AMOUNT = 25;
        a.DESCRIPTION = "Bolts";
        // Copied once the common fields are set, so the second line keeps order number 12 and the
        // StockNo marker.
        data::PurDescription b = a;
        b.ItemNo = 2;
        // Twenty characters against the five of P-100, so that a long and a short part number both
        // go through the padding.
        b.PARTNO = "ABCDEFGHIJKLMNOPQRST";
        b.QUANTITY = 1;
        b.AMOUNT = 7.5;
        b.DESCRIPTION = "Nuts";
        lines = {a, b};
        vendor->address = "8 Dock St";
        vendor->cityStateAndZip = "Port ON K3C 3D3";
        vendor->pocName = "Lee Marsh";
    }

    // Works on the fields as they stand at the call, so a test changes set, pur, vendor or shipTo
    // first and asks for the text afterwards. The pictures are made anew each time from the
    // order's own currency type and symbol.
    QString text() const
    {
        const email::DocumentPictures pics =
            email::documentPictures(set, pur.DISPLAYCURRENCYTYPE.qstr(), pur.CURRENCYSYMBOL.qstr(), {}, "@d2");
        return email::purchaseOrderText({set, ser, pur, lines, vendor, shipTo, pics});
    }
};

} // namespace

// Compares the whole text, so one blank or line end too many fails it. The vendor's address lines
// are padded to 40 characters: "8 Dock St" has 9 and gets 31 blanks, "Port ON K3C 3D3" has 15 and
// gets 25. The padding after a part number depends on its length: 38 blanks lie between P-100 and
// its quantity, but 12 after the twenty-character number.
TEST(PurchaseOrderText, inFixedColumnsWithoutTaxes)
{
    const OrderSample s;
    const QString rule(79, '_');
    const QString want = "Dunmere Supplies\r\n"
                         "12 Quay Road\r\n"
                         "Halden ON K1A 0B1  Canada\r\n"
                         "Phone: #: 555-0100\r\n"
                         "\r\nPURCHASE ORDER #: 00000012\r\n"
                         "Date:     10/05/2022\r\n"
                         "Vendor:\r\n"
                         "Lee Marsh\r\n"
                         "8 Dock St" +
                         sp(31) + "\r\nPort ON K3C 3D3" + sp(25) + "\r\nLee Marsh" + sp(31) +
                         "\r\n"
                         "\r\nIT#" +
                         sp(10) + "Part #" + sp(10) + "Qty" + sp(10) + "Amount" + sp(20) + "Description\r\n" + rule +
                         "\r\n"
                         "\r\n001       P-100" +
                         sp(15) + sp(15) + sp(8) + "2.00" + sp(8) + sp(14) + "25.00" + sp(4) +
                         "Bolts"
                         "\r\n002       ABCDEFGHIJKLMNOPQRST    " +
                         sp(8) + "1.00" + sp(9) + sp(15) + "7.50" + sp(4) + "Nuts\r\n" + rule +
                         "\r\n\r\n"
                         "SubTotal:  32.50" +
                         sp(10) + "  Shipping:5.00" + sp(11) + "  Total:  $37.50" + sp(9) +
                         "\r\nRush\r\n"
                         "\r\nPlease confirm.\r\n";
    EXPECT_EQ(s.text(), want);
    EXPECT_FALSE(s.text().contains("2.60")) << "no tax entry";
    // The flag decides whether the number is added to the subject; eightDigits fills it up with
    // leading zeros.
    EXPECT_EQ(email::documentSubject(s.set.EMAILPOSUBJECT.qstr(), true, email::eightDigits(12)),
              "Purchase Order #:00000012");
    EXPECT_EQ(email::documentSubject(s.set.EMAILPOSUBJECT.qstr(), false, email::eightDigits(12)), "Purchase Order");
}

TEST(PurchaseOrderText, variants)
{
    // No contact: the vendor's name; no shipping: no entry; message above.
    OrderSample plain;
    // An empty last name is enough to switch the line to the vendor's name, although FNAME still
    // holds "Lee".
    plain.pur.LNAME.clear();
    // TOTALDUE is left at 37.5. The $37.50 expected below shows that the total is taken from the
    // order and not added up again from its parts.
    plain.pur.SHIPPING = 0;
    plain.set.EMAILMESSAGELOCATION = 0;
    // Leaves out the company heading, so that the message can be the very start of the text.
    plain.set.EMAILDISPLAYBUSINESSADDRESS = 0;
    QString t = plain.text();
    EXPECT_TRUE(t.startsWith("Please confirm.\r\n\r\n\r\nPURCHASE ORDER #: 00000012\r\n")) << t.toStdString();
    EXPECT_TRUE(t.contains("Vendor:\r\nHarbour Tools\r\n"));
    // The vendor block's pocName is "Lee Marsh" as well and comes after the address, so the check
    // looks for the name directly in front of the address.
    EXPECT_FALSE(t.contains("Lee Marsh\r\n8 Dock")) << "the contact line is the vendor's own";
    EXPECT_TRUE(t.contains("SubTotal:  32.50" + sp(10) + "  Total:  $37.50"));
    EXPECT_TRUE(t.endsWith("\r\nRush\r\n"));

    // The ship-to part of the customer the order names; a vendor that could
    // not be read leaves its lines out.
    OrderSample shipped;
    // Removes the address lines alone. The contact line comes from the order itself and is still
    // expected.
    shipped.vendor.reset();
    shipped.shipTo = fillin::ShipToBlock{};
    shipped.shipTo->company = "Doe Works";
    shipped.shipTo->address = "4 Mill Lane";
    shipped.shipTo->name = "Pat Doe";
    t = shipped.text();
    EXPECT_TRUE(t.contains("Vendor:\r\nLee Marsh\r\n\r\nSHIP TO:\r\nDoe Works" + sp(31) + "\r\n4 Mill Lane" + sp(29) +
                           "\r\nPat Doe" + sp(33) + "\r\n\r\nIT#"))
        << t.toStdString();
    EXPECT_FALSE(t.contains("8 Dock St"));
}

namespace {

// The short description is the long one with "Short " in front, so the output tells which of the
// two was used.
data::Stock item(const char* no, double retail, double inStock, const char* description)
{
    data::Stock s;
    s.StockNo = no;
    s.Retail = retail;
    s.AmountInStock = inStock;
    s.Description = description;
    s.ShortDescription = QString("Short ") + description;
    return s;
}

// catalogueListed reads ser to choose the stock, and catalogueItem reads set. catalogueList is not
// given set, so tax and the choice of description are settled when an item is built. After a
// change to set or ser, items() has to be called again.
struct CatalogueSample {
    data::SetUp set;
    data::SetRep ser;
    CatalogueSample()
    {
        companyOf(set);
        captionsOf(ser);
        // Has to follow captionsOf, which sets the purchase order's "Part #" in the same field.
        ser.STOCKNOSTRING = "Stock #";
    }
    email::DocumentPictures pictures(const char* type = "x,xxx.xx", const char* symbol = "$") const
    {
        return email::documentPictures(set, type, symbol, {}, "@d2");
    }
    std::vector<email::CatalogueItem> items(const std::vector<data::Stock>& stock) const
    {
        std::vector<email::CatalogueItem> out;
        for (const data::Stock& s : stock)
            if (email::catalogueListed(s, ser))
                out.push_back(email::catalogueItem(s, set));
        return out;
    }
};

} // namespace

// Under this tax type the rate is added to the retail price: 10 becomes 11.00 and 7.5 becomes
// 8.25. The blanks at the end of "Gadget  " must be gone before the line end. The rule is 92
// characters wide here, against 79 on the purchase order.
TEST(CatalogueText, australianPricesWithTaxInFixedColumns)
{
    CatalogueSample s;
    s.set.DisplayTaxType = "Australia (GST)";
    s.set.CUSTOMERTAXRATE = 0.1;
    const auto items = s.items({item("ABCDEFGHIJKLMNOPQRST", 10, 1, "Widget"), item("AB", 7.5, 1, "Gadget  ")});
    const QString rule(92, '_');
    const QString want = "This season's prices.\r\n\r\n"
                         "\r\nIT#" +
                         sp(21) + "Stock #" + sp(18) + "Price" + sp(27) + "Description\r\n" + rule +
                         "\r\n"
                         "\r\n001       ABCDEFGHIJKLMNOPQRST    " +
                         sp(8) + sp(14) + "11.00" + sp(4) +
                         "Widget"
                         "\r\n002       AB" +
                         sp(18) + sp(18) + sp(9) + sp(15) + "8.25" + sp(4) + "Gadget\r\n" + rule + "\r\n\r\n";
    EXPECT_EQ(email::catalogueText(s.set, email::catalogueList(s.ser, items, s.pictures(), 1)), want);
}

TEST(CatalogueText, itemsAboveMinimumDescriptionsAndLongLists)
{
    CatalogueSample s;
    // D comes after the two items that the filter drops, so its number shows whether gaps are
    // closed: 004 in the full list, 002 in the filtered one. B and C try the filter with a stock
    // of zero and below zero.
    const std::vector<data::Stock> stock = {item("A", 1, 5, "In stock"), item("B", 1, 0, "None"),
                                            item("C", 1, -1, "Owed"), item("D", 1, 2, "Two left")};
    struct Case {
        const char* what;
        bool aboveMin;
        bool shortDescription;
        QStringList lines; // the start of each item line
    } cases[] = {
        {"every item", false, false, {"001       A", "002       B", "003       C", "004       D"}},
        {"only in stock, numbered without gaps", true, false, {"001       A", "002       D"}},
        {"short descriptions", true, true, {"001       A", "002       D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both settings must be in place before items() runs below, since the first filters the
        // stock and the second picks the description.
        s.ser.PRINTITEMSABOVEMIN = c.aboveMin;
        s.set.USESHORTDESCRIPTION = c.shortDescription;
        const QString list = email::catalogueList(s.ser, s.items(stock), s.pictures(), 1);
        QStringList got;
        // Item lines are the ones that begin with a digit; captions, rules and empty lines do not.
        // The size is tested first so that l[0] is not read on an empty line. Eleven characters
        // cover the ten-wide number field and the first letter of the stock number.
        for (const QString& l : list.split(CRLF))
            if (l.size() > 3 && l[0].isDigit())
                got << l.left(11);
        EXPECT_EQ(got, c.lines);
        EXPECT_EQ(list.contains("Short In stock"), c.shortDescription);
        EXPECT_EQ(list.contains("None"), !c.aboveMin);
    }

    // A list longer than the old 256000-character buffer is whole; past 999
    // the numbers widen.
    s.ser.PRINTITEMSABOVEMIN = 0;
    s.set.USESHORTDESCRIPTION = 0;
    std::vector<data::Stock> many;
    for (int i = 1; i <= 3000; ++i)
        many.push_back(item(qPrintable(QString("ITEM%1").arg(i, 5, 10, QChar('0'))), i, 1,
                            "A rather long description of the item, long enough to fill the line"));
    const QString list = email::catalogueList(s.ser, s.items(many), s.pictures(), 1);
    EXPECT_GT(list.size(), 256000);
    EXPECT_TRUE(list.contains("\r\n999       ITEM00999"));
    EXPECT_TRUE(list.contains("\r\n1000      ITEM01000"));
    EXPECT_TRUE(list.contains("\r\n3000      ITEM03000"));
    EXPECT_TRUE(list.endsWith("fill the line\r\n" + QString(92, '_') + "\r\n\r\n"));
}

// The two customers differ in currency type, symbol and rate, and they take turns, so keeping only
// the latest list would mean writing it again at each change. Eleven calls may write two lists. At
// rate 0.5 the price 10 becomes 5.00, with a point even under the type "x.xxx,xx".
TEST(CatalogueText, oneListPerCurrency)
{
    CatalogueSample s;
    email::CatalogueTexts texts(s.set, s.ser, s.items({item("A", 10, 1, "Widget")}));
    data::Customer home;
    home.DisplayCurrencyType = "x,xxx.xx";
    home.CurrencySymbol = "$";
    home.CurrencyRate = 1;
    data::Customer abroad = home;
    abroad.DisplayCurrencyType = "x.xxx,xx";
    abroad.CurrencySymbol = "€";
    abroad.CurrencyRate = 0.5;
    const QString first = texts.text(home);
    EXPECT_TRUE(first.contains("10.00" + sp(4) + "Widget")) << first.toStdString();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(texts.text(home), first);
        EXPECT_TRUE(texts.text(abroad).contains("5.00" + sp(4) + "Widget")) << texts.text(abroad).toStdString();
    }
    EXPECT_EQ(texts.listsWritten(), 2);
}

TEST(BulkPlan, blindCopiesInMessagesOfAtMostAHundredAndNobodyDropped)
{
    std::vector<email::BulkRecipient> r;
    for (int i = 1; i <= 1200; ++i)
        r.push_back({QString("C%1").arg(i), QString("c%1@customer.example").arg(i)});
    // Sits among the first hundred recipients. Part 0 must still hold a hundred addresses, so a
    // customer who is skipped takes up no place in a message.
    r.insert(r.begin() + 5, {"B1", "  "});
    r.push_back({"B2", ""});
    r.push_back({"X1", "not an address"});
    // The blank after the company's address is there on purpose; the address is expected without
    // it in both "to" and "from".
    const email::BulkPlan plan = email::bulkPlan("office@dunmere.example ", r, "", "");
    ASSERT_EQ(plan.parts.size(), 12u);
    int reached = 0;
    for (const email::BulkPart& p : plan.parts) {
        EXPECT_EQ(p.message.bcc.size(), 100);
        ASSERT_EQ(p.message.to.size(), 1);
        EXPECT_EQ(p.message.to[0].address, "office@dunmere.example");
        EXPECT_EQ(p.message.from.address, "office@dunmere.example");
        // A part names the customers behind its blind copies, one for each address, which ties a
        // message to the people it reaches.
        EXPECT_EQ(p.customers.size(), p.message.bcc.size());
        reached += int(p.customers.size());
    }
    EXPECT_EQ(reached, 1200);
    EXPECT_EQ(plan.parts[0].message.bcc[0].address, "c1@customer.example");
    EXPECT_EQ(plan.parts[11].message.bcc[99].address, "c1200@customer.example");
    EXPECT_EQ(plan.blank, QStringList({"B1", "B2"}));
    EXPECT_EQ(plan.invalid, QStringList({"X1"}));

    // The second argument is the number of messages handed over, and "|" separates the sentences
    // of the note. The blank and the unusable addresses are reported apart, each with its own
    // count.
    const QString note = email::bulkSummary(plan, 12, {}, false);
    EXPECT_TRUE(note.startsWith("12 of 12 messages were handed to the mail client.")) << note.toStdString();
    EXPECT_TRUE(note.contains("|2 tagged customers have no e-mail address and were left out: B1, B2"));
    EXPECT_TRUE(note.contains("|1 tagged customers have an e-mail address that cannot be used"));
    EXPECT_TRUE(note.endsWith("|The customers not reached stay tagged."));

    // Nobody to reach: the company's own message, for the operator to address.
    const email::BulkPlan none = email::bulkPlan("office@dunmere.example", {}, "", "");
    // An empty list still gives one part. Nobody was left out, so the note ends after its first
    // sentence and says nothing of tags.
    ASSERT_EQ(none.parts.size(), 1u);
    EXPECT_TRUE(none.parts[0].message.bcc.isEmpty());
    EXPECT_EQ(email::bulkSummary(none, 1, {}, false), "1 of 1 messages were handed to the mail client.");
}

namespace {

// The mail office with the sample company and captions.
struct Office : testing_support::MailOffice {
    // Uses EXPECT because the ASSERT macros of GoogleTest cannot be used in a constructor. setUp
    // takes a function that edits the settings, and a later call builds on the earlier ones: after
    // a test has set MakePDF, the messages from companyOf still hold.
    Office()
    {
        runTimeoutMs = 120000;
        for (files::FileManager* f : {&db.Access.SetUp, &db.Access.SetRep, &db.Access.Customer, &db.Access.PurOrder,
                                      &db.Access.PurDescription, &db.Access.Vendor, &db.Access.Stock})
            EXPECT_EQ(f->open(), files::Level::Benign);
        db.Relate.TagFilePos_.open();
        setUp(companyOf);
        setRep(captionsOf);
    }

    // Customers in one transaction; a blank rate is 1.
    void customers(const std::vector<std::array<const char*, 3>>& rows, double rate = 1)
    {
        files::Connection& c = db.connection();
        // One transaction for the whole batch; without it SQLite would commit each insert by
        // itself, and the bulk test stores about 1200 rows.
        c.exec(files::Store::Data, "BEGIN");
        files::Statement st = c.prepare(
            files::Store::Data, "INSERT INTO \"Customer\" (\"CustomerNo\",\"Company\",\"EmailAddress\","
                                "\"DisplayCurrencyType\",\"CurrencySymbol\",\"CurrencyRate\") VALUES (?,?,?,?,?,?)");
        for (const auto& r : rows) {
            // A row holds the customer number, the e-mail address and the currency type. All six
            // values are bound for each row, because a reset statement keeps its old bindings.
            st.bindText(1, r[0]);
            st.bindText(2, std::string("Company ") + r[0]);
            st.bindText(3, r[1]);
            st.bindText(4, r[2]);
            st.bindText(5, std::string(r[2]) == "x.xxx,xx" ? "€" : "$");
            st.bindReal(6, rate);
            st.step();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the next row depends on this call.
            sqlite3_reset(st.get());
        }
        c.exec(files::Store::Data, "COMMIT");
    }
    // Adds to the tags already set and clears none. A number without a customer record is accepted
    // too, which the tests use for a deleted customer. The flush stays last, after all the tags
    // are set.
    void tag(const QStringList& customers)
    {
        data::STREAMTAGPOS_(db);
        for (const QString& c : customers)
            data::SETTAGPOS_(db, data::CustomerTags, c.toStdString());
        ASSERT_TRUE(data::FLUSHTAGPOS_(db));
    }
    bool tagged(const char* customer) { return data::GETTAGPOS_(db, data::CustomerTags, customer) == 1; }
    // Fills the record buffers of db and inserts from them. A failed ASSERT leaves only this
    // helper, and the calling test goes on with whatever was stored by then.
    void order()
    {
        const OrderSample s;
        db.VEN = data::Vendor{};
        db.VEN.Vendor_ = "Harbour Tools";
        db.VEN.Address = "8 Dock St";
        ASSERT_EQ(db.Access.Vendor.insert(), files::Level::Benign);
        db.PUR = s.pur;
        ASSERT_EQ(db.Access.PurOrder.insert(), files::Level::Benign);
        // Read back from the buffer after the insert, because the order lines and the tests rely
        // on the number still being 12.
        ASSERT_EQ(db.PUR.POrderNo, 12);
        for (const data::PurDescription& d : s.lines) {
            db.PUD = d;
            ASSERT_EQ(db.Access.PurDescription.insert(), files::Level::Benign);
        }
    }
    // Fetches the order again by its number, so the result is the stored mark and not a value left
    // in the buffer. It overwrites db.PUR.
    std::string printed(int n)
    {
        db.PUR.POrderNo = n;
        EXPECT_EQ(db.Access.PurOrder.tryFetch(data::PurOrder::POrderNo_Key), files::Level::Benign);
        return db.PUR.Printed.str();
    }
};

} // namespace

// Runs the window twice to show that the mark follows the server's answer. The first recipient is
// refused with 550, so the operator is told and the order stays unmarked. Only the address is set
// anew for the second run, which is accepted and leaves "E".
TEST(EmailPurchaseOrder, textFormIsMarkedOnlyAfterTheServerTookIt)
{
    Office o;
    ASSERT_GT(o.server.port, 0) << "the loopback server did not start";
    o.order();
    data::GLO().PurchaseOrderNo = 12;
    data::GLO().VendorEmailAddress = "refused@vendor.example";
    data::GLO().SendEmail = 1;

    ASSERT_TRUE(o.run("WIN:EMAILPURCHASEORDER"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_TRUE(o.person.shown[0].text.contains("Purchase order 00000012 was not sent"))
        << o.person.shown[0].text.toStdString();
    EXPECT_TRUE(o.person.shown[0].text.contains("550"));
    EXPECT_EQ(o.printed(12), "");

    data::GLO().VendorEmailAddress = "sales@vendor.example";
    o.person.shown.clear();
    ASSERT_TRUE(o.run("WIN:EMAILPURCHASEORDER"));
    EXPECT_TRUE(o.person.shown.empty()) << o.person.texts().join(" / ").toStdString();
    ASSERT_EQ(o.server.count(), 1);
    const QJsonObject got = o.server.received(1);
    EXPECT_EQ(got["to"].toString(), "sales@vendor.example");
    EXPECT_EQ(got["subject"].toString(), "Purchase Order #:00000012");
    const QString text = got["text"].toString();
    EXPECT_TRUE(text.contains("PURCHASE ORDER #: 00000012")) << text.toStdString();
    EXPECT_TRUE(text.contains("Vendor:\r\nLee Marsh\r\n8 Dock St")) << "the vendor read by its name";
    EXPECT_TRUE(text.contains("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(o.printed(12), "E");
    // The request set to 1 above must be back at 0 once the order has gone out.
    EXPECT_EQ(data::GLO().SendEmail, 0);
}

TEST(EmailPurchaseOrder, pdfUnderItsOwnNameAndFailuresSendNothing)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.order();
    o.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    const QString pdf = email::purchaseOrderPdfPath(o.tw.world(), 12);
    EXPECT_TRUE(pdf.endsWith("/Pdf/PO00000012.pdf"));
    writeFile(pdf, "%PDF-1.4\n" + QByteArray(2000, 'x'));

    // Order number and address are passed as arguments here, where the test above sets them in the
    // globals.
    ASSERT_TRUE(o.run("WIN:EMAILPURCHASEORDER", {{"PurchaseOrderNo", 12}, {"EmailAddress", "sales@vendor.example"}}));
    ASSERT_EQ(o.server.count(), 1) << o.person.texts().join(" / ").toStdString();
    const QJsonArray atts = o.server.received(1)["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0]["filename"].toString(), "PO00000012.pdf");
    // With the PDF attached, the body is the message alone and the order is not written out in it.
    EXPECT_EQ(o.server.received(1)["text"].toString().trimmed(), "Please confirm.");

    // Order 99 is not stored, and the text form says so. Order 13 is not stored either, but with
    // MakePDF set the complaint is about the missing file PO00000013.pdf.
    struct Case {
        const char* what;
        bool makePdf;
        int order;
        QString shownHas;
    } cases[] = {{"no such order", false, 99, "Purchase order 00000099 does not exist."},
                 {"no PDF file", true, 13, "PO00000013.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        o.setUp([&](data::SetUp& s) { s.MakePDF = c.makePdf; });
        o.person.shown.clear();
        ASSERT_TRUE(
            o.run("WIN:EMAILPURCHASEORDER", {{"PurchaseOrderNo", c.order}, {"EmailAddress", "sales@vendor.example"}}));
        ASSERT_EQ(o.person.shown.size(), 1u);
        EXPECT_TRUE(o.person.shown[0].text.contains(c.shownHas)) << o.person.shown[0].text.toStdString();
    }
    // Still the one message sent before the loop, so neither case reached the server.
    EXPECT_EQ(o.server.count(), 1);
    EXPECT_EQ(o.printed(12), "") << "the PDF form leaves the mark to the report";
}

// Blank subject: the mailing goes to the desktop client, which the stand-in
// records (one call per message handed over).
TEST(EmailCustomerBulk, twelveHundredTaggedCustomersGiveTwelveMessages)
{
    Office o;
    DesktopStub stub;
    std::vector<std::array<const char*, 3>> rows;
    std::vector<std::string> texts;
    texts.reserve(2400);
    QStringList all;
    // The customer numbers are padded to four digits so that text order equals number order.
    // Unpadded, C10 would sort before C2, and the first and last addresses expected below would
    // not hold. The addresses themselves need no padding.
    for (int i = 1; i <= 1200; ++i) {
        texts.push_back(QString("C%1").arg(i, 4, 10, QChar('0')).toStdString());
        texts.push_back(QString("c%1@customer.example").arg(i).toStdString());
        all << QString::fromStdString(texts[texts.size() - 2]);
    }
    // rows keeps bare pointers into texts, so it is filled only once texts is complete; a vector
    // that still grew could move its strings. texts also has to outlive the call to customers.
    for (std::size_t i = 0; i < texts.size(); i += 2)
        rows.push_back({texts[i].c_str(), texts[i + 1].c_str(), "x,xxx.xx"});
    rows.push_back({"B001", "", "x,xxx.xx"});
    rows.push_back({"B002", " ", "x,xxx.xx"});
    o.customers(rows);
    // B002 is tagged before B001, yet the note must name them in number order. GONE has no
    // customer record and is not counted among those left out.
    o.tag(all + QStringList{"B002", "B001", "GONE"});

    ASSERT_TRUE(o.run("Win:EmailCustomerBulk"));
    ASSERT_EQ(stub.calls(), 12) << o.person.texts().join(" / ").toStdString();
    for (int n = 0; n < 12; ++n) {
        const QStringList args = stub.call(n);
        EXPECT_EQ(args.count("--bcc"), 100);
        EXPECT_EQ(args.back(), "office@dunmere.example") << "the company is the visible recipient";
        EXPECT_FALSE(args.contains("--subject")) << "the operator writes it";
    }
    EXPECT_EQ(stub.call(0)[stub.call(0).indexOf("--bcc") + 1], "c1@customer.example") << "customer-number order";
    EXPECT_TRUE(stub.call(11).contains("c1200@customer.example"));
    EXPECT_EQ(o.server.count(), 0);

    EXPECT_FALSE(o.tagged("C0001"));
    EXPECT_FALSE(o.tagged("C1200"));
    EXPECT_TRUE(o.tagged("B001")) << "left out, so still tagged";
    EXPECT_TRUE(o.tagged("B002"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    const QString note = o.person.shown[0].text;
    EXPECT_TRUE(note.startsWith("12 of 12 messages were handed to the mail client.")) << note.toStdString();
    EXPECT_TRUE(note.contains("2 tagged customers have no e-mail address and were left out: B001, B002"));
}

TEST(EmailCustomerBulk, aRefusedHandOverKeepsTheTags)
{
    Office o;
    DesktopStub stub;
    o.customers({{"C1", "ann@customer.example", "x,xxx.xx"}});
    o.tag({"C1"});
    qputenv("MAIL_STUB_EXIT", "3");
    ASSERT_TRUE(o.run("Win:EmailCustomerBulk"));
    EXPECT_TRUE(o.tagged("C1"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_TRUE(o.person.shown[0].text.startsWith("0 of 1 messages were handed to the mail client.|Message 1 was "
                                                  "not handed over: No desktop mail client was found."))
        << o.person.shown[0].text.toStdString();

    // Nothing tagged: the note, then the company's own message.
    data::NEWTAGPOS_(o.db, data::CustomerTags);
    // Without this the second run would be refused as well.
    qunsetenv("MAIL_STUB_EXIT");
    o.person.shown.clear();
    ASSERT_TRUE(o.run("Win:EmailCustomerBulk"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_EQ(o.person.shown[0].caption, "No Records");
    // The refused hand-over counted as a call too, so the message of the second run is call 1.
    ASSERT_EQ(stub.calls(), 2);
    EXPECT_EQ(stub.call(1).count("--bcc"), 0);
}

TEST(EmailCustomerCatalogTagged, eachCustomerInItsCurrencyAndOnlyTakenTagsCleared)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.setUp([](data::SetUp& s) {
        s.DisplayTaxType = "Australia (GST)";
        s.CUSTOMERTAXRATE = 0.1;
    });
    for (const data::Stock& s : {item("WIDGET", 10, 3, "Widget"), item("GADGET", 4, 0, "Gadget")}) {
        o.db.STO = s;
        ASSERT_EQ(o.db.Access.Stock.insert(), files::Level::Benign);
    }
    o.customers({{"C1", "ann@customer.example", "x,xxx.xx"}});
    // The rate applies to both rows. C3 is therefore quoted 10 plus a tenth, times 2, which is the
    // 22.00 looked for below.
    o.customers({{"C2", "refused@customer.example", "x.xxx,xx"}, {"C3", "cy@customer.example", "x.xxx,xx"}}, 2);
    // Tagged backwards, while the messages are expected in customer-number order. GONE does not
    // count, so the note speaks of three e-mails and not four.
    o.tag({"C3", "C2", "C1", "GONE"});

    ASSERT_TRUE(o.run("Win:EmailCustomerCatalogTagged"));
    ASSERT_EQ(o.server.count(), 2) << o.person.texts().join(" / ").toStdString();
    const QJsonObject first = o.server.received(1);
    EXPECT_EQ(first["to"].toString(), "ann@customer.example");
    EXPECT_EQ(first["subject"].toString(), "Our Catalogue") << "never a number";
    EXPECT_TRUE(first["text"].toString().startsWith("This season's prices.\r\n\r\n"));
    EXPECT_TRUE(first["text"].toString().contains("11.00" + sp(4) + "Widget"));
    // The gadget has nothing in stock and is listed all the same, as PRINTITEMSABOVEMIN is not set
    // in this test.
    EXPECT_TRUE(first["text"].toString().contains("4.40" + sp(4) + "Gadget"));
    // The refused message to C2 leaves no entry, so the second one received is C3's.
    EXPECT_EQ(o.server.received(2)["to"].toString(), "cy@customer.example");
    EXPECT_TRUE(o.server.received(2)["text"].toString().contains("22.00" + sp(4) + "Widget"))
        << o.server.received(2)["text"].toString().toStdString();
    EXPECT_FALSE(o.tagged("C1"));
    EXPECT_TRUE(o.tagged("C2")) << "refused, so still tagged";
    EXPECT_FALSE(o.tagged("C3"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    const QString note = o.person.shown[0].text;
    EXPECT_TRUE(note.startsWith("2 of 3 catalogue e-mails were sent.|The catalogue to customer C2 was not sent: "))
        << note.toStdString();
    EXPECT_TRUE(note.contains("550"));

    // The PDF form: the catalogue file must be there; then it goes as Catalog.pdf.
    o.setUp([](data::SetUp& s) { s.MakePDF = 1; });
    // C2 is still tagged from the run above, so there is somebody to write to and the missing file
    // is what stops this run.
    o.person.shown.clear();
    ASSERT_TRUE(o.run("Win:EmailCustomerCatalogTagged"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_TRUE(o.person.shown[0].text.contains("Catalog.pdf is missing.|Nothing was sent."));
    EXPECT_EQ(o.server.count(), 2);

    writeFile(email::cataloguePdfPath(o.tw.world()), "%PDF-1.4\n" + QByteArray(1000, 'x'));
    // C2 stays tagged beside C1 and is tried again. The count goes up by one only, from 2 to 3,
    // and C2 keeps its tag.
    o.tag({"C1"});
    o.person.shown.clear();
    ASSERT_TRUE(o.run("Win:EmailCustomerCatalogTagged"));
    ASSERT_EQ(o.server.count(), 3) << o.person.texts().join(" / ").toStdString();
    const QJsonArray atts = o.server.received(3)["attachments"].toArray();
    ASSERT_EQ(atts.size(), 1);
    EXPECT_EQ(atts[0]["filename"].toString(), "Catalog.pdf");
    EXPECT_EQ(o.server.received(3)["text"].toString().trimmed(), "This season's prices.");
    EXPECT_TRUE(o.tagged("C2"));
}

// The one stored customer is not tagged, and the one tag has no customer, so nobody is left to
// write to. The bulk mailing still hands over the company's own message in such a case; here the
// note is all that happens.
TEST(EmailCustomerCatalogTagged, nothingTaggedSendsNothing)
{
    Office o;
    ASSERT_GT(o.server.port, 0);
    o.customers({{"C1", "ann@customer.example", "x,xxx.xx"}});
    o.tag({"GONE"}); // a tag whose customer was deleted
    ASSERT_TRUE(o.run("Win:EmailCustomerCatalogTagged"));
    ASSERT_EQ(o.person.shown.size(), 1u);
    EXPECT_EQ(o.person.shown[0].caption, "No Records");
    EXPECT_EQ(o.person.shown[0].text, "There are no records available to process.");
    EXPECT_EQ(o.server.count(), 0);
}

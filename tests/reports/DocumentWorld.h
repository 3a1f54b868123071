/*
 * Writes a complete invoice, credit memo or purchase order into a test database so that the report
 * tests can print it. A DocumentFixture holds what differs between the kinds as values and
 * callbacks, and DocumentWorld runs those callbacks in a fixed order: shared values, then the
 * fixture's, then the test's own change. Writing a document stores the party if needed, then the
 * header, then the lines, and sets the global that carries the document number. A test normally
 * sets up company and captions as well, and can read the printed mark back with mark.
 */
#pragma once

#include "data/dictionary/Documents.h"
#include "data/dictionary/Parties.h"
#include "data/dictionary/Purchasing.h"
#include "reports/documents/DocumentSource.h"
#include "tests/reports/ReportTestSupport.h"

#include <functional>
#include <string>

// One document of a kind written as records, with its party and lines, and
// the company's SetUp and SetRep. What sets the kinds' fixtures apart is data
// in their rows; the writing is done once here.
namespace report_tests {

// The company callback may be left empty and is tested before use. The source and the captions,
// party, header, line and handOver callbacks are used without a test, so a new fixture must set
// them.
struct DocumentFixture {
    // Not owned; it points at the description that the reports themselves use.
    const reports::DocumentSource* source = nullptr;
    int number = 0;            // the document written
    // Must agree with the DESCRIPTION that the line callback writes: "Widget " and 1 give "Widget
    // 1".
    const char* lineText = ""; // the description of line n is this and n
    // The company beyond the address every kind prints.
    std::function<void(data::SetUp&)> company;
    // SetRep beyond the invoice's caption set.
    std::function<void(data::SetRep&)> captions;
    // The party's record, in its language or the alternate one, into its
    // open file's buffer; written unless there.
    std::function<void(data::Context&, bool alternate)> party;
    // The header's and line n's own values, into the buffers.
    std::function<void(data::Context&)> header;
    // Runs after the document number and ItemNo are in the buffer, so it should leave those two
    // alone.
    std::function<void(data::Context&, int)> line;
    // The number handed over as the list does before it starts the document.
    std::function<void(int)> handOver;
    // The global the e-mail window reads the party's address from.
    std::function<std::string()> emailGlobal;
};

inline const DocumentFixture& invoiceFixture()
{
    // Static, so the reference returned stays valid for a DocumentWorld that keeps it.
    static const DocumentFixture f{
        .source = &reports::invoiceSource(),
        .number = 7,
        .lineText = "Widget ",
        .company =
            [](data::SetUp& s) {
                s.ADDRESS2 = "Unit 4";
                s.STATE = "ON";
                s.ZIPCODE = "K1A 0B1";
                s.COUNTRY = "Canada";
                s.PHONENO = "555-0100";
            },
        .captions =
            [](data::SetRep& s) {
                // Captions ending in 1 hold German text where they are set, so the printed words
                // show which set was used.
                s.PRINTSHIPPING = 1;
                s.DISCSTRING = "Disc:";
                s.DISCSTRING1 = "Rabatt";
                s.STATETAXSTRING = "State Tax:";
                s.GSTSTRING = "GST:";
                s.CITYTAXSTRING = "City Tax:";
                s.SALESIDSTRING = "Sales ID#:";
                s.DATESTRING = "Date:";
                s.TAXNOSTRING = "Tax #:";
                s.ABNSTRING = "ABN:";
                s.PHONESTRING = "Phone:";
            },
        .party =
            [](data::Context& ctx, bool alternate) {
                // The header below names the same customer number; the two must change together or
                // the invoice loses its party.
                ctx.CUS.CustomerNo = "C1";
                ctx.CUS.Company = "Acme Ltd";
                ctx.CUS.Address = "9 Mill Lane";
                ctx.CUS.City = "Tiverly";
                ctx.CUS.UseAlternateLanguage = alternate ? 1 : 0;
            },
        .header =
            [](data::Context& ctx) {
                // The same as the fixture's number, which mark looks up by default.
                ctx.INV.InvoiceNo = 7;
                ctx.INV.CustomerNo = "C1";
                ctx.INV.Date = 81000;
                ctx.INV.CURRENCYRATE = 1;
                ctx.INV.DISPLAYCURRENCYTYPE = "x,xxx.xx";
                ctx.INV.CURRENCYSYMBOL = "$";
                // The amounts fit two lines of 10: 20 retail, times 0.07 is 1.4 tax, together
                // 21.4. They stay the same whatever number of lines is written, so a test that
                // needs other totals changes the header.
                ctx.INV.TotalDue = 21.4;
                ctx.INV.AmountOwed = 21.4;
                ctx.INV.Tax = 1.4;
                ctx.INV.TAXRATE = 0.07;
                ctx.INV.RETAIL = 20;
            },
        .line =
            [](data::Context& ctx, int i) {
                ctx.DEC.StockNo = QStringLiteral("ST-%1").arg(i).toStdString();
                ctx.DEC.DESCRIPTION = QStringLiteral("Widget %1").arg(i).toStdString();
                ctx.DEC.QUANTITY = 1;
                // One piece at 10 gives the amount of 10; all three are set directly.
                ctx.DEC.PRICE = 10;
                ctx.DEC.AMOUNT = 10;
            },
        .handOver = [](int n) { data::GLO().InvoiceNo = n; },
        .emailGlobal = [] { return data::GLO().CustomerEmailAddress.str(); },
    };
    return f;
}

// A customer document like the invoice and with the same amounts, but with its own header and line
// tables, number and global. It adds nothing to the shared company address.
inline const DocumentFixture& creditMemoFixture()
{
    static const DocumentFixture f{
        .source = &reports::creditMemoSource(),
        .number = 57,
        .lineText = "Widget ",
        .company = {},
        .captions =
            [](data::SetRep& s) {
                s.PRINTSHIPPING = 1;
                s.CREDITMEMOSTRING = "CREDIT MEMO";
                s.CREDITMEMOSTRING1 = "GUTSCHRIFT";
                s.CMGROUP1STRING = "CREDIT TO";
                s.CMGROUP2STRING = "RETURNED FROM";
                s.TOTALCREDITSTRING = "Total Credit:";
                s.TOTALCREDITSTRING1 = "Gutschrift:";
                s.STATETAXSTRING = "Tax:";
                s.DISCSTRING = "Disc:";
                s.DISCTOTALSTRING = "Disc Total:";
            },
        .party =
            [](data::Context& ctx, bool alternate) {
                ctx.CUS.CustomerNo = "C1";
                ctx.CUS.Company = "Acme Ltd";
                ctx.CUS.Address = "9 Mill Lane";
                // Gives the customer an address, which the invoice fixture leaves unset.
                ctx.CUS.EmailAddress = "buyer@acme.test";
                ctx.CUS.UseAlternateLanguage = alternate ? 1 : 0;
            },
        .header =
            [](data::Context& ctx) {
                // Kept equal to the fixture's number, so that mark finds this memo without being
                // told which.
                ctx.CRE.CreditMemoNo = 57;
                ctx.CRE.CustomerNo = "C1";
                ctx.CRE.Date = 81000;
                ctx.CRE.CURRENCYRATE = 1;
                ctx.CRE.DISPLAYCURRENCYTYPE = "x,xxx.xx";
                ctx.CRE.CURRENCYSYMBOL = "$";
                ctx.CRE.RETAIL = 20;
                ctx.CRE.TAX = 1.4;
                ctx.CRE.TAXRATE = 0.07;
                ctx.CRE.TotalDue = 21.4;
                ctx.CRE.Memos = "Returned damaged";
            },
        .line =
            [](data::Context& ctx, int i) {
                ctx.CRS.STOCKNO = QStringLiteral("ST-%1").arg(i).toStdString();
                ctx.CRS.DESCRIPTION = QStringLiteral("Widget %1").arg(i).toStdString();
                ctx.CRS.QUANTITY = 1;
                ctx.CRS.PRICE = 10;
                ctx.CRS.AMOUNT = 10;
            },
        .handOver = [](int n) { data::GLO().CreditMemoNo = n; },
        .emailGlobal = [] { return data::GLO().CustomerEmailAddress.str(); },
    };
    return f;
}

// The one kind whose party is a vendor, so it fills the vendor record and its e-mail global comes
// from there. Its header carries no tax.
inline const DocumentFixture& purchaseOrderFixture()
{
    static const DocumentFixture f{
        .source = &reports::purchaseOrderSource(),
        .number = 123,
        .lineText = "Bolt ",
        .company = {},
        .captions =
            [](data::SetRep& s) {
                s.PRINTCUSTOMERSHIPPINGADDRESS = 1;
                s.PURCHASEORDERSTRING = "PURCHASE ORDER";
                s.PURCHASEORDERSTRING1 = "BESTELLUNG";
                s.POGROUP1STRING = "VENDOR";
                s.POGROUP2STRING = "CUSTOMER SHIPPING";
                s.POGROUP1STRING1 = "LIEFERANT";
                s.POGROUP2STRING1 = "LIEFERADRESSE";
                s.PARTNOSTRING = "Part #";
                s.PARTNOSTRING1 = "Teil";
                s.STATETAXSTRING = "State Tax";
                s.GSTSTRING = "County Tax";
                s.CITYTAXSTRING = "City Tax";
                s.SHIPPINGSTRING = "Shipping:";
            },
        .party =
            [](data::Context& ctx, bool alternate) {
                // Starts from an empty vendor record, so fields not named here hold their cleared
                // values.
                data::Vendor::table().clear(ctx.VEN);
                // The vendor is tied to the order by this name, which the header repeats in its
                // Vendor field.
                ctx.VEN.Vendor_ = "Parts Co";
                ctx.VEN.Address = "4 Forge Road";
                ctx.VEN.EmailAddress = "sales@parts.test";
                ctx.VEN.UseAlternateLanguageVendor = alternate ? 1 : 0;
            },
        .header =
            [](data::Context& ctx) {
                // Clears the whole header first; the values that follow, and then the test's own
                // change, go on top.
                data::PurOrder::table().clear(ctx.PUR);
                ctx.PUR.POrderNo = 123;
                ctx.PUR.Vendor = "Parts Co";
                ctx.PUR.AccountNo = "ACC-9";
                ctx.PUR.Date = 81000;
                ctx.PUR.CURRENCYRATE = 1;
                ctx.PUR.DISPLAYCURRENCYTYPE = "x,xxx.xx";
                ctx.PUR.CURRENCYSYMBOL = "$";
                // Two lines of 10 and no tax, so the total equals the goods.
                ctx.PUR.TOTALDUE = 20;
                ctx.PUR.AmountOwed = 20;
                ctx.PUR.Memos = "Deliver to the back door";
            },
        .line =
            [](data::Context& ctx, int i) {
                ctx.PUD.PARTNO = QStringLiteral("P-%1").arg(i).toStdString();
                ctx.PUD.DESCRIPTION = QStringLiteral("Bolt %1").arg(i).toStdString();
                ctx.PUD.QUANTITY = 1;
                ctx.PUD.COST = 10;
                ctx.PUD.AMOUNT = 10;
            },
        .handOver = [](int n) { data::GLO().PurchaseOrderNo = n; },
        .emailGlobal = [] { return data::GLO().VendorEmailAddress.str(); },
    };
    return f;
}

// The test program's world with one kind of document. The alternate flag has to be set before the
// first document is written, because a party that is already stored is not written again.
struct DocumentWorld : Program {
    // Keeps a reference, so the fixture must outlive this object; those from the functions above
    // last for the whole run.
    explicit DocumentWorld(const DocumentFixture& f) : fixture(f) {}

    void company(const std::function<void(data::SetUp&)>& change = {})
    {
        // The test's change runs last and so wins over both the common address and the fixture's
        // additions.
        writeCompany([&](data::SetUp& s) {
            s.ADDRESS = "1 Quay Street";
            s.CITY = "Harbourton";
            s.CURRENCYSYMBOL = "$";
            if (fixture.company)
                fixture.company(s);
            if (change)
                change(s);
        });
    }

    void captions(const std::function<void(data::SetRep&)>& change = {})
    {
        // Starts from the invoice's captions for all kinds, then lets the fixture and finally the
        // test overwrite them.
        setRep([&](data::SetRep& s) {
            invoiceCaptionSet(s);
            fixture.captions(s);
            if (change)
                change(s);
        });
    }

    // The document with `lines` lines, header and line changed before each
    // is written, as its own record types.
    template <class Header, class Line>
    void document(const std::function<void(Header&)>& change, int lines, const std::function<void(Line&, int)>& line)
    {
        const reports::DocumentSource& s = *fixture.source;
        // A context of its own for each call, so no buffer contents carry over from a document
        // written earlier.
        data::Context ctx(tw.world());
        files::FileManager& header = reports::headerFile(s, ctx);
        files::FileManager& lineFile = *ctx.accessOf(s.kind->lines().label());
        files::FileManager& party = *ctx.accessOf(s.partyKey.table().label());
        // A failed ASSERT returns from this function alone and needs it to be void. The calling
        // test carries on with the failure recorded.
        ASSERT_EQ(header.open(), files::Level::Benign);
        ASSERT_EQ(lineFile.open(), files::Level::Benign);
        ASSERT_EQ(party.open(), files::Level::Benign);
        fixture.party(ctx, alternate);
        // The party callback has filled the key fields that tryFetch looks up. A second document
        // for the same party finds the record and skips the insert, which would be a duplicate.
        if (party.tryFetch(s.partyKey) != files::Level::Benign) {
            ASSERT_EQ(party.insert(), files::Level::Benign);
        }
        fixture.header(ctx);
        // Header must be the record type of this kind's header file, since the cast below is
        // unchecked; the same goes for Line and the line file.
        if (change)
            change(static_cast<Header&>(header.buffer()));
        ASSERT_EQ(header.insert(), files::Level::Benign);
        // Read back from the header and not taken from the fixture, so a number altered by the
        // test's change also reaches the lines and the global.
        const std::int32_t number = reports::documentNumber(s, ctx);
        fixture.handOver(number);
        const files::FieldDesc& lineNumber = *s.kind->lines().field(s.kind->lineNumberField);
        // Item numbers start at 1; with zero lines the header stands alone.
        for (int i = 1; i <= lines; ++i) {
            // Empties the buffer so that nothing from the previous line stays; the two keys must
            // therefore be set after it.
            s.kind->lines().clear(lineFile.buffer());
            lineNumber.set(lineFile.buffer(), files::Value(std::int64_t(number)));
            s.kind->lines().field("ItemNo")->set(lineFile.buffer(), files::Value(std::int64_t(i)));
            // The fixture's values come first so that the test's line callback can replace them.
            fixture.line(ctx, i);
            if (line)
                line(static_cast<Line&>(lineFile.buffer()), i);
            ASSERT_EQ(lineFile.insert(), files::Level::Benign);
        }
    }

    // The document as the fixture writes it.
    void document(int lines) { document<files::Record, files::Record>({}, lines, {}); }

    // The document's printed mark; "?" when there is no such document.
    std::string mark(int number = 0)
    {
        const reports::DocumentSource& s = *fixture.source;
        // A new context, so the mark is read from the stored record and not from a buffer left by
        // document.
        data::Context ctx(tw.world());
        files::FileManager& header = reports::headerFile(s, ctx);
        header.open();
        // Zero stands for the fixture's own number: mark() on the invoice looks up 7, mark(8)
        // looks up 8.
        if (!reports::fetchHeader(s, ctx, number ? number : fixture.number))
            return "?";
        const files::FieldDesc& printed = rules::headerField(*s.kind, s.kind->printedField);
        // The printed field must hold text, or std::get throws. Blanks around the mark are cut
        // off, so a blank mark comes back empty, which differs from the "?" of a missing document.
        return QString::fromStdString(std::get<std::string>(printed.get(header.buffer()))).trimmed().toStdString();
    }

    // The party in the alternate language.
    bool alternate = false;
    const DocumentFixture& fixture;
};

} // namespace report_tests

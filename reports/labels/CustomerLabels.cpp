/*
 * Prints labels for the tagged customers: address labels, address labels with a Postnet bar code,
 * or shipping labels with a return address. The constructor settles which kind it is.
 * recordsTotal() then collects the customers and looks up the ship-to of the document the labels
 * follow, so it has to run before readNext() hands out the rows. openReport() sets the return
 * address and logo for the run, and fill() the values of each label, which the bands' sources read
 * from the members.
 */
#include "reports/labels/LabelReports.h"
#include "reports/labels/LabelSheet.h"

#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "reports/framework/DocumentBlocks.h"
#include "shared/routine/Routine.h"

#include <array>
#include <optional>

namespace reports::labels {

namespace {

using namespace reportkit;

const Font small = font(QStringLiteral("Arial"), 9, true);

class CustomerLabelRun : public LabelSheet {
public:
    CustomerLabelRun(data::Context& ctx, bool barCode, const platform::Parameters& p)
        : LabelSheet(ctx, barCode ? QStringLiteral("Prn:CustomerLabelwithBarCode") : QStringLiteral("Prn:CustomerLabel"),
                     {1, QStringLiteral("Printing Customers Address Labels"), QStringLiteral("CustomerLabels"),
                      data::CustomerTags}),
          barCode_(barCode)
    {
        // The launch code as the starter handed it over, whatever GLO:StartUp holds later.
        const int launch = p.contains(QStringLiteral("StartUp")) ? p.value(QStringLiteral("StartUp")).toInt()
                                                                 : int(data::GLO().StartUp);
        // Only launch code 2 gives shipping labels, and a bar code run ignores it. A "StartUp"
        // parameter wins even when it is 0: with 0 passed and 2 in GLO:StartUp, address labels are
        // printed.
        shipping_ = !barCode && launch == 2;
        // 0 stands for no document. If both numbers are given, documentShipTo() uses the invoice.
        invoiceNo_ = p.value(QStringLiteral("InvoiceNo")).toInt();
        creditMemoNo_ = p.value(QStringLiteral("CreditMemoNo")).toInt();
    }

protected:
    StockSetting stockSetting() const override { return shipping_ ? StockSetting::Shipping : StockSetting::Address; }
    QString primaryName() const override { return QStringLiteral("TagFilePos_"); }

    std::vector<files::FileManager*> files(data::Context& w) override
    {
        std::vector<files::FileManager*> f{&w.Access.Customer, &w.Access.SetRep, &w.Access.SetUp,
                                           &w.Access.TagFilePos_};
        // These conditions have to cover the ones in documentShipTo(), which fetches from the two
        // files.
        if (shipping_ && invoiceNo_ != 0)
            f.push_back(&w.Access.Invoice);
        if (shipping_ && creditMemoNo_ != 0)
            f.push_back(&w.Access.Credit);
        return f;
    }

    // Does the reading of the run as well as the counting. Each tag's value is put into CustomerNo
    // for the lookup by key, and the customers are ordered by that number. The result is at least
    // 1, even when no customer was collected and readNext() ends at once.
    qint64 recordsTotal(data::Context& w) override
    {
        rows_.collect(
            data::tagPositions(w, data::CustomerTags), w.Access.Customer, w.CUS, data::Customer::CustomerNo_Key,
            [](data::Customer& c, const std::string& no) { c.CustomerNo = no; },
            [](const data::Customer& a, const data::Customer& b) { return keyLess(a.CustomerNo.qstr(), b.CustomerNo.qstr()); });
        documentShipTo(w);
        return std::max<qint64>(rows_.size(), 1);
    }
    bool openView(data::Context&, QString*) override { return true; }
    Read readNext(data::Context& w, QString*) override { return rows_.next(w.CUS) ? Read::Record : Read::End; }

    void addBands(Layout& l) override
    {
        if (barCode_)
            addBarCodeBands(l);
        else
            addAddressBands(l);
        // An address run gets these bands whether or not shipping_ is set. The names do not clash:
        // 8163, 8164 and J8165 here, 4144, 8160, 8161 and J8163 there.
        if (!barCode_)
            addShippingBands(l);
    }

    void openReport(data::Context& w, Report& r) override
    {
        // Only the shipping bands have a return address and logo frames, so the other runs have
        // nothing to set.
        if (!shipping_)
            return;
        from_ = returnAddress(w.SET, w.SER, w.SER.NOCOMPANYPHONENO == 0);
        // Without the return address the captions and rule go too, "TO:" included.
        const bool hide = w.SER.NOCOMPANYADDRESS != 0;
        for (const char* name : {"FROM", "TO", "ShipRule", "COMPANYNAME", "ADDRESSLINE", "ADDRESSLINE2", "ADDRESSLINE3",
                                 "CITYSTATEANDZIP"})
            r.setHidden(QString::fromLatin1(name), hide);
        const QString logo = files::clip(w.SER.NETWORKPATH);
        const char* frames[] = {"LogoSquare", "LogoTall", "LogoWide"};
        // LogoSize counts from 1 in the order of frames: 2 shows LogoTall. Another value, an empty
        // path or a hidden return address leaves all three hidden.
        for (int i = 0; i < 3; ++i) {
            const bool shown = !hide && !logo.isEmpty() && w.SER.LogoSize == i + 1;
            r.setHidden(QString::fromLatin1(frames[i]), !shown);
            if (shown)
                r.setImage(QString::fromLatin1(frames[i]), logo);
        }
    }

    void fill(data::Context& w, Report&) override
    {
        // Also supplies upsCsValue, which the bar code bands print.
        customer_ = fillin::customerBlock(w.CUS, w.SER, w.SET, false);
        // The document's ship-to replaces the customer's own only on the label of that document's
        // customer; other tagged customers keep theirs.
        shipTo_ = docShipTo_ && w.CUS.CustomerNo.qstr() == docCustomer_ ? *docShipTo_
                                                                        : fillin::shipToBlock(w.CUS, w.SER, w.SET);
    }

    // Clears the launch code, so that a later run started without a "StartUp" parameter does not
    // take over a 2 meant for this one. This run no longer needs it, since shipping_ was fixed in
    // the constructor.
    void closing() override { data::GLO().StartUp = 0; }

private:
    // The ship-to of the document the labels follow, for its customer.
    void documentShipTo(data::Context& w)
    {
        if (!shipping_)
            return;
        if (invoiceNo_ != 0) {
            // The record is cleared before its key is set, so no field of an earlier invoice
            // remains. If the fetch fails, docShipTo_ stays empty and fill() falls back to the
            // customer's ship-to.
            data::Invoice::table().clear(w.INV);
            w.INV.InvoiceNo = invoiceNo_;
            if (w.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) == files::Level::Benign) {
                docShipTo_ = fillin::shipToBlock(w.INV, w.SER, w.SET);
                docCustomer_ = w.INV.CustomerNo.qstr();
            }
        } else if (creditMemoNo_ != 0) {
            // Reached only without an invoice number; the steps are those of the invoice.
            data::Credit::table().clear(w.CRE);
            w.CRE.CreditMemoNo = creditMemoNo_;
            if (w.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) == files::Level::Benign) {
                docShipTo_ = fillin::shipToBlock(w.CRE, w.SER, w.SET);
                docCustomer_ = w.CRE.CustomerNo.qstr();
            }
        }
    }

    // The source looks into customer_ when it is called, so it shows what fill() put there last.
    // The order here must match CustomerNames and the tops in the rows below, and i must lie
    // between 0 and 5.
    ValueSource customerLine(int i)
    {
        return [this, i] {
            const std::array<const files::Text<40>*, 6> lines{&customer_.company,  &customer_.address,
                                                               &customer_.address2, &customer_.address3,
                                                               &customer_.cityStateAndZip, &customer_.name};
            return QVariant(lines[size_t(i)]->qstr());
        };
    }
    // Works like customerLine(), with the phone number as a seventh line; its order must match
    // ShipToNames and shipTops.
    ValueSource shipToLine(int i)
    {
        return [this, i] {
            const std::array<const files::Text<40>*, 7> lines{&shipTo_.company,  &shipTo_.address,
                                                               &shipTo_.address2, &shipTo_.address3,
                                                               &shipTo_.cityStateAndZip, &shipTo_.name,
                                                               &shipTo_.phoneNo};
            return QVariant(lines[size_t(i)]->qstr());
        };
    }

    static constexpr std::array<const char*, 6> CustomerNames{
        "GLO:CustomerCompany",  "GLO:CustomerAddress",         "GLO:CustomerAddress2",
        "GLO:CustomerAddress3", "GLO:CustomerCityStateAndZip", "GLO:CustomerName"};
    static constexpr std::array<const char*, 7> ShipToNames{
        "GLO:ShippingCompany",  "GLO:ShippingAddress",         "GLO:ShippingAddress2", "GLO:ShippingAddress3",
        "GLO:ShippingCityStateAndZip", "GLO:ShippingName", "GLO:ShippingPhoneNo"};

    // Lines of the customer block; tops in the block's order (company, streets,
    // city, name), a top below 0 leaving the line out.
    void customerLines(Band& b, double left, double width, const std::array<double, 6>& tops)
    {
        for (size_t i = 0; i < tops.size(); ++i)
            if (tops[i] >= 0)
                b.add(labelLine(QString::fromLatin1(CustomerNames[i]), left, tops[i], width, 177, customerLine(int(i))));
    }

    void addAddressBands(Layout& l)
    {
        struct Row {
            const char* id;
            bool small;
            double left, width;
            std::array<double, 6> tops;
        };
        // The tops follow the order of the block and not that of the label. On 8161 the name comes
        // last in the list but has top 31, so it stands above the company at 188.
        const Row rows[] = {
            {"4144", true, 198, 2365, {83, 208, 344, 479, 615, 740}},
            {"8160", false, 198, 2365, {52, 198, 344, 490, 635, 781}},
            {"8161", false, 198, 3521, {188, 333, 479, 625, 771, 31}},
            {"J8163", false, 500, 3400, {219, 365, 510, 656, 802, 948}},
        };
        for (const Row& row : rows) {
            Band& b = l.addBand(BandKind::Detail, QString::fromLatin1(row.id), QRectF({0, 0}, stockPitch(QString::fromLatin1(row.id))));
            if (row.small)
                b.font = small;
            customerLines(b, row.left, row.width, row.tops);
        }
    }

    void addBarCodeBands(Layout& l)
    {
        struct Row {
            const char* id;
            bool small;
            QRectF bars;
            double width;
            std::array<double, 5> tops;
        };
        const Row rows[] = {
            {"4144", true, {208, 52, 2281, 250}, 2365, {292, 417, 552, 688, 823}},
            {"8160", false, {177, 21, 2531, 260}, 2469, {240, 385, 531, 677, 823}},
            {"8161", false, {208, 21, 3760, 260}, 3521, {240, 385, 531, 677, 823}},
            {"J8163", false, {188, 229, 3521, 260}, 3521, {458, 615, 771, 927, 1083}},
        };
        for (const Row& row : rows) {
            Band& b = l.addBand(BandKind::Detail, QString::fromLatin1(row.id), QRectF({0, 0}, stockPitch(QString::fromLatin1(row.id))));
            if (row.small)
                b.font = small;
            b.add(barcode(QStringLiteral("GLO:SUpsCsValue"), row.bars, Symbology::Postnet, 16,
                          [this] { return QVariant(customer_.upsCsValue.qstr()); }));
            // These rows have five tops; the -1 in sixth place makes customerLines() leave the
            // name out.
            customerLines(b, 198, row.width, {row.tops[0], row.tops[1], row.tops[2], row.tops[3], row.tops[4], -1});
        }
    }

    void addShippingBands(Layout& l)
    {
        struct Row {
            const char* id;
            // Empty for 8164, which gets no "FROM:" caption.
            std::optional<QPointF> from;
            QRectF company;
            double companyPoints;
            double returnLeft;
            std::array<double, 4> returnTops;
            QRectF rule; // empty: none
            QPointF to;
            double shipLeft;
            std::array<double, 7> shipTops; // company, streets, city, name, phone
            double width;
            bool logos;
        };
        // On 8164 the tallest logo ends at 125 + 1188 = 1313, just above the company name at 1333.
        // J8165 has an empty rule, whose width of 0 makes the loop below skip the line.
        const Row rows[] = {
            {"8163", QPointF(198, 63), {677, 63, 3229, 229}, 10, 677, {240, 365, 490, 615}, {281, 792, 3615, 0},
             {281, 813}, 677, {833, 979, 1125, 1271, 1417, 1563, 1708}, 3229, false},
            {"8164", std::nullopt, {302, 1333, 3604, 229}, 11, 677, {1531, 1667, 1802, 1938}, {260, 2125, 3625, 0},
             {302, 2167}, 677, {2188, 2333, 2479, 2625, 2771, 2917, 3063}, 3229, true},
            {"J8165", QPointF(198, 292), {604, 271, 3229, 229}, 10, 604, {458, 594, 729, 865}, {}, {292, 1385}, 604,
             {1396, 1542, 1688, 1833, 1979, 2125, 2271}, 2917, false},
        };
        const QString returnNames[] = {QStringLiteral("ADDRESSLINE"), QStringLiteral("ADDRESSLINE2"),
                                       QStringLiteral("ADDRESSLINE3"), QStringLiteral("CITYSTATEANDZIP")};
        for (const Row& row : rows) {
            Band& b = l.addBand(BandKind::Detail, QString::fromLatin1(row.id), QRectF({0, 0}, stockPitch(QString::fromLatin1(row.id))));
            if (row.logos) {
                // The three frames share one corner, which works because openReport() shows at
                // most one of them.
                b.add(hiddenControl(image(QStringLiteral("LogoSquare"), {292, 125, 802, 802})));
                b.add(hiddenControl(image(QStringLiteral("LogoTall"), {292, 125, 802, 1188})));
                b.add(hiddenControl(image(QStringLiteral("LogoWide"), {292, 125, 2885, 802})));
            }
            if (row.from)
                b.add(sized(text(QStringLiteral("FROM"), {*row.from, QSizeF()}, QStringLiteral("FROM:")), small));
            b.add(sized(labelLine(QStringLiteral("COMPANYNAME"), row.company.x(), row.company.y(), row.company.width(),
                                  row.company.height(), [this] { return QVariant(from_[0]); }),
                        font(QStringLiteral("Arial"), row.companyPoints, true)));
            // from_[0] is the company name, added above, so line i takes from_[i + 1]; the last
            // one, i = 3, reads from_[4], the city.
            for (size_t i = 0; i < 4; ++i)
                b.add(sized(labelLine(returnNames[i], row.returnLeft, row.returnTops[i], 3229, 0,
                                      [this, i] { return QVariant(from_[i + 1]); }),
                            small));
            if (row.rule.width() > 0)
                b.add(line(QStringLiteral("ShipRule"), row.rule));
            b.add(sized(text(QStringLiteral("TO"), {row.to, QSizeF()}, QStringLiteral("TO:")),
                        font(QStringLiteral("Arial"), 12, true)));
            for (size_t i = 0; i < row.shipTops.size(); ++i)
                b.add(labelLine(QString::fromLatin1(ShipToNames[i]), row.shipLeft, row.shipTops[i], row.width,
                                i == 6 ? 229 : 177, shipToLine(int(i))));
        }
    }

    const bool barCode_;
    bool shipping_ = false;
    std::int32_t invoiceNo_ = 0, creditMemoNo_ = 0;

    // Worker: the run's records and the label's values.
    TaggedRecords<data::Customer> rows_;
    // Holds a value only when the document was found; docCustomer_ is set together with it and
    // means nothing otherwise.
    std::optional<fillin::ShipToBlock> docShipTo_;
    QString docCustomer_;
    // customer_ and shipTo_ are replaced for every label by fill(), while from_ is set in
    // openReport() and only for shipping labels.
    fillin::CustomerBlock customer_;
    fillin::ShipToBlock shipTo_;
    ReturnAddress from_;
};

} // namespace

} // namespace reports::labels

namespace Prn {

QWidget* CustomerLabel(platform::ThreadContext& base, const platform::Parameters& p)
{
    return (new reports::labels::CustomerLabelRun(data::dataContext(base), false, p))->begin();
}

QWidget* CustomerLabelwithBarCode(platform::ThreadContext& base, const platform::Parameters& p)
{
    return (new reports::labels::CustomerLabelRun(data::dataContext(base), true, p))->begin();
}

} // namespace Prn

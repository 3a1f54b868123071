/*
 * Builds the catalogue messages of one run from the stock file and the tagged customers.
 * CatalogueMessages::prepare must succeed first: it loads the customers and, when no PDF is given,
 * reads the stock once into a CatalogueTexts. message(i) then makes one customer's mail, taking
 * the text from a cache with one entry per currency form and rate. With a PDF the stock is not
 * read, and each message carries the file instead.
 */
#include "shared/email/CatalogueMail.h"
#include "data/rules/NewRecords.h"

#include "data/Context.h"
#include "platform/files/View.h"
#include "platform/picture/Picture.h"
#include "platform/world/World.h"
#include "shared/email/BulkMail.h"
#include "data/rules/RunningTotals.h"

#include <QFileInfo>

namespace email {

// With PRINTITEMSABOVEMIN clear every item passes, even at zero or negative stock. With it set, an
// amount of 0 is left out and 1 is listed.
bool catalogueListed(const data::Stock& sto, const data::SetRep& ser)
{
    return !ser.PRINTITEMSABOVEMIN || sto.AmountInStock > 0;
}

// The tax rate works as a fraction: a retail price of 10 at a rate of 0.1 is listed as 11 under
// the Australian system. The price is not rounded here, because catalogueList still multiplies it
// by the currency rate.
CatalogueItem catalogueItem(const data::Stock& sto, const data::SetUp& set)
{
    CatalogueItem item;
    item.stockNo = sto.StockNo.qstr();
    item.price = sto.Retail;
    // The Australian list shows prices with the tax.
    if (rules::taxSystem(set.DisplayTaxType.str()) == rules::TaxSystem::Australia)
        item.price += sto.Retail * set.CUSTOMERTAXRATE;
    item.description =
        set.USESHORTDESCRIPTION ? files::clip(sto.ShortDescription.qstr()) : files::clip(sto.Description.qstr());
    return item;
}

// `out` is emptied first and filled page by page, so after a read failure it can hold part of the
// stock. Callers must go by the return value.
bool readCatalogueItems(data::Context& ctx, std::vector<CatalogueItem>& out, QString* error)
{
    out.clear();
    files::FileInUse stock(ctx.Access.Stock);
    if (!stock.ok()) {
        if (error)
            *error = QStringLiteral("The stock file cannot be opened.");
        return false;
    }
    files::View v(ctx.connection(), data::Stock::table(), &data::Stock::StockNo_Key.get());
    // The page size, the count asked of read and the short-page test below must stay the same
    // number, or the loop ends too early or not at all.
    v.setPageSize(200);
    for (;;) {
        std::vector<files::Row> rows;
        const files::Status s = v.read(200, true, rows);
        // The rows are taken before the status is looked at, because the last page can bring rows
        // and still end in RecordNotFound.
        for (const files::Row& r : rows) {
            const auto& sto = static_cast<const data::Stock&>(*r.record);
            if (catalogueListed(sto, ctx.SER))
                out.push_back(catalogueItem(sto, ctx.SET));
        }
        // A short page ends the file: 450 records come as 200, 200 and 50. With exactly 400, a
        // third read brings no rows, and its RecordNotFound counts as the normal end.
        if (rows.size() < 200) {
            if (s != files::Status::Ok && s != files::Status::RecordNotFound) {
                if (error)
                    *error = QStringLiteral("The stock file cannot be read.");
                return false;
            }
            return true;
        }
    }
}

QString catalogueList(const data::SetRep& ser, const std::vector<CatalogueItem>& items, const DocumentPictures& pics,
                      double rate)
{
    const ColumnHeader h = columnHeader(
        {ser.ITNOSTRING.qstr(), ser.STOCKNOSTRING.qstr(), ser.PRICESTRING.qstr(), ser.DESCRIPTIONSTRING.qstr()},
        {21, 18, 27});
    QString t = h.block();
    // About 100 characters a line is only an estimate that saves reallocations; a longer text
    // still grows as needed.
    t.reserve(qsizetype(items.size()) * 100 + t.size());
    const QString linePicture = pics.pic(8);
    int counter = 0;
    // Lines are numbered from 1 in list order, so items left out make no gaps. The missing
    // quantity drops that column, which is why the header above has four captions.
    for (const CatalogueItem& item : items)
        t += itemLine(++counter, item.stockNo, std::nullopt, picture::format(linePicture, item.price * rate),
                      item.description);
    return closeItems(t, h.rule);
}

QString catalogueText(const data::SetUp& set, const QString& list)
{
    return messageAbove(set.EMAILCATALOGEMESSAGE.qstr()) + list;
}

// The settings are held by reference and must outlive this object; the items are its own.
CatalogueTexts::CatalogueTexts(const data::SetUp& set, const data::SetRep& ser, std::vector<CatalogueItem> items)
    : set_(set), ser_(ser), items_(std::move(items))
{
}

QString CatalogueTexts::text(const data::Customer& cus)
{
    // The separator character keeps "AB" with "C" apart from "A" with "BC". Seventeen significant
    // digits tell any two different doubles apart, so customers share a list only at exactly the
    // same rate.
    const QString key = cus.DisplayCurrencyType.qstr() + QChar(0x1f) + cus.CurrencySymbol.qstr() + QChar(0x1f) +
                        QString::number(cus.CurrencyRate, 'g', 17);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        const DocumentPictures pics =
            documentPictures(set_, cus.DisplayCurrencyType.qstr(), cus.CurrencySymbol.qstr(), {}, QString());
        it = texts_.insert(key, catalogueText(set_, catalogueList(ser_, items_, pics, rules::partyRate(cus.CurrencyRate))));
    }
    return *it;
}

QString cataloguePdfPath(const platform::World& world)
{
    return world.workPath(QStringLiteral("Pdf/Catalog.pdf"));
}

// An empty `pdfPath` selects the text form; with a path, `text` is ignored. A customer with a
// blank address still gets a message, but no recipient is set.
mail::Message catalogueMessage(const data::SetUp& set, const data::Customer& cus, const QString& text,
                               const QString& pdfPath)
{
    mail::Message m;
    m.from = {files::clip(set.EMAILADDRESS.qstr())};
    if (!files::clip(cus.EmailAddress.qstr()).isEmpty())
        m.to = {{files::clip(cus.EmailAddress.qstr())}};
    m.subject = files::clip(set.EMAILCATALOGESUBJECT.qstr());
    if (pdfPath.isEmpty()) {
        m.text = text;
    } else {
        m.text = files::clip(set.EMAILCATALOGEMESSAGE.qstr());
        m.attachments = {{pdfPath, QFileInfo(pdfPath).fileName()}};
    }
    return m;
}

bool CatalogueMessages::prepare(data::Context& ctx, const QString& pdfPath, QString* error)
{
    // Only the address is kept, so the context must live as long as message() is called.
    set_ = &ctx.SET;
    pdfPath_ = pdfPath;
    // Drops the lists of an earlier run, so that a PDF run cannot pick up old text.
    texts_.reset();
    customers_ = taggedCustomers(ctx);
    // No tagged customers is a success with nothing to send, and neither the PDF nor the stock is
    // looked at.
    if (customers_.empty())
        return true;
    if (!pdfPath.isEmpty()) {
        if (QFileInfo(pdfPath).isFile())
            return true;
        if (error)
            *error = QStringLiteral("The catalogue PDF file %1 is missing.").arg(pdfPath);
        return false;
    }
    std::vector<CatalogueItem> items;
    if (!readCatalogueItems(ctx, items, error))
        return false;
    texts_.emplace(ctx.SET, ctx.SER, std::move(items));
    return true;
}

// An index past the last customer throws from at(), which also covers a call before prepare.
mail::Message CatalogueMessages::message(std::size_t i)
{
    const data::Customer& cus = customers_.at(i);
    return catalogueMessage(*set_, cus, texts_ ? texts_->text(cus) : QString(), pdfPath_);
}

} // namespace email

#pragma once

// The catalogue to the tagged customers: the price list of the whole stock,
// written once for each currency the customers use, or the catalogue PDF
// that a price sheet has written.

#include "platform/mail/Mail.h"
#include "shared/email/EmailText.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace data {
class Context;
}
namespace platform {
class World;
}

namespace email {

// One listed stock item: the price in the company's currency, the tax added
// under the Australian system.
struct CatalogueItem {
    QString stockNo;
    double price = 0;
    QString description;
};

// Whether the item is listed, and how (SER:PRINTITEMSABOVEMIN leaves out what
// is not in stock; SET:USESHORTDESCRIPTION picks the description).
bool catalogueListed(const data::Stock& sto, const data::SetRep& ser);
CatalogueItem catalogueItem(const data::Stock& sto, const data::SetUp& set);

// The listed items of Stock in stock-number order, read once for a run;
// false when the file cannot be read.
bool readCatalogueItems(data::Context& ctx, std::vector<CatalogueItem>& out, QString* error);

// Column header, the numbered lines in the currency's line picture at
// `rate`, and the closing rule. Nothing is cut: a long stock gives a long
// text, and line numbers past 999 widen.
QString catalogueList(const data::SetRep& ser, const std::vector<CatalogueItem>& items, const DocumentPictures& pics,
                      double rate);

// The message text of the text form: the catalogue message, then the list.
QString catalogueText(const data::SetUp& set, const QString& list);

// The texts of one run: each currency's list is written the first time a
// customer of that currency asks for it.
class CatalogueTexts {
public:
    CatalogueTexts(const data::SetUp& set, const data::SetRep& ser, std::vector<CatalogueItem> items);
    QString text(const data::Customer& cus);
    int listsWritten() const { return int(texts_.size()); }

private:
    const data::SetUp& set_;
    const data::SetRep& ser_;
    std::vector<CatalogueItem> items_;
    QHash<QString, QString> texts_;
};

// "<working folder>/Pdf/Catalog.pdf", as the price sheets write it.
QString cataloguePdfPath(const platform::World& world);

// One customer's message: the text given (text form) or the catalogue PDF
// attached under "Catalog.pdf" with the catalogue message.
mail::Message catalogueMessage(const data::SetUp& set, const data::Customer& cus, const QString& text,
                               const QString& pdfPath);

// The messages of one run, one per tagged customer in customer-number order;
// the stock is read once and each currency's list written once.
class CatalogueMessages {
public:
    // Reads the tags, their customers and, without a PDF, the stock. With
    // `pdfPath` every message carries that file, which must exist. False
    // with the reason when something cannot be read; nothing is sent then.
    bool prepare(data::Context& ctx, const QString& pdfPath, QString* error);
    const std::vector<data::Customer>& customers() const { return customers_; }
    mail::Message message(std::size_t i);
    int listsWritten() const { return texts_ ? texts_->listsWritten() : 0; }

private:
    const data::SetUp* set_ = nullptr;
    QString pdfPath_;
    std::vector<data::Customer> customers_;
    std::optional<CatalogueTexts> texts_;
};

} // namespace email

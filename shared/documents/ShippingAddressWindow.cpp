/*
 * Builds the ship-to address window for an invoice, credit memo or purchase order and wires up its
 * Ok button. The three entry points differ only in the context buffer and procedure name they pass
 * to one template. It copies the address out of the document, shows it in twelve entries and
 * leaves the document alone until Ok. Ok may first write the address to the customer's record,
 * then always stores it in the document. The customer buffer ctx.CUS is shared by both steps, so
 * their order matters.
 */
#include "shared/documents/ShippingAddressWindow.h"

#include "data/Context.h"
#include "data/Library.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/documents/ShipToRules.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <memory>

namespace {

using documents::ShipTo;

// The twelve entries in the window's order.
struct ShipToEntries {
    // Slot numbers tie three lists together: the values in show(), the reads in typed() and the
    // rows in shipToWindow(). Slot 7, for example, is SZipCode in the first two and the "SZIPCODE"
    // row in the third. Moving an entry means moving it in all three.
    std::array<QLineEdit*, 12> edit{};

    // Needs all twelve pointers set, since they start as null and are used here without a test.
    void show(const ShipTo& s)
    {
        const std::array<QString, 12> v = {s.SName.qstr(),     s.SCompany.qstr(), s.SADDRESS.qstr(), s.SADDRESS2.qstr(),
                                           s.SADDRESS3.qstr(), s.SCity.qstr(),    s.SState.qstr(),   s.SZipCode.qstr(),
                                           s.SCounty.qstr(),   s.SCountry.qstr(), s.SATTN.qstr(),    s.SPHONENO.qstr()};
        for (std::size_t i = 0; i < v.size(); ++i)
            edit[i]->setText(v[i]);
    }

    ShipTo typed() const
    {
        ShipTo s;
        s.SName = edit[0]->text();
        s.SCompany = edit[1]->text();
        s.SADDRESS = edit[2]->text();
        s.SADDRESS2 = edit[3]->text();
        s.SADDRESS3 = edit[4]->text();
        s.SCity = edit[5]->text();
        s.SState = edit[6]->text();
        s.SZipCode = edit[7]->text();
        s.SCounty = edit[8]->text();
        s.SCountry = edit[9]->text();
        s.SATTN = edit[10]->text();
        s.SPHONENO = edit[11]->text();
        return s;
    }
};

// Puts the new address into the document's customer; false when there is
// none or it could not be written (the file manager showed why).
bool updateCustomer(data::Context& ctx, const files::Text<10>& customerNo, const ShipTo& s)
{
    // The fetch below works through ctx.CUS, so the whole record is copied first and can be put
    // back when no customer is found.
    const data::Customer before = ctx.CUS;
    ctx.CUS.CustomerNo = customerNo;
    // An empty number fails before the file is touched.
    if (customerNo.empty() || ctx.Access.Customer.tryFetch(data::Customer::CustomerNo_Key) != files::Level::Benign) {
        // The buffer keeps the customer the form had in it.
        ctx.CUS = before;
        return false;
    }
    // The address goes into the freshly fetched record, so the customer's other fields are written
    // back with the values just read.
    documents::putCustomerShipTo(ctx.CUS, s);
    return ctx.Access.Customer.update() == files::Level::Benign;
}

// Doc can be a document type that shipToLocked, shipToOf and takeShipTo accept and that has a
// CustomerNo.
template <class Doc> QWidget* shipToWindow(data::Context& ctx, Doc& doc, const QString& procedure)
{
    auto* w = new dialogs::SmallWindow(ctx, procedure, QStringLiteral("idh_winchangeaddress.htm"));
    w->readSetUp();
    w->openFile(ctx.Access.Customer);
    const std::string_view taxType = ctx.SET.DisplayTaxType.str();
    w->setWindowTitle(documents::shipToTitle(taxType));

    struct Row {
        QString prompt;
        const char* name;
        int width;
    };
    const Row rows[12] = {
        {QStringLiteral("Name:"), "SNAME", 35},         {QStringLiteral("Company:"), "SCOMPANY", 40},
        {QStringLiteral("Address:"), "SADDRESS", 40},   {QStringLiteral("Address2:"), "SADDRESS2", 40},
        {QStringLiteral("Address3:"), "SADDRESS3", 40}, {QStringLiteral("City:"), "SCITY", 25},
        {documents::statePrompt(taxType), "SSTATE", 3}, {QStringLiteral("Postal Code:"), "SZIPCODE", 10},
        {QStringLiteral("County:"), "SCOUNTY", 20},     {QStringLiteral("Country:"), "SCOUNTRY", 25},
        {QStringLiteral("ATTN:"), "SATTN", 40},         {QStringLiteral("Phone #:"), "SPHONENO", 30},
    };
    auto* form = new QFormLayout;
    auto entries = std::make_shared<ShipToEntries>();
    // Decided once, when the window is built. A locked document still shows its address, but the
    // entries, labels and Ok are disabled.
    const bool locked = documents::shipToLocked(doc);
    for (std::size_t i = 0; i < 12; ++i) {
        auto* edit = new QLineEdit(w);
        edit->setObjectName(rows[i].name);
        edit->setMaxLength(rows[i].width);
        auto* label = new QLabel(rows[i].prompt, w);
        label->setBuddy(edit);
        form->addRow(label, edit);
        w->watchEntry(edit);
        label->setEnabled(!locked);
        edit->setEnabled(!locked);
        entries->edit[i] = edit;
    }
    const ShipTo original = documents::shipToOf(doc);
    entries->show(original);

    auto* layout = new QVBoxLayout(w);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(w->buttonRow(QStringLiteral("Ok"), QStringLiteral("&Cancel"), true));
    w->okButton()->setEnabled(!locked);

    // The handler runs after this function has returned, so it keeps a pointer to the document and
    // shared ownership of the entries. The document and ctx must outlive the window.
    Doc* d = &doc;
    w->onOk = [&ctx, d, entries, original] {
        const ShipTo typed = entries->typed();
        // The question comes up only when the address differs from the one first shown. Its
        // default answer is No, which changes the document alone.
        if (!(typed == original)) {
            errors::ErrorManager& em = *data::Library::get().errors();
            const unsigned answer = em.show(
                QStringLiteral("Would you like to update the Customer Record with these changes?"),
                QStringLiteral("Excuse Me..."), errors::Icon::Information, errors::Yes | errors::No, errors::No);
            // The result is not used: the document takes the address below even when the customer
            // could not be updated.
            if (answer == errors::Yes)
                updateCustomer(ctx, d->CustomerNo, typed);
        }
        // Must stay after the customer step, because it reads the zip code from ctx.CUS. After a
        // Yes that found the customer, that buffer holds the record with the new address put in;
        // otherwise it is what it was before Ok.
        documents::takeShipTo(*d, typed, ctx.CUS.SZipCode.str());
        return true;
    };
    return w;
}

} // namespace

namespace Win {

QWidget* ChangeShippingAddressInvoice(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    return shipToWindow(ctx, ctx.INV, QStringLiteral("Win:ChangeShippingAddressInvoice"));
}

QWidget* ChangeShippingAddressCreditMemo(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    return shipToWindow(ctx, ctx.CRE, QStringLiteral("Win:ChangeShippingAddressCreditMemo"));
}

QWidget* ChangeShippingAddressPurchaseOrder(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    return shipToWindow(ctx, ctx.PUR, QStringLiteral("Win:ChangeShippingAddressPurchaseOrder"));
}

} // namespace Win

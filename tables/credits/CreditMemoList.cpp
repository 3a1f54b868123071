#include "tables/credits/CreditMemoList.h"

#include "data/Globals.h"
#include "data/Library.h"
#include "data/SettingsRecord.h"
#include "platform/access/Access.h"
#include "platform/picture/Picture.h"
#include "shared/lists/ListFrame.h"
#include "shared/rules/CreditMemoPosting.h"
#include "shared/rules/TaxSystem.h"
#include "tables/common/Pictures.h"
#include "tables/common/DocumentClose.h"
#include "tables/invoices/InvoiceRemovalWindow.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <algorithm>

namespace tables::credits {

namespace {
const QString MemoWindow = QStringLiteral("Win:CreditMemo");
const QString Receipt = QStringLiteral("Prn:CreditMemoReceipt");
const QString Document = QStringLiteral("Prn:CreditMemo");
const QString ReversedDocument = QStringLiteral("Prn:CreditMemoReverse");
const QString EmailWindow = QStringLiteral("WIN:EMAILCREDITMEMO");
} // namespace

int creditTabTotals(int tab)
{
    using namespace rules::totals;
    static const int records[CreditTabCount] = {CreditMemos, CreditMemos, CreditCustomerNo,
                                                CreditLName, CreditCompany, CreditSalesmanNo};
    return records[std::clamp(tab, 0, CreditTabCount - 1)];
}

QString creditNameShown(int tab, const data::Credit& cre)
{
    const QString customer = cre.CUSTOMER.qstr().trimmed();
    if (tab == 4 || !customer.isEmpty())
        return customer;
    return cre.Company.qstr().trimmed();
}

window::RowColours creditRowColours(const data::Credit& cre)
{
    if (!cre.VoidCreditMemo)
        return {};
    return {QColor(255, 0, 0), QColor(), QColor(0, 0, 0), QColor(0, 255, 255)};
}

CreditButtons creditButtons(const data::Credit* row)
{
    CreditButtons b;
    if (!row || row->CreditMemoNo == 0)
        return b;
    const bool voided = row->VoidCreditMemo != 0;
    b.query = b.print = b.email = true;
    b.copy = b.voiding = !voided;
    b.memo = !voided && !row->Memos.qstr().trimmed().isEmpty();
    return b;
}

bool confirmAndVoidCredit(data::Context& ctx, const data::Credit& cre)
{
    errors::ErrorManager& errors = *data::Library::get().errors();
    if (!errors.askYes(QString::fromLatin1(VoidCreditQuestion), errors::caption::ExcuseMe, errors::No))
        return false;
    rules::CreditUnpost how;
    how.kind = rules::CreditUnpost::Kind::Void;
    how.voidedBy = invoices::signedOnOperator(ctx);
    how.today = ctx.world().today();
    return bool(rules::unpostCreditMemo(ctx, cre, how));
}

namespace {

using lists::ListConfig;
using lists::ListFrame;

// The list's own buttons and what follows the highlighted memo.
class CreditListExtras : public QObject {
public:
    explicit CreditListExtras(ListFrame& frame) : QObject(&frame), frame_(frame)
    {
        auto rule = [this](bool CreditButtons::*state) {
            return [this, state] { return creditButtons(current()).*state; };
        };
        copy_ = frame.addRowButton("Copy", "Co&py", "Copy the Highlighted Credit Memo...", CopyRight,
                                   rule(&CreditButtons::copy));
        void_ = frame.addRowButton("Void", "&Void", "Void the Highlighted Credit Memo...", VoidRight,
                                   rule(&CreditButtons::voiding));
        memo_ = frame.addRowButton("Memo", "&Memo", "View the Highlighted Credit Memo's Memo...", MemoRight,
                                   rule(&CreditButtons::memo));
        email_ = frame.addRowButton("Email", "E&mail", "Email the Highlighted Credit Memo...", 0,
                                    rule(&CreditButtons::email));
        frame.guardButton("Query", QueryRight, rule(&CreditButtons::query));
        frame.guardButton("Print", 0, rule(&CreditButtons::print));
        if (QWidget* totals = frame.findChild<QWidget*>(QStringLiteral("Totals")))
            frame.showWithRight(totals, TotalsRight);
        auto* legend = new QLabel(QStringLiteral("Notes: P-Printed  E-Emailed"), &frame);
        legend->setObjectName(QStringLiteral("Legend"));
        frame.insertAboveButtons(legend);
        frame.button("Close")->setToolTip(QStringLiteral("Close Credit Memos..."));
        frame.button("Insert")->setToolTip(QStringLiteral("Add a New Credit Memo..."));
        frame.button("Change")->setToolTip(QStringLiteral("Change the Highlighted Credit Memo..."));
        frame.button("Delete")->setToolTip(QStringLiteral("Delete the Highlighted Credit Memo..."));
        frame.button("Print")->setToolTip(QStringLiteral("Print the Highlighted Credit Memo..."));

        connect(frame.list(), &window::PagedList::currentChanged, this, &CreditListExtras::selected);
        if (auto* bar = frame.findChild<QTabBar*>())
            connect(bar, &QTabBar::currentChanged, this, &CreditListExtras::selected);
        connect(copy_, &QPushButton::clicked, this, [this] {
            if (copy_->isEnabled())
                frame_.copyRecord();
        });
        connect(void_, &QPushButton::clicked, this, &CreditListExtras::voidMemo);
        connect(memo_, &QPushButton::clicked, this, &CreditListExtras::showMemo);
        connect(email_, &QPushButton::clicked, this, &CreditListExtras::email);
        frame.installEventFilter(this);
        selected();
    }

    ~CreditListExtras() override
    {
        if (platform::World::currentOrNull())
            clearGlobals();
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == &frame_) {
            if (e->type() == QEvent::Close)
                clearGlobals();
        }
        return QObject::eventFilter(o, e);
    }

    void print()
    {
        if (!bringIn())
            return;
        data::GLO().CreditMemoNo = frame_.context().CRE.CreditMemoNo;
        tables::startRegistered(printedDocument(true));
    }

private:
    // The receipt printer takes every print; else the document by the logo.
    QString printedDocument(bool receiptAllowed) const
    {
        const data::SetRep& ser = frame_.context().SER;
        if (receiptAllowed && !ser.ReceiptPrinter.qstr().trimmed().isEmpty())
            return Receipt;
        return ser.ReverseLogo != 0 ? ReversedDocument : Document;
    }

    const data::Credit* current() const { return frame_.currentRecord<data::Credit>(); }
    const data::Customer* joinedCustomer() const { return frame_.currentJoined<data::Customer>(); }
    // The highlighted memo into the context's buffer.
    const data::Credit* bringIn()
    {
        const data::Credit* cre = current();
        if (cre)
            data::Credit::table().copy(frame_.context().CRE, *cre);
        return cre;
    }
    int tab() const { return frame_.currentTab(); }

    void selected()
    {
        data::Globals& glo = data::GLO();
        const data::Credit* cre = current();
        const data::Customer* cus = joinedCustomer();
        glo.CreditMemoNo = cre ? cre->CreditMemoNo : 0;
        glo.CustomerEmailAddress = cus ? cus->EmailAddress.qstr().trimmed().toStdString() : std::string();
        glo.CustomerName = cre ? creditNameShown(tab(), *cre).toStdString() : std::string();
        glo.QBEFilter = frame_.queryText().left(1024).toStdString();
        refresh();
    }

    void refresh() { frame_.applyRowButtons(); }

    void afterAction()
    {
        window::PagedList* list = frame_.list();
        list->showRecord(frame_.context().CRE);
        list->table()->setFocus();
        selected();
    }

    void voidMemo()
    {
        if (!void_->isEnabled() || !bringIn())
            return;
        data::Context& ctx = frame_.context();
        if (!confirmAndVoidCredit(ctx, ctx.CRE))
            return;
        files::FileInUse use(ctx.Access.Credit);
        if (use.ok() && ctx.Access.Credit.tryFetch(data::Credit::CreditMemoNo_Key) == files::Level::Benign)
            afterAction();
        else
            frame_.list()->refresh();
    }

    void showMemo()
    {
        if (!memo_->isEnabled() || !bringIn())
            return;
        platform::Parameters params;
        params.insert(QStringLiteral("ReadOnly"), true); // the list only shows the memo
        frame_.callForRow(MemoWindow, params, [this] {
            frame_.list()->table()->setFocus();
            refresh();
        });
    }

    void email()
    {
        if (!email_->isEnabled() || !bringIn())
            return;
        data::Globals& glo = data::GLO();
        if (glo.CustomerEmailAddress.qstr().trimmed().isEmpty()) {
            data::Library::get().errors()->show(QString::fromLatin1(NoCreditEmailText), errors::caption::ExcuseMe);
            return;
        }
        glo.CreditMemoNo = frame_.context().CRE.CreditMemoNo;
        tables::startDocumentMail(frame_.context().SET.MakePDF != 0, printedDocument(false), EmailWindow);
    }

    void clearGlobals()
    {
        data::Globals& glo = data::GLO();
        glo.QBEFilter = "";
        glo.NewCreditMemo = 0;
        glo.CustomerEmailAddress = "";
        glo.CustomerName = "";
    }

    ListFrame& frame_;
    QPushButton *copy_, *void_, *memo_, *email_;
};

std::vector<window::QueryField> queryFields(const QString& date, const QString& money)
{
    const std::pair<const char*, const char*> fields[] = {
        {"Credit Memo #", "UPPER(CRE:CreditMemoNo)"},
        {"Customer #", "UPPER(CRE:CustomerNo)"},
        {"Date", "UPPER(CRE:Date)"},
        {"Last Name", "UPPER(CRE:LName)"},
        {"First Name", "UPPER(CRE:FName)"},
        {"Company", "UPPER(CRE:Company)"},
        {"Sales ID", "UPPER(CRE:Salesman)"},
        {"Shipping Name", "UPPER(CRE:SName)"},
        {"Shipping Company", "UPPER(CRE:SCompany)"},
        {"Shipping City", "UPPER(CRE:SCity)"},
        {"Shipping State", "UPPER(CRE:SState)"},
        {"Shipping County", "UPPER(CRE:SCounty)"},
        {"Shipping Country", "UPPER(CRE:SCountry)"},
        {"Postal Code", "UPPER(CRE:SZipCode)"},
        {"Memo", "UPPER(CRE:Memos)"},
        {"Amount Paid", "CRE:TotalDue"},
        {"Amount Due", "UPPER(CRE:TotalDue)"},
    };
    std::vector<window::QueryField> out;
    for (const auto& [prompt, expression] : fields) {
        const QString p = QString::fromLatin1(prompt);
        out.push_back({p, QString::fromLatin1(expression),
                       p == QLatin1String("Date")         ? date
                       : p == QLatin1String("Amount Due") ? money
                                                          : QStringLiteral("@s20")});
    }
    return out;
}

} // namespace

} // namespace tables::credits

namespace Brw {

using namespace tables::credits;

QWidget* CreditMemo(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    data::readSetUp(ctx);
    data::readSetRep(ctx);
    const data::Globals& glo = data::GLO();
    const QString money = tables::moneyPicture(ctx.SET, glo.CurrencyName.qstr(), 0);
    const QString date = tables::datePicture(ctx.SET, glo.DateName.qstr());
    const QString shipping = rules::taxWords(ctx.SET.DisplayTaxType.str()).shipping;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    enum { CN, CMemo, CMemo6, CCust, CDate, CCustomer, CCompany, CSales, CCost, CRetail, CDiscount, CShip, CLabor, CTotal };

    lists::ListConfig c;
    c.procedure = QStringLiteral("Brw:CreditMemo");
    c.queryName = QStringLiteral("Brw:CreditMemos");
    c.actions = accesskit::actionList({{accesskit::AccessBit, "Access"},
                                       {c.insertBit, "Add"},
                                       {c.changeBit, "Change"},
                                       {c.deleteBit, "Delete"},
                                       {CopyRight, "Copy"},
                                       {QueryRight, "Query"},
                                       {PrintRight, "Print"},
                                       {MemoRight, "Memo"},
                                       {TotalsRight, "Totals"},
                                       {VoidRight, "Void"}});
    c.caption = QStringLiteral("Credit Memos...");
    c.helpPage = QStringLiteral("idh_brwcreditmemos.htm");
    c.tabEntry = QStringLiteral("CreTabChoice");
    c.table = &data::Credit::table();
    c.columns = {{"N", "Printed", "@s1", 2},
                 {"Memo #", "CreditMemoNo", "@n08", 9, right},
                 {"Memo #", "CreditMemoNo", "@n06", 7, right},
                 {"Cust #", "CustomerNo", "@s10", 10},
                 {"Date", "Date", date, 10},
                 {"Customer", "CUSTOMER", "@s40", 22},
                 {"Company", "Company", "@s40", 22},
                 {"Sales ID #", "SalesmanNo", "@s10", 10},
                 {"Cost", "COST", money, 11, right},
                 {"Retail", "RETAIL", money, 11, right},
                 {"Discount", "TOTALDISCOUNT", money, 11, right},
                 {shipping, "SHIPPING", money, 11, right},
                 {"Labor", "LABOR", money, 11, right},
                 {"Total", "TotalDue", money, 11, right}};
    c.tabs = {{"Cr&edit Memo #", &data::Credit::CreditMemoNo_Key.get(), "Seach by Credit Memo #:", {},
               {CN, CMemo, CCust, CDate, CCost, CRetail, CDiscount, CShip, CLabor, CTotal}},
              {"Dat&e", &data::Credit::Date_Key.get(), "Search by Date:", {},
               {CN, CDate, CMemo, CCust, CCost, CRetail, CDiscount, CShip, CLabor, CTotal}},
              {"Cust&omer #", &data::Credit::Customer_Key.get(), "Search by Customer #:", {},
               {CN, CCust, CMemo, CDate, CCost, CRetail, CDiscount, CShip, CLabor, CTotal}},
              {"Customer &Name", &data::Credit::CustomerName_Key.get(), "Search by Last Name:",
               QStringLiteral("(Cre:LName<>'')"), {CN, CCustomer, CMemo, CDate, CCost, CRetail, CDiscount, CShip, CTotal}},
              {"Co&mpany", &data::Credit::CompanyName_key.get(), "Search by Company:",
               QStringLiteral("(Cre:Company<>'')"), {CN, CCompany, CMemo, CDate, CCost, CRetail, CDiscount, CShip, CTotal}},
              {"&Sales ID #", &data::Credit::SalesmanNo_Key.get(), "Search by Sales Representive ID #:",
               QStringLiteral("(Cre:SalesmanNo<>'')"),
               {CN, CSales, CMemo6, CCust, CDate, CCost, CRetail, CDiscount, CShip, CTotal}}};
    c.joins = {{&data::Customer::table(),
                &data::Customer::CustomerNo_Key.get(),
                {{"CustomerNo", "CustomerNo"}},
                false,
                {"CustomerNo", "EmailAddress", "Balance"}}};
    c.form = QStringLiteral("Upd:CreditMemo");
    c.printBit = PrintRight;
    c.queryFields = queryFields(date, money);
    c.tabColours = true;
    c.rowColours = [](const files::Row& row) {
        return creditRowColours(static_cast<const data::Credit&>(*row.record));
    };
    c.totalsLine = [money, shipping](data::Context& ctx, int tab) {
        const std::optional<data::TotalInv> stored = rules::RunningTotals(ctx).stored(creditTabTotals(tab));
        if (!stored)
            return QString();
        const data::TotalInv& t = *stored;
        auto f = [&](double v) { return picture::format(money, v).trimmed(); };
        return QStringLiteral("Cost: %1   Retail: %2   Discount: %3   %4: %5   Labor: %6   Total: %7")
            .arg(f(t.COST), f(t.RETAIL), f(t.DISCOUNT), shipping, f(t.SHIPPING), f(t.LABOR), f(t.TOTALDUE));
    };
    c.updatesInMenu = true;
    c.menuItems = {QStringLiteral("Copy"), QStringLiteral("Void"), QStringLiteral("Memo"), QStringLiteral("Print"),
                   QStringLiteral("Email")};
    c.frameEvent = 1025;
    c.queryEvent = 1043;
    auto extras = std::make_shared<CreditListExtras*>(nullptr);
    c.printAction = [extras] {
        if (*extras)
            (*extras)->print();
    };
    lists::ListFrame* frame = lists::ListFrame::open(ctx, std::move(c));
    if (!frame)
        return nullptr;
    *extras = new CreditListExtras(*frame);
    return frame;
}

} // namespace Brw

/*
 * Holds the frame's menus and toolbar as constant tables and answers questions about their rows.
 * Small builder functions each make one kind of item, buildMenu strings them together in display
 * order, and menuItems and toolButtons hand out views of tables built once on first use. Items
 * refer to each other by text: a child names its parent's id, and findItem looks items up by the
 * id that itemId gives them. The event functions turn a posted code into a document kind or query
 * group. The enabling, caption and visibility functions combine a row with state the caller passes
 * in, so the tables never change after they are built.
 */
#include "frame/MenuTable.h"

#include <QHash>

#include <vector>

namespace frame {

namespace {

// Each of these list windows serves several menu items, which differ only in the launch code they
// carry. The names go letter for letter to the registered test in allRegistered, so odd spellings
// such as "Lable" and "Mulitple" are part of the key and must match the name the window is
// registered under.
constexpr const char* CustomerList = "Brw:GetCustomerPrintBillingLabelInventoryEnvelope";
constexpr const char* StockList = "Brw:GetInventoryPrintLableAllOnHand";
constexpr const char* VendorList = "Brw:GetVendorPrintLabelInventory";
constexpr const char* SalesList = "Brw:GetSalesPersonPrintSale";
constexpr const char* InvoicePrintList = "Brw:GetInvoicePickListPrintMulitple";
constexpr const char* CreditMemoPrintList = "Brw:GetCreditMemoPrintMulitple";

// The id given here is the text that child items pass as their parent, so the two must be spelled
// alike. An empty parent marks a menu of the top level, such as "File".
MenuItem sub(const char* parent, const char* caption, const char* id)
{
    // The values fill MenuItem by position, so a change in the order of its first members has to
    // be followed in start and act as well.
    MenuItem m{parent, caption, Action::Submenu};
    m.id = id;
    return m;
}

// The rights argument is a mask already made with bit(), not a bit number. Zero asks for no right
// at all.
MenuItem start(const char* parent, const char* caption, const char* procedure, const char* key = nullptr,
               std::uint32_t rights = 0)
{
    MenuItem m{parent, caption, Action::Start, procedure, rights};
    m.key = key;
    return m;
}

// Stores a launch code in GLO:StartUp (and GLO:SendEmail when asked) first.
MenuItem code(const char* parent, const char* caption, int startUp, const char* procedure, int sendEmail = -1)
{
    // Built on start without a key or rights, so an item with a launch code can be reached from
    // the menu alone and is open to every operator as long as its procedure is registered.
    MenuItem m = start(parent, caption, procedure);
    m.launch.startUp = startUp;
    m.launch.sendEmail = sendEmail;
    return m;
}

// For actions other than Start. The procedure may stay null when the action needs no window by
// name, and may hold several names parted by "|", which itemProcedures takes apart.
MenuItem act(const char* parent, const char* caption, Action a, const char* procedure = nullptr,
             const char* key = nullptr)
{
    MenuItem m{parent, caption, a, procedure};
    m.key = key;
    return m;
}

// Takes the item by value and returns the changed copy, so it can be wrapped round start or act
// inside one add call. The kind set here makes itemEnabled ask for an open list of that kind.
MenuItem doc(MenuItem m, Doc d)
{
    m.doc = d;
    return m;
}

// The parent is fixed to "Query". The group ties the item to the selection events that
// groupOfEvent decodes, and itemEnabled does not look at it. Items without a launch code carry -1
// and not 0, since 0 is used as a real code by "Restore Data Files".
MenuItem query(const char* caption, QueryGroup g, const char* procedure, int startUp = -1)
{
    MenuItem m = start("Query", caption, procedure);
    m.launch.startUp = startUp;
    m.group = g;
    return m;
}

// Marks an item whose caption or visibility depends on the country setting; taxCaption and
// taxVisible read the mark. Like doc, it works on a copy.
MenuItem tax(MenuItem m, TaxRole t)
{
    m.tax = t;
    return m;
}

// Unlike start, this takes the bit number of the right and makes the mask itself, so passing a
// ready mask would ask for the wrong right.
MenuItem newDoc(const char* caption, const char* procedure, const char* key, NewFlag f, int rightBit)
{
    MenuItem m = start("Tables", caption, procedure, key, bit(rightBit));
    m.launch.newFlag = f;
    return m;
}

// The order of the add calls is the order of the table, and within one parent it is the order of
// the items. Each submenu is added before the first item that names it as parent, so one pass from
// front to back meets every menu before its contents. Keep that when moving blocks. Children of
// one parent need not be adjacent: "Exit" follows the "Network" items but belongs to "File".
std::vector<MenuItem> buildMenu()
{
    using A = Action;
    using Q = QueryGroup;
    std::vector<MenuItem> t;
    auto add = [&t](MenuItem m) { t.push_back(m); };

    // File
    add(sub("", "&File", "File"));
    add(start("File", "&Setup Corvanta", "Upd:SetUp", "F2"));
    add(start("File", "Setup &Reports", "Upd:SetRep", "F3"));
    add(start("File", "Sales &Representives", "Brw:SalesPerson"));
    add(start("File", "Business &Expenses", "Brw:BusinessExpense", "F4", bit(right::Bus)));
    // Both bits are in the mask and itemEnabled wants all of them, so an operator with only one of
    // the two rights finds the item disabled.
    add(start("File", "&Check Book", "Brw:CheckBook", "F5", bit(right::Bus) | bit(right::Check)));
    {
        // The three names are one memo list and two print procedures, and the item is enabled only
        // when all three are registered. The three blank documents share the memo list and differ
        // in their launch codes, 12, 13 and 14.
        MenuItem m = act("File", "Print Blank Credit &Memo", A::BlankDocument,
                         "Brw:StandardMemo|Prn:CreditMemo|Prn:CreditMemoReverse");
        m.launch.startUp = 12;
        add(m);
        // Assigning a new item replaces the launch data too, so nothing of the credit memo's code
        // 12 is left in m before 13 is set.
        m = act("File", "Print Blank &Invoice", A::BlankDocument, "Brw:StandardMemo|Prn:Invoice|Prn:InvoiceReverse");
        m.launch.startUp = 13;
        add(m);
        m = act("File", "Print Blank P&urchase Order", A::BlankDocument,
                "Brw:StandardMemo|Prn:PurchaseOrder|Prn:PurchaseOrderReverse");
        m.launch.startUp = 14;
        add(m);
    }
    add(start("File", "Print &Company Address Labels", "Prn:UserLabel"));
    // The null stands in the procedure's place so that the key can follow it.
    add(act("File", "&Calculator", A::Calculator, nullptr, "Alt+U"));
    add(act("File", "&Printer Setup", A::PrinterSetup));
    add(sub("File", "&Network/Security Settings", "Network"));
    // These three name no procedure, so itemEnabled takes its default branch for them and does not
    // ask whether anything is registered.
    add(act("Network", "&Browse Network Users", A::BrowseOperators));
    add(act("Network", "&Change User Password", A::ChangePassword));
    add(act("Network", "C&hange Login User", A::ChangeLogin));
    {
        // The right sits on the submenu itself. The items added under "FileMaintenance" below have
        // no mask of their own.
        MenuItem m = sub("File", "File Maintenance", "FileMaintenance");
        m.rights = bit(right::File);
        add(m);
    }
    add(act("File", "E&xit", A::Exit));

    // File > File Maintenance
    const char* fm = "FileMaintenance";
    // Enabled by convertAvailable in the item state, not by a registered procedure, because what
    // it starts is a separate program.
    add(act(fm, "&Convert Data Files", A::Convert));
    add(start(fm, "&BackUp Data Files", "Win:ArchiveBackupDataFile"));
    {
        // Opens the same procedure as "Restore Previous Years" further down. The launch code tells
        // the two apart, 0 here and 1 there, so the 0 has to be stored and cannot be treated as
        // "no code".
        MenuItem m = act(fm, "Re&store Data Files", A::Run, "Win:ArchiveRestoreDataFile");
        m.launch.startUp = 0;
        add(m);
    }
    add(start(fm, "&Browse Categories", "Brw:Category"));
    add(start(fm, "B&rowse Memos", "Brw:StandardMemo"));
    add(start(fm, "Browse Re&ferers", "Brw:Referer"));
    add(start(fm, "Browse Shi&pping Methods", "Brw:ShippingMethod"));
    add(start(fm, "C&hange Inventory Items", "Win:ChangeInventoryRecord"));
    {
        // Uses the stock list that also serves the price sheets and labels, here under code 40 and
        // with an action of its own instead of Start.
        MenuItem m = act(fm, "Rem&ove Inventory Items", A::RemoveInventory, StockList);
        m.launch.startUp = 40;
        add(m);
    }
    add(sub(fm, "&Import Data Records", "Import"));
    add(start("Import", "&Business Expenses", "Win:ImportBusinessExpense"));
    add(start("Import", "&Check Book", "Win:ImportCheckBook"));
    add(start("Import", "&Customers", "Win:ImportCustomer"));
    add(start("Import", "Customers &Finance", "Win:ImportCustomerFinance"));
    add(start("Import", "&Inventory", "Win:ImportInventory"));
    add(start("Import", "&Vendors", "Win:ImportVendor"));
    add(start("Import", "V&endor Finance", "Win:ImportVendorFinance"));
    add(sub(fm, "&Export Data Records", "Export"));
    add(start("Export", "&Business Expenses", "Win:ExportBusinessExpense"));
    add(start("Export", "C&heck Book", "Win:ExportCheckBook"));
    // The trailing space stays in the caption that is shown, but itemId drops it, which gives
    // "Export_Customers".
    add(start("Export", "&Customers ", "Win:ExportCustomer"));
    add(start("Export", "Customer &Finance", "Win:ExportCustomerFinance"));
    add(start("Export", "&Inventory", "Win:ExportInventory"));
    add(start("Export", "&Vendors", "Win:ExportVendor"));
    add(start("Export", "V&endor Finance", "Win:ExportVendorFinance"));
    add(start(fm, "Re&pair Data Files", "Win:FileMaintenance"));
    add(sub(fm, "End of Year Maintenance", "EndOfYear"));
    add(start("EndOfYear", "&End of Year Cutoff", "Win:EofY"));
    // Launch codes have meaning only together with the procedure: 1 is also used for the address
    // labels of the customer list.
    add(code("EndOfYear", "Restore &Previous Years", 1, "Win:ArchiveRestoreDataFile"));
    // One item for a run of several procedures, held in order in one string. The purchase order
    // item has four names where the other two have three, and a single unregistered name disables
    // the whole item.
    add(act(fm, "&Remove Old Credit Records", A::RemoveOldRecords,
            "Win:AskforDay|Win:EofYCreditMemo|Win:EofYCreditMemoDescription"));
    add(act(fm, "R&emove Old Invoice Records", A::RemoveOldRecords,
            "Win:AskforDay|Win:EofYInvoice|Win:EofYInvoiceDescription"));
    add(act(fm, "Re&move Old Purchase Order Records", A::RemoveOldRecords,
            "Win:AskforDay|Win:EofYPurchaseOrder|Win:EofYPurchaseOrderDescription|Win:EofYPurchaseOrderStstrend"));

    // Tables
    add(sub("", "&Tables", "Tables"));
    // The new-document items use Alt with the key of the matching table: F6 opens the credit memos
    // and Alt+F6 a new one, and likewise F8 for invoices and F10 for purchase orders. Both items
    // of a pair ask for the same right. The toolbar repeats the procedure, flag and right of these
    // three, so change them together.
    add(newDoc("New Credit &Memo", "Upd:CreditMemo", "Alt+F6", NewFlag::CreditMemo, right::CreditMemo));
    add(newDoc("&New Invoice", "Upd:Invoice", "Alt+F8", NewFlag::Invoice, right::Invoice));
    add(newDoc("New P&urchase Order", "Upd:PurchaseOrder", "Alt+F10", NewFlag::PurchaseOrder, right::PurchaseOrder));
    add(start("Tables", "Customer Items on &BackOrder Table", "Brw:CustomerItemOnBackOrder"));
    add(start("Tables", "Credit M&emos Table", "Brw:CreditMemo", "F6", bit(right::CreditMemo)));
    add(start("Tables", "&Customer Table", "Brw:Customer", "F7", bit(right::Customer)));
    add(start("Tables", "&Invoices Table", "Brw:Invoice", "F8", bit(right::Invoice)));
    add(start("Tables", "Inven&tory Table", "Brw:Inventory", "F9", bit(right::Inventory)));
    add(start("Tables", "&Purchase Orders Table", "Brw:PurchaseOrder", "F10", bit(right::PurchaseOrder)));
    add(start("Tables", "&Vendor Table", "Brw:Vendor", "F11", bit(right::Vendor)));

    // Query
    add(sub("", "&Query", "Query"));
    // Query items are mostly second entries for reports that also stand under "Reports". The ids
    // do not clash because itemId puts the parent in front of the letters of the caption.
    add(query("Business Expenses", Q::BusinessExpenses, "Prn:BusinessExpenseConsolidation"));
    add(query("Credit Memo #s", Q::CreditMemos, "Prn:CreditMemoNoListing"));
    add(query("Customer Initial Balance Listing", Q::Customers, "Prn:CustomerInitialBalanceListing"));
    add(query("Customer Invoice Aging", Q::Customers, "Prn:CustomerInvoiceAging"));
    // The same list and code 47 as "Invoice # Listing" under "Print Customer", so both entries
    // lead to the same job. "Customer Date" below shares code 29 with "By Date" in the same way.
    add(query("Customer Invoice # Listing", Q::Customers, CustomerList, 47));
    add(query("Customer Company", Q::Customers, "Prn:CustomerCompanyListing"));
    add(query("Customer Country", Q::Customers, "Prn:CustomerCountryListing"));
    add(query("Customer #", Q::Customers, "Prn:CustomerNoListing"));
    add(query("Customer Last Name", Q::Customers, "Prn:CustomerNameListing"));
    add(query("Customer Email Address", Q::Customers, "Prn:CustomerEmailListing"));
    add(query("Customer State", Q::Customers, "Prn:CustomerStateListing"));
    add(query("Customer Telephone #", Q::Customers, "Prn:CustomerTelephoneListing"));
    add(query("Customer Postal Code", Q::Customers, "Prn:CustomerZipCodeListing"));
    add(query("Customer Date", Q::Customers, CustomerList, 29));
    add(query("Customer Balance", Q::Customers, "Prn:CustomerOutStandingBalance"));
    add(query("Customer Outstanding Invoices", Q::Customers, "Prn:CustomerOutStandingInvoice"));
    // The tax reports are filed under the customers group, so they go with a customer selection
    // and not with an invoice one. They have no tax role, so their captions say "State" whatever
    // the country setting.
    add(query("Tax Annual ", Q::Customers, "Prn:TaxAnnualTotalSale"));
    add(query("Tax Annual Company", Q::Customers, "Prn:TaxAnnualCompany"));
    add(query("Tax Annual Country", Q::Customers, "Prn:TaxAnnualCountry"));
    add(query("Tax Annual State", Q::Customers, "Prn:TaxAnnualState"));
    add(query("Tax Daily/Weekly ", Q::Customers, "Prn:TaxDailyTotalSale"));
    add(query("Tax Daily/Weekly Company", Q::Customers, "Prn:TaxDailyCompany"));
    add(query("Tax Daily/Weekly Country", Q::Customers, "Prn:TaxDailyCountry"));
    add(query("Tax Daily/Weekly State", Q::Customers, "Prn:TaxDailyState"));
    add(query("Tax Monthly ", Q::Customers, "Prn:TaxMonthlyTotalSale"));
    add(query("Tax Monthly Company", Q::Customers, "Prn:TaxMonthlyCompany"));
    add(query("Tax Monthly Country", Q::Customers, "Prn:TaxMonthlyCountry"));
    add(query("Tax Monthly State", Q::Customers, "Prn:TaxMonthlyState"));
    add(query("Inventory Out Of Stock", Q::Inventory, "Prn:InventoryOutOfStockOnHand"));
    add(query("Inventory Overage Listing", Q::Inventory, "Prn:InventoryOverageListing"));
    add(query("Inventory Category Thin", Q::Inventory, "Prn:InventoryOnHandCategoryThin"));
    add(query("Inventory SubCategory Thin", Q::Inventory, "Prn:InventoryOnHandSubCategoryThin"));
    add(query("Inventory Special Items Listing", Q::Inventory, "Prn:InventorySpecialItemListing"));
    add(query("Invoice #s", Q::Invoices, "Prn:InvoiceListingInvoiceNo"));
    add(query("Paid Invoices", Q::Invoices, "Prn:InvoiceListingPaidInvoiceNo"));
    add(query("UnPaid Invoices", Q::Invoices, "Prn:InvoiceListingUnPaidInvoiceNo"));
    add(query("Invoices by Payment Type", Q::Invoices, "Prn:InvoiceListingPaymentType"));
    add(query("Invoices with Taxes", Q::Invoices, "Prn:InvoiceListingWithTax"));
    add(query("Invoices without Taxes", Q::Invoices, "Prn:InvoiceListingWithOutTax"));
    add(query("Invoice Recurring Status Report", Q::Invoices, "Prn:InvoiceRecurringStatus"));
    add(query("Invoices Shipping by Customer #", Q::Invoices, "Prn:InvoiceShippingCustomerNo"));
    add(query("Invoices Shipping by Shipping Date", Q::Invoices, "Prn:InvoiceShippingDate"));
    add(query("Invoices Shipping by Tracking #", Q::Invoices, "Prn:InvoiceShippingTrackingNo"));
    add(query("Purchase Order #s", Q::PurchaseOrders, "Prn:PurOrderListingPurOrderNo"));
    add(query("UnPaid Purchase Orders", Q::PurchaseOrders, "Prn:PurOrderListingUnPaidPurOrderNo"));
    add(query("Purchase Orders Job Order #", Q::PurchaseOrders, "Prn:PurOrderListingJobOrderNo"));
    add(query("Purchase Orders Shipping by Tracking #", Q::PurchaseOrders, "Prn:PurOrderShippingTrackingNo"));
    add(query("Purchase Orders Shipping by Vendor #", Q::PurchaseOrders, "Prn:PurOrderShippingVendorNo"));
    add(query("Vendors Email Address", Q::Vendors, "Prn:VendorEmailListing"));
    add(query("Vendors Name", Q::Vendors, "Prn:VendorNameListing"));

    // Reports
    add(sub("", "&Reports", "Reports"));
    // The short names from here on hold a submenu's id. Using one variable both as the id in sub
    // and as the parent of its items keeps the two from drifting apart.
    const char* r = "Reports";
    add(sub(r, "Print Consolidation", "Consolidation"));
    add(start("Consolidation", "&Annual Totals", "Prn:ConsolidationAnnualSale"));
    add(start("Consolidation", "&Daily Totals", "Prn:ConsolidationDailySale"));
    add(start("Consolidation", "&Monthly Totals", "Prn:ConsolidationMonthlySale"));

    add(sub(r, "Print &Business Reports", "Business"));
    add(start("Business", "&Business Expense Listing", "Prn:BusinessExpenseConsolidation"));
    add(start("Business", "Business Expense Listing by &Category", "Prn:BusinessExpenseConsolidationbyCategory"));
    add(start("Business", "B&usiness Expense Due", "Prn:BusinessExpenseDue"));
    add(start("Business", "Bu&siness Expense Paid", "Prn:BusinessExpensePaid"));
    add(start("Business", "&Check Consolidation (CheckBook)", "Prn:CheckConsolidationCheckBook"));
    add(start("Business", "C&heck Consolidation (Vendors)", "Prn:CheckConsolidationVendor"));
    {
        // The only item that sets launch.mode. It is set on a local copy because no builder takes
        // a mode.
        MenuItem m = start("Business", "Mu&ltiple Checks (CheckBook)", "Brw:ReconcileCheck");
        m.launch.mode = "Print";
        add(m);
    }

    add(sub(r, "Print Credit Cards", "CreditCards"));
    add(start("CreditCards", "&Order ID Listing", "Prn:CreditCardPaymentListingOrderID"));
    add(start("CreditCards", "Payment Listing by &Bank Name", "Prn:CreditCardPaymentListingBank"));
    add(start("CreditCards", "Payment Listing by &Credit Card", "Prn:CreditCardPaymentListingCreditCard"));

    const char* cm = "PrintCreditMemos";
    add(sub(r, "Print Credit Memos", cm));
    // Wrapped in doc, so it is enabled only while a credit memo list is open, which gives the
    // single document to work on. The "Multiple" items go through a list of their own and need no
    // such wrap.
    add(doc(
        act(cm, "&Email Credit Memo", A::SingleDocEmail, "Prn:CreditMemo|Prn:CreditMemoReverse|WIN:EMAILCREDITMEMO"),
        Doc::CreditMemo));
    // The last argument sets GLO:SendEmail to 1. Where it is left out, launch.sendEmail is -1, as
    // in the printing twin with code 7 below.
    add(code(cm, "Email Multiple Credit &Memos", 50, CreditMemoPrintList, 1));
    add(doc(
        act(cm, "Single C&redit Memo", A::SingleDocPrint, "Prn:CreditMemo|Prn:CreditMemoReverse|Prn:CreditMemoReceipt"),
        Doc::CreditMemo));
    add(code(cm, "&Multiple Credit Memos", 7, CreditMemoPrintList));
    add(start(cm, "&Listing by Credit Memo #", "Prn:CreditMemoNoListing"));
    add(start(cm, "L&isting of Voided Credit Memos", "Prn:CreditMemoNoVoidListing"));

    const char* pc = "PrintCustomer";
    add(sub(r, "Print Customer", pc));
    add(doc(act(pc, "&Email Finance Statement", A::SingleDocEmail,
                "Win:AskforDay|Prn:CustomerFinanceStatement|WIN:EMAILFINANCESTATEMENT"),
            Doc::Customer));
    add(code(pc, "E&mail Multiple Finance Statement", 31, CustomerList, 1));
    add(code(pc, "Emai&l Multiple Emails", 39, CustomerList));
    add(code(pc, "&Billing", 4, CustomerList));
    add(code(pc, "&Customer BackOrder Listing", 41, CustomerList));
    // An ordinary Start item can be tied to a document kind too. Here the item needs an open
    // customer list as well as its registered report, although its action is not one of the
    // SingleDoc ones.
    add(doc(start(pc, "Fin&ance Statement", "Prn:CustomerFinanceStatement"), Doc::Customer));
    add(code(pc, "Multiple &Finance Statements", 9, CustomerList));
    add(start(pc, "I&nitial Balance Listing", "Prn:CustomerInitialBalanceListing"));
    add(start(pc, "&Invoice Aging", "Prn:CustomerInvoiceAging"));
    add(code(pc, "In&voice # Listing", 47, CustomerList));
    add(code(pc, "Inv&oice Paid In Full", 56, CustomerList));
    add(code(pc, "&Address Labels", 1, CustomerList));
    add(code(pc, "&Shipping Labels", 2, CustomerList));
    add(code(pc, "E&nvelopes", 6, CustomerList));
    add(sub(pc, "Customer Listings", "CustomerListings"));
    add(start("CustomerListings", "By &Company", "Prn:CustomerCompanyListing"));
    add(start("CustomerListings", "By C&ountry", "Prn:CustomerCountryListing"));
    add(start("CustomerListings", "By C&ustomer #", "Prn:CustomerNoListing"));
    add(code("CustomerListings", "By &Date", 29, CustomerList));
    add(start("CustomerListings", "By &Email Address", "Prn:CustomerEmailListing"));
    add(start("CustomerListings", "By &Last Name", "Prn:CustomerNameListing"));
    // Shown as "By Province" when the country setting is not the United States. The role belongs
    // on the item and not in the caption, so its id stays "CustomerListings_ByState" either way.
    add(tax(start("CustomerListings", "By &State", "Prn:CustomerStateListing"), TaxRole::ByState));
    add(start("CustomerListings", "By &Telephone #", "Prn:CustomerTelephoneListing"));
    add(start("CustomerListings", "By &Postal Code", "Prn:CustomerZipCodeListing"));
    add(sub(pc, "Customer OutStanding Balance ", "OutstandingBalance"));
    add(start("OutstandingBalance", "By &Balance", "Prn:CustomerOutStandingBalance"));
    add(start("OutstandingBalance", "By &Invoice", "Prn:CustomerOutStandingInvoice"));

    const char* pi = "PrintInventory";
    add(sub(r, "Print Inventory", pi));
    add(sub(pi, "BackOrdered", "BackOrdered"));
    add(start("BackOrdered", "By &Stock #", "Prn:InventoryBackOrderStockNo"));
    // Reports that need a vendor picked first start the vendor list with a code for the report, 44
    // here, while the item above starts its report directly. Codes 45, 46, 43, 10, 25 and 11 use
    // the same list for other jobs.
    add(code("BackOrdered", "By &Vendor", 44, VendorList));
    add(sub(pi, "Best Sellers", "BestSellers"));
    add(code("BestSellers", "By &Quantity", 54, "Win:BestSeller"));
    add(code("BestSellers", "By &Stock #", 53, "Win:BestSeller"));
    add(code("BestSellers", "By &Vendor", 45, VendorList));
    add(start(pi, "Date Items Added", "Prn:InventoryDateAdded"));
    add(start(pi, "Inventory Listing", "Prn:InventoryList"));
    add(sub(pi, "Received", "Received"));
    add(start("Received", "By &Date", "Prn:InventoryReceived"));
    add(code("Received", "By &Vendor", 46, VendorList));
    add(start(pi, "&Overage Listing", "Prn:InventoryOverageListing"));
    add(sub(pi, "OnHand ", "OnHand"));
    add(start("OnHand", "By &Category", "Prn:InventoryOnHandCategory"));
    add(start("OnHand", "By C&ategory Thin", "Prn:InventoryOnHandCategoryThin"));
    add(start("OnHand", "By S&ubCategory Thin", "Prn:InventoryOnHandSubCategoryThin"));
    add(start("OnHand", "By &Description", "Prn:InventoryOnHandDescription"));
    add(start("OnHand", "By  &Manufacturer", "Prn:InventoryOnHandManufacturer"));
    add(start("OnHand", "By &Part #", "Prn:InventoryOnHandPartNo"));
    add(start("OnHand", "By &Stock #", "Prn:InventoryOnHandStockNo"));
    add(start("OnHand", "By Stock # and Part #", "Prn:InventoryOnHandStockNoPartNo"));
    add(start("OnHand", "By &Vendor Name", "Prn:InventoryOnHandVendor"));
    add(sub(pi, "&Price Sheets", "PriceSheets"));
    // Goes through the customer list, since the sheets are sent to customers, while the printed
    // price sheets below start from the stock list.
    add(code("PriceSheets", "&Email Price Sheets", 26, CustomerList, 1));
    add(code("PriceSheets", "By &Category", 27, StockList));
    add(code("PriceSheets", "By &Description", 42, StockList));
    add(code("PriceSheets", "By &Manufacturer", 37, StockList));
    add(code("PriceSheets", "By &Stock Number", 28, StockList));
    add(code(pi, "Print Inventory &Labels", 15, StockList));
    add(sub(pi, "ReOrders", "ReOrders"));
    add(start("ReOrders", "By C&ategory", "Prn:InventoryReOrderCategory"));
    add(start("ReOrders", "By D&escription", "Prn:InventoryReOrderDescription"));
    add(start("ReOrders", "By Ma&nufacturer", "Prn:InventoryReOrderManufacturer"));
    add(start("ReOrders", "By S&tock #", "Prn:InventoryReOrderStockNo"));
    add(start("ReOrders", "By Vend&or Name", "Prn:InventoryReOrderVendor"));
    add(sub(pi, "Sold Consolidation ", "SoldConsolidation"));
    add(start("SoldConsolidation", "&Annually", "Prn:InventoryConsolidationAnnually"));
    add(start("SoldConsolidation", "By C&ategory", "Prn:InventoryConsolidationCategory"));
    add(code("SoldConsolidation", "&CoOp ReOrder Form", 43, VendorList));
    add(code("SoldConsolidation", "By &Customer", 3, CustomerList));
    add(code("SoldConsolidation", "By C&ustomer and Date", 49, CustomerList));
    add(code("SoldConsolidation", "By &Date", 34, StockList));
    add(code("SoldConsolidation", "By &Stock #", 35, StockList));
    add(code("SoldConsolidation", "By S&tock # w/Customer List", 36, StockList));
    add(code("SoldConsolidation", "By &Vendor ", 10, VendorList));
    add(start(pi, "D&iscountined Items", "Prn:InventoryDiscontinuedStock"));
    add(sub(pi, "Out of Stock Listings", "OutOfStock"));
    add(start("OutOfStock", "&Minimum On Hand", "Prn:InventoryOutOfStockBelowMin"));
    add(start("OutOfStock", "By &Stock #", "Prn:InventoryOutOfStockOnHand"));
    add(start("OutOfStock", "By &Vendor", "Prn:InventoryOutOfStockbyVendor"));
    add(start(pi, "Special &Items Listing", "Prn:InventorySpecialItemListing"));

    const char* pv = "PrintInvoices";
    add(sub(r, "Print Invoices", pv));
    add(doc(act(pv, "&Email Invoice", A::SingleDocEmail, "Prn:Invoice|Prn:InvoiceReverse|WIN:EMAILINVOICE"),
            Doc::Invoice));
    add(code(pv, "Email M&ultiple Invoices", 30, InvoicePrintList, 1));
    add(doc(act(pv, "&Single Invoice", A::SingleDocPrint, "Prn:Invoice|Prn:InvoiceReverse|Prn:InvoiceReceipt"),
            Doc::Invoice));
    // Code 7 also stands for multiple credit memos. That is no clash, because the two items start
    // different lists.
    add(code(pv, "&Multiple Invoices", 7, InvoicePrintList));
    add(start(pv, "Listin&g by Invoice #", "Prn:InvoiceListingInvoiceNo"));
    add(start(pv, "Listing of &Quotes", "Prn:InvoiceQuoteListingInvoiceNo"));
    add(start(pv, "Listing of Quotes &with Customer Name", "Prn:InvoiceQuoteListingShortInvoiceNo"));
    add(start(pv, "Listing of &Paid Invoices", "Prn:InvoiceListingPaidInvoiceNo"));
    add(start(pv, "Listing of &UnPaid Invoices", "Prn:InvoiceListingUnPaidInvoiceNo"));
    add(start(pv, "Listing of &Voided Invoices", "Prn:InvoiceVoidListing"));
    add(start(pv, "&Listing with Taxes", "Prn:InvoiceListingWithTax"));
    add(start(pv, "L&isting without Taxes", "Prn:InvoiceListingWithOutTax"));
    add(start(pv, "&Payment History", "Prn:InvoicePaymentHistory"));
    add(doc(start(pv, "P&icklist - Single", "Prn:InvoicePickList"), Doc::Invoice));
    add(code(pv, "Pic&klist - Multiple", 8, InvoicePrintList));
    add(start(pv, "Referer Total Sales Listing", "Prn:RefererListing"));
    add(start(pv, "&Recurring Invoices", "Win:RecurringInvoice"));
    add(start(pv, "Recurri&ng Status Report", "Prn:InvoiceRecurringStatus"));
    add(sub(pv, "Shipping Information", "InvoiceShipping"));
    add(start("InvoiceShipping", "By &Customer #", "Prn:InvoiceShippingCustomerNo"));
    add(start("InvoiceShipping", "By &Shipping Date", "Prn:InvoiceShippingDate"));
    add(start("InvoiceShipping", "By &Tracking #", "Prn:InvoiceShippingTrackingNo"));

    const char* pp = "PrintPurchaseOrders";
    add(sub(r, "Print Purchase Orders", pp));
    add(doc(act(pp, "&Email Purchase Order", A::SingleDocEmail,
                "Prn:PurchaseOrder|Prn:PurchaseOrderReverse|WIN:EMAILPURCHASEORDER"),
            Doc::PurchaseOrder));
    // Names two procedures where the single invoice and credit memo name a third, a receipt. Code
    // that reads the names by position has to allow for the shorter list.
    add(doc(act(pp, "&Single Purchase Order", A::SingleDocPrint, "Prn:PurchaseOrder|Prn:PurchaseOrderReverse"),
            Doc::PurchaseOrder));
    add(start(pp, "&Multiple Purchase Orders", "Brw:GetPurchaseOrderPrintMulitple"));
    add(start(pp, "Listing of &UnPaid Purchase Orders", "Prn:PurOrderListingUnPaidPurOrderNo"));
    add(start(pp, "Listing of &Voided Purchase Orders", "Prn:PurOrderVoidListing"));
    add(start(pp, "&Payment History", "Prn:PurchaseOrderPaymentHistory"));
    add(sub(pp, "Consolidation ", "PurOrderConsolidation"));
    add(start("PurOrderConsolidation", "&Annually", "Prn:PurOrderConsolidationAnnually"));
    add(start("PurOrderConsolidation", "By &Date", "Prn:PurOrderConsolidationIndividualDate"));
    add(start("PurOrderConsolidation", "By &Job Order #", "Prn:PurOrderListingJobOrderNo"));
    add(start("PurOrderConsolidation", "By &Purchase Order #", "Prn:PurOrderListingPurOrderNo"));
    add(code("PurOrderConsolidation", "By &Vendor", 25, VendorList));
    add(sub(pp, "Shipping Information", "PurOrderShipping"));
    add(start("PurOrderShipping", "By &Vendor #", "Prn:PurOrderShippingVendorNo"));
    add(start("PurOrderShipping", "By &Tracking #", "Prn:PurOrderShippingTrackingNo"));

    const char* ps = "PrintSales";
    add(sub(r, "Print Sales Representive(s)", ps));
    add(start(ps, "By &Name", "Prn:SalesPersonName"));
    add(start(ps, "By Name &with Customers", "Prn:SalesPersonCustomerName"));
    add(start(ps, "By Name with &Vendors", "Prn:SalesPersonVendorName"));
    add(sub(ps, "Commissions", "Commissions"));
    add(code("Commissions", "&Annual Totals", 22, SalesList));
    add(code("Commissions", "&Daily/Weekly Totals", 23, SalesList));
    add(code("Commissions", "&Monthly Totals", 24, SalesList));
    add(code("Commissions", "&Invoice Listing", 52, SalesList));
    add(code("Commissions", "Invoices &Paid Listing", 55, SalesList));
    add(sub(ps, "Inventory Totals", "InventoryTotals"));
    add(code("InventoryTotals", "By &Stock #", 51, SalesList));

    const char* pt = "PrintTaxes";
    add(sub(r, "Print Taxes", pt));
    add(start(pt, "&Paid in Full Invoices", "Prn:TaxDailyTotalSaleOnPaidInvoice"));
    add(sub(pt, "Annual Total Sales Tax", "TaxAnnual"));
    add(start("TaxAnnual", "&Annual", "Prn:TaxAnnualTotalSale"));
    add(start("TaxAnnual", "By C&ompany", "Prn:TaxAnnualCompany"));
    // The county items are hidden outside the United States by taxVisible, while the state items
    // stay and change their caption.
    add(tax(start("TaxAnnual", "By Coun&ty", "Prn:TaxAnnualCounty"), TaxRole::ByCounty));
    add(start("TaxAnnual", "By &Country", "Prn:TaxAnnualCountry"));
    add(tax(start("TaxAnnual", "By &State", "Prn:TaxAnnualState"), TaxRole::ByState));
    add(sub(pt, "Daily/Weekly Total Sales Tax", "TaxDaily"));
    add(start("TaxDaily", "&Daily/Weekly ", "Prn:TaxDailyTotalSale"));
    add(tax(start("TaxDaily", "By Coun&ty", "Prn:TaxDailyCounty"), TaxRole::ByCounty));
    add(start("TaxDaily", "By C&ompany", "Prn:TaxDailyCompany"));
    add(start("TaxDaily", "By &Country", "Prn:TaxDailyCountry"));
    add(tax(start("TaxDaily", "By &State", "Prn:TaxDailyState"), TaxRole::ByState));
    add(sub(pt, "Monthly Total Sales Tax", "TaxMonthly"));
    add(start("TaxMonthly", "&Monthly", "Prn:TaxMonthlyTotalSale"));
    add(tax(start("TaxMonthly", "By Coun&ty", "Prn:TaxMonthlyCounty"), TaxRole::ByCounty));
    add(start("TaxMonthly", "By C&ompany", "Prn:TaxMonthlyCompany"));
    add(start("TaxMonthly", "By &Country", "Prn:TaxMonthlyCountry"));
    add(tax(start("TaxMonthly", "By &State", "Prn:TaxMonthlyState"), TaxRole::ByState));

    add(sub(r, "Print Vendor", "PrintVendor"));
    add(start("PrintVendor", "By &Email Address", "Prn:VendorEmailListing"));
    add(start("PrintVendor", "By &Name", "Prn:VendorNameListing"));
    add(code("PrintVendor", "&Address Labels", 11, VendorList));

    // Help
    add(sub("", "&Help", "Help"));
    add(act("Help", "&Contents", A::HelpContents, nullptr, "F1"));
    add(act("Help", "&Seach for Help On", A::HelpSearch));
    add(act("Help", "S&how Help Index", A::HelpIndex));
    add(act("Help", "&Visit our Website", A::Website));
    add(act("Help", "Send us &Email", A::SupportMail));
    // The only Help item with a procedure, and so the only one that itemEnabled checks for
    // registration.
    add(act("Help", "&About Corvanta", A::About, "Win:About"));
    return t;
}

// The vector is built on the first call and is constant from then on. findItem keeps pointers into
// it and menuItems returns a view of it, so it must never grow or be rebuilt while the program
// runs.
const std::vector<MenuItem>& table()
{
    static const std::vector<MenuItem> t = buildMenu();
    return t;
}

const std::vector<ToolButton>& buttons()
{
    using F = NewFlag;
    // The third column is null for "SalesReps", so code that reads it must allow for a missing
    // text. Each row has exactly one procedure, which buttonEnabled relies on, and its mask is
    // tested in the same way as a menu item's.
    static const std::vector<ToolButton> b = {
        {"ChkBk", "Chk Bk", "CheckBook...", "Brw:CheckBook", F::None, bit(right::Check), 0},
        {"BusExp", "Bus Exp", "Business Expenses...", "Brw:BusinessExpense", F::None, bit(right::Bus), 0},
        {"NCM", "NCM", "New Credit Memo...", "Upd:CreditMemo", F::CreditMemo, bit(right::CreditMemo), 1},
        {"NINV", "NINV", "New Invoice...", "Upd:Invoice", F::Invoice, bit(right::Invoice), 1},
        {"NPO", "NPO", "New Purchase Order...", "Upd:PurchaseOrder", F::PurchaseOrder, bit(right::PurchaseOrder), 1},
        {"Customers", "Customers", "Customer Records...", "Brw:Customer", F::None, bit(right::Customer), 2},
        {"CreditMemos", "Credit Memos", "Credit Memo Records...", "Brw:CreditMemo", F::None, bit(right::CreditMemo), 2},
        {"Invoices", "Invoices", "Invoice Records...", "Brw:Invoice", F::None, bit(right::Invoice), 2},
        {"SalesReps", "Sales Reps", nullptr, "Brw:SalesPerson", F::None, bit(right::Sales), 3},
        {"Vendors", "Vendors", "Vendor Records...", "Brw:Vendor", F::None, bit(right::Vendor), 3},
        {"PurchaseOrders", "Purchase Orders", "Purchase Order Records...", "Brw:PurchaseOrder", F::None,
         bit(right::PurchaseOrder), 3},
        {"Inventory", "Inventory", "Inventory Records...", "Brw:Inventory", F::None, bit(right::Inventory), 3},
    };
    return b;
}

} // namespace

// The span owns nothing. It stays valid because the vector behind it is static, so callers may
// keep pointers to single items.
std::span<const MenuItem> menuItems()
{
    return table();
}

std::span<const ToolButton> toolButtons()
{
    return buttons();
}

// Removes every ampersand, not just the one that marks the shortcut letter: "E&xit" gives "Exit".
// Spaces, including trailing ones, stay as they are.
QString plainCaption(const char* caption)
{
    return QString::fromUtf8(caption).remove(u'&');
}

// An explicit id wins, which is how submenus get the bare name their children refer to. Other ids
// are the parent, an underscore and the letters and digits of the caption: "&Setup Corvanta" under
// "File" gives "File_SetupCorvanta", and "Credit Memo #s" under "Query" gives "Query_CreditMemos".
// Changing a caption therefore changes the id, and two captions under one parent must differ in
// more than spaces, signs or ampersands.
QString itemId(const MenuItem& item)
{
    if (item.id)
        return QString::fromUtf8(item.id);
    QString letters;
    for (QChar c : QString::fromUtf8(item.caption))
        if (c.isLetterOrNumber())
            letters += c;
    return QString::fromUtf8(item.parent) + u'_' + letters;
}

// Splits "Prn:Invoice|Prn:InvoiceReverse|Prn:InvoiceReceipt" into three names in that order. A
// null procedure gives an empty list.
QStringList itemProcedures(const MenuItem& item)
{
    if (!item.procedure)
        return {};
    return QString::fromUtf8(item.procedure).split(u'|', Qt::SkipEmptyParts);
}

// Returns null for an unknown id. The index is made once, on the first call, and later calls only
// look things up.
const MenuItem* findItem(const QString& id)
{
    static const QHash<QString, const MenuItem*> byId = [] {
        QHash<QString, const MenuItem*> h;
        // The loop must bind by reference: the address stored is that of the item in the static
        // table, and the address of a loop copy would dangle. If two items had the same id, the
        // later one would replace the earlier one without notice.
        for (const MenuItem& m : table())
            h.insert(itemId(m), &m);
        return h;
    }();
    return byId.value(id, nullptr);
}

// Codes for other matters give None, so a caller can use the result to tell whether the event is
// about a list opening or closing. No code here also appears in groupOfEvent, so one event has a
// meaning in at most one of the two.
Doc docOfEvent(int code)
{
    switch (code) {
    case 1025:
        return Doc::CreditMemo;
    case 1026:
        return Doc::PurchaseOrder;
    case 1027:
        return Doc::Customer;
    case 4095:
        return Doc::Invoice;
    default:
        return Doc::None;
    }
}

// The codes are not one unbroken run: 1034 to 1039 lie between the first and last and give None,
// so a range test could not replace the switch.
QueryGroup groupOfEvent(int code)
{
    switch (code) {
    case 1031:
        return QueryGroup::BusinessExpenses;
    case 1032:
        return QueryGroup::Customers;
    case 1033:
        return QueryGroup::Inventory;
    case 1040:
        return QueryGroup::Invoices;
    case 1041:
        return QueryGroup::PurchaseOrders;
    case 1042:
        return QueryGroup::Vendors;
    case 1043:
        return QueryGroup::CreditMemos;
    default:
        return QueryGroup::None;
    }
}

namespace {
// True for an empty list, since there is nothing to be missing. A state without a registered
// callback counts each name as missing, and the test for that comes first so an empty callback is
// never called.
bool allRegistered(const QStringList& names, const ItemState& s)
{
    for (const QString& n : names)
        if (!s.registered || !s.registered(n))
            return false;
    return true;
}
} // namespace

// The tests run from the general to the particular: rights first, then the open list, then what
// the action itself needs. An item must pass all that apply to it.
bool itemEnabled(const MenuItem& item, const ItemState& s)
{
    // Leaves the bits the item asks for and the operator lacks. With a mask of 3 and rights of 1,
    // 3 & ~1 is 2, so the item is disabled; with rights of 7 nothing is left and the test passes.
    if ((item.rights & ~s.rights) != 0)
        return false;
    // The check for None comes first so that None is never used as an index into openLists.
    if (item.doc != Doc::None && s.openLists[std::size_t(item.doc)] <= 0)
        return false;
    switch (item.action) {
    case Action::Start:
    case Action::Run:
    case Action::BlankDocument:
    case Action::SingleDocPrint:
    case Action::SingleDocEmail:
    case Action::RemoveOldRecords:
    case Action::RemoveInventory:
    case Action::About:
        return allRegistered(itemProcedures(item), s);
    case Action::Convert:
        return s.convertAvailable;
    // Submenus, Exit, the sign-on windows and the like depend on no registered procedure. A new
    // action that opens a window by name has to be added to the cases above, or its item would
    // stay enabled without the window.
    default:
        return true;
    }
}

// The same rule for rights and registration as for menu items, but with no document kind to check.
bool buttonEnabled(const ToolButton& b, const ItemState& s)
{
    return (b.rights & ~s.rights) == 0 && allRegistered({QString::fromUtf8(b.procedure)}, s);
}

// The replacement has no ampersand, so the province caption has no shortcut letter. Since itemId
// reads the caption in the table and not this result, looking an item up works the same under
// either setting.
QString taxCaption(const MenuItem& item, bool unitedStates)
{
    if (item.tax == TaxRole::ByState && !unitedStates)
        return QStringLiteral("By Province");
    return QString::fromUtf8(item.caption);
}

// Only county items can be hidden; an item with another role, or with none, is visible in either
// case.
bool taxVisible(const MenuItem& item, bool unitedStates)
{
    return item.tax != TaxRole::ByCounty || unitedStates;
}

} // namespace frame

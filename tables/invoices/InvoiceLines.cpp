#include "tables/invoices/InvoiceLines.h"

#include "data/Globals.h"
#include "platform/picture/Picture.h"
#include "shared/routine/Routine.h"
#include "shared/rules/StockBooking.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tables {

using files::Int32;

QString lineActionRefusal(const data::Invoice& inv, const data::SetUp& set)
{
    if (inv.AmountPaid != 0 && inv.AmountOwed == 0)
        return QStringLiteral("You cannot Add, Change, or Delete an item once a payment has been made.");
    if (inv.POORGINAL && !set.ACCESSINVOICEPO)
        return QStringLiteral(
            "Since this Invoice was created from a Purchase Order, you cannot Add, Change, or Delete an item.");
    return {};
}

double shownPrice(const data::Description& dec)
{
    if (dec.LINEITEMDISCOUNT != 0)
        return dec.PRICE * (1 - dec.LINEITEMDISCOUNT / 100);
    return dec.PRICE;
}

double shownExtended(const data::Description& dec, const data::SetUp& set)
{
    if (dec.LINEITEMDISCOUNT != 0 && rules::taxSystem(set.DisplayTaxType) != rules::TaxSystem::Australia)
        return dec.AMOUNT - dec.DISCOUNTAMOUNT;
    return dec.AMOUNT;
}

QString swapErrorText(const std::string& driverError, Int32 invoiceNo, Int32 itemNo, const QString& section)
{
    return QStringLiteral("Record swap error: |%1|Description, DEC:InvoiceNo_Key|Key Field DEC:InvoiceNo = %2|"
                          "Key Field DEC:ItemNo = %3|Section = %4|")
        .arg(QString::fromStdString(driverError))
        .arg(invoiceNo)
        .arg(itemNo)
        .arg(section);
}

// ---------------------------------------------------------------------------

std::vector<data::Description> LineFile::lines(Int32 invoiceNo)
{
    std::vector<data::Description> out;
    readLines(invoiceNo, out);
    return out;
}

files::PostResult LineFile::readLines(Int32 invoiceNo, std::vector<data::Description>& out)
{
    return rules::rowsOf(ctx_.Access.Description, data::Description::InvoiceNo_Key, invoiceNo, out);
}

rules::LineSums LineFile::sums(Int32 invoiceNo)
{
    rules::LineSums s;
    for (const data::Description& d : lines(invoiceNo))
        s.add(d);
    return s;
}

bool LineFile::put(data::Description& line, Int32 itemNo, const QString& section, LineChange& out)
{
    files::FileManager& f = ctx_.Access.Description;
    ctx_.DEC = line;
    ctx_.DEC.ItemNo = itemNo;
    if (f.tryUpdate() == files::Level::Benign) {
        line = ctx_.DEC;
        return true;
    }
    QString where = section;
    if (f.status() == files::Status::DupKey && f.errorKey() != "DEC:InvoiceNo_Key")
        where += QStringLiteral(" (NKD)");
    out.error = swapErrorText(f.errorDetail(), line.InvoiceNo, itemNo, where);
    return false;
}

bool LineFile::renumberIn(std::vector<data::Description>& all, Int32 from, LineChange& out)
{
    Int32 next = from;
    for (data::Description& d : all) {
        if (d.ItemNo < from)
            continue;
        if (d.ItemNo != next && !put(d, next, QStringLiteral("Put Upd Seq"), out))
            return false;
        ++next;
    }
    return true;
}

LineChange LineFile::renumberFrom(Int32 invoiceNo, Int32 from)
{
    LineChange out;
    out.itemNo = from;
    // The swap's own message tells what failed.
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.Description);
    if (!p.begin()) {
        out.error = swapErrorText(ctx_.connection().lastError(), invoiceNo, from, QStringLiteral("Put Upd Seq"));
        return out;
    }
    std::vector<data::Description> all;
    if (!p.check(readLines(invoiceNo, all))) {
        out.error = swapErrorText(ctx_.connection().lastError(), invoiceNo, from, QStringLiteral("Put Upd Seq"));
        return out;
    }
    if (!renumberIn(all, from, out))
        return out;
    out.done = bool(p.end());
    return out;
}

LineChange LineFile::move(Int32 invoiceNo, std::int64_t lineId, LineMove m)
{
    LineChange out;
    files::Posting p(ctx_.connection(), files::Posting::Reports::Silent);
    p.writes(ctx_.Access.Description);
    if (!p.begin()) {
        out.error = swapErrorText(ctx_.connection().lastError(), invoiceNo, 0, QStringLiteral("Put Swap Out"));
        return out;
    }
    std::vector<data::Description> all;
    if (!p.check(readLines(invoiceNo, all))) {
        out.error = swapErrorText(ctx_.connection().lastError(), invoiceNo, 0, QStringLiteral("Put Swap Out"));
        return out;
    }
    int at = -1;
    for (int i = 0; i < int(all.size()); ++i)
        if (all[std::size_t(i)]._id == lineId)
            at = i;
    const bool down = m == LineMove::Down || m == LineMove::Bottom;
    const bool onePlace = m == LineMove::Up || m == LineMove::Down;
    const int step = down ? 1 : -1;
    if (at < 0 || at + step < 0 || at + step >= int(all.size()))
        return out; // the first line up, the last down: nothing moves
    data::Description& moved = all[std::size_t(at)];
    out.itemNo = moved.ItemNo;
    Int32 from = moved.ItemNo;
    // Parked above every number while the others shift into its place.
    const Int32 parking = all.back().ItemNo + 1;
    if (!put(moved, parking, QStringLiteral("Put Swap Out"), out))
        return out;
    Int32 to = from;
    for (int k = at + step; k >= 0 && k < int(all.size()); k += step) {
        data::Description& d = all[std::size_t(k)];
        to = d.ItemNo;
        if (!put(d, from, QStringLiteral("Shift Stage"), out))
            return out;
        if (onePlace)
            break;
        from = to;
    }
    if (!put(moved, to, QStringLiteral("Final Move"), out))
        return out;
    if (!p.end()) {
        out.error = swapErrorText(ctx_.connection().lastError(), invoiceNo, to, QStringLiteral("Final Move"));
        return out;
    }
    ctx_.DEC = moved;
    out.itemNo = to;
    out.done = true;
    return out;
}

bool LineFile::returnAndDelete(files::Posting& p, const data::Invoice& inv, const data::Description& line)
{
    rules::StockBooking booking(ctx_);
    if (!p.check(booking.returnLine(line, inv)))
        return false;
    files::FileManager& f = ctx_.Access.Description;
    ctx_.DEC = line;
    if (f.tryDeleteRecord() != files::Level::Benign) {
        p.fail(f);
        return false;
    }
    return true;
}

LineChange LineFile::deleteLine(const data::Invoice& inv, std::int64_t lineId)
{
    LineChange out;
    files::Posting p(ctx_.connection());
    p.writes(ctx_.Access.Description);
    if (!p.begin())
        return out;
    std::vector<data::Description> all;
    if (!p.check(readLines(inv.InvoiceNo, all)))
        return out;
    auto it = std::find_if(all.begin(), all.end(), [&](const data::Description& d) { return d._id == lineId; });
    if (it == all.end())
        return out; // deleted meanwhile: nothing to give back
    const data::Description line = *it;
    all.erase(it);
    out.itemNo = std::max<Int32>(1, line.ItemNo - 1);
    if (returnAndDelete(p, inv, line) && renumberIn(all, out.itemNo, out))
        out.done = bool(p.end());
    return out;
}

// ---------------------------------------------------------------------------

namespace {
QString picture(const data::Text<15>& global, const std::optional<routine::MoneyPictures>& own, int i)
{
    if (!global.empty())
        return global.qstr();
    return own ? QString::fromStdString((*own)[std::size_t(i)]) : QStringLiteral("@n-12.2");
}

const data::Description& line(const files::Row& r)
{
    return static_cast<const data::Description&>(*r.record);
}

struct ButtonDef {
    const char* name;
    const char* text;
    const char* tip;
};
constexpr ButtonDef Buttons[] = {
    {"MOVEUP", "Up", "Move Highlighted Record up one line..."},
    {"MOVEBEGIN", "Top", "Move Highlighted Record to the top..."},
    {"MOVEDOWN", "Down", "Move Highlighted Record down one line..."},
    {"MOVEEND", "Bottom", "Move Highlighted Record to the bottom..."},
    {"INSERT", "&Insert", "Add a line..."},
    {"CHANGE", "&Change", "Change the highlighted line..."},
    {"DELETE", "&Delete", "Delete the highlighted line..."},
};
} // namespace

InvoiceLines::InvoiceLines(data::Context& ctx, errors::ErrorManager& errors, QWidget* parent)
    : QWidget(parent), ctx_(ctx), errors_(errors), file_(ctx), list_(nullptr)
{
    const data::Globals& g = data::GLO();
    const auto own = routine::moneyPictures(ctx.SET);
    const QString money = picture(g.CurrencyName, own, 0);
    const QString quantity = picture(g.CurrencyName2, own, 2);
    const data::SetUp set = ctx.SET;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;

    std::vector<window::ListColumn> columns;
    columns.emplace_back(QStringLiteral("#"), QStringLiteral("ItemNo"), QStringLiteral("@n3"), 4, right);
    window::ListColumn mark(QStringLiteral("D"), QString(), QString(), 2);
    mark.text = [](const files::Row& r) { return line(r).LINEITEMDISCOUNT != 0 ? QStringLiteral("D") : QString(); };
    columns.push_back(mark);
    columns.emplace_back(QStringLiteral("Stock #"), QStringLiteral("StockNo"), QStringLiteral("@s20"), 14);
    columns.emplace_back(QStringLiteral("Description"), QStringLiteral("DESCRIPTION"), QStringLiteral("@s40"), 30);
    columns.emplace_back(QStringLiteral("Quantity"), QStringLiteral("QUANTITY"), quantity, 9, right);
    columns.emplace_back(QStringLiteral("Back Order"), QStringLiteral("AMOUNTBACKORDERED"), quantity, 9, right);
    window::ListColumn price(QStringLiteral("Price"), QString(), QString(), 11, right);
    price.text = [money](const files::Row& r) { return picture::format(money, shownPrice(line(r))).trimmed(); };
    columns.push_back(price);
    window::ListColumn extended(QStringLiteral("Extended"), QString(), QString(), 12, right);
    extended.text = [money, set](const files::Row& r) {
        return picture::format(money, shownExtended(line(r), set)).trimmed();
    };
    columns.push_back(extended);

    list_ = new window::PagedList(ctx.connection(), data::Description::table(), std::move(columns), this);
    list_->setObjectName("LIST");
    list_->setErrors(&errors_);
    list_->setLocatorPrompt(QString());
    // A new invoice is a draft until it is saved: its own lines show here all the same.
    list_->setDrafts(files::Drafts::OwnDocument);
    list_->setRowsShown(8);
    list_->setGridLines(ctx.SET.SPREADSHEETSTYLE != 0);
    list_->table()->installEventFilter(this);
    connect(list_, &window::PagedList::activated, this, [this] { changeLine(); });

    auto* buttons = new QHBoxLayout;
    for (const ButtonDef& b : Buttons) {
        auto* p = new QPushButton(QString::fromLatin1(b.text), this);
        p->setObjectName(b.name);
        p->setToolTip(QString::fromLatin1(b.tip));
        p->setAutoDefault(false);
        buttons->addWidget(p);
        if (std::string_view(b.name) == "INSERT")
            buttons->insertStretch(-1);
    }
    connect(button("MOVEUP"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Up); });
    connect(button("MOVEDOWN"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Down); });
    connect(button("MOVEBEGIN"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Top); });
    connect(button("MOVEEND"), &QPushButton::clicked, this, [this] { moveLine(LineMove::Bottom); });
    connect(button("INSERT"), &QPushButton::clicked, this, [this] { insertLine(); });
    connect(button("CHANGE"), &QPushButton::clicked, this, [this] { changeLine(); });
    connect(button("DELETE"), &QPushButton::clicked, this, [this] { deleteLine(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    layout->addLayout(buttons);
}

QPushButton* InvoiceLines::button(const char* name) const
{
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

void InvoiceLines::showInvoice()
{
    list_->setKey(&data::Description::InvoiceNo_Key.get());
    list_->setRange({files::Value(std::int64_t(ctx_.INV.InvoiceNo))});
    refresh();
}

void InvoiceLines::refresh()
{
    list_->refresh();
    if (!list_->current() && !list_->empty())
        list_->home();
    sums_ = file_.sums(ctx_.INV.InvoiceNo);
    emit summed();
}

void InvoiceLines::highlight(Int32 itemNo)
{
    list_->locate({files::Value(std::int64_t(ctx_.INV.InvoiceNo)), files::Value(std::int64_t(itemNo))});
    refresh();
}

bool InvoiceLines::refused()
{
    const QString why = lineActionRefusal(ctx_.INV, ctx_.SET);
    if (why.isEmpty())
        return false;
    errors_.show(why, errors::caption::Whoops);
    return true;
}

runtime::Task InvoiceLines::insertLine()
{
    return callLineForm(platform::InsertRecord);
}

runtime::Task InvoiceLines::changeLine()
{
    return callLineForm(platform::ChangeRecord);
}

runtime::Task InvoiceLines::callLineForm(int request)
{
    if (busy_ || viewOnly_ || refused())
        co_return;
    if (request == platform::ChangeRecord) {
        const files::Record* r = list_->current();
        if (!r)
            co_return;
        ctx_.DEC = static_cast<const data::Description&>(*r);
    } else {
        data::Description::table().clear(ctx_.DEC);
        ctx_.DEC.InvoiceNo = ctx_.INV.InvoiceNo;
    }
    if (beforeAction)
        beforeAction();
    busy_ = true;
    ctx_.GlobalRequest = request;
    QPointer<InvoiceLines> self(this);
    const int response = co_await runtime::call(QStringLiteral("Upd:InvoiceDescription"), ctx_);
    if (!self)
        co_return;
    busy_ = false;
    ctx_.GlobalResponse = 0;
    if (response == platform::RequestCompleted && ctx_.DEC.InvoiceNo == ctx_.INV.InvoiceNo)
        list_->showRecord(ctx_.DEC);
    refresh();
}

void InvoiceLines::deleteLine()
{
    if (busy_ || viewOnly_ || refused())
        return;
    const files::Record* r = list_->current();
    if (!r)
        return;
    const std::int64_t id = r->_id;
    if (beforeAction)
        beforeAction();
    if (!errors_.confirmDelete())
        return;
    const LineChange c = file_.deleteLine(ctx_.INV, id);
    report(c);
    if (c.done)
        highlight(c.itemNo);
    else
        refresh();
}

void InvoiceLines::moveLine(LineMove m)
{
    const files::Record* r = list_->current();
    if (busy_ || !r)
        return;
    const std::int64_t id = r->_id;
    if (beforeAction)
        beforeAction();
    const LineChange c = file_.move(ctx_.INV.InvoiceNo, id, m);
    report(c);
    if (c.done)
        highlight(c.itemNo);
    else
        refresh();
    list_->table()->setFocus();
}

void InvoiceLines::report(const LineChange& c)
{
    if (!c.error.isEmpty())
        errors_.show(c.error, SwapErrorCaption, errors::Icon::Hand);
}

bool InvoiceLines::eventFilter(QObject* o, QEvent* e)
{
    if (o == list_->table() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Insert) {
            insertLine();
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteLine();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace tables

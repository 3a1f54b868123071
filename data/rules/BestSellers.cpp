#include "data/rules/BestSellers.h"

#include "data/Scratch.h"
#include "platform/files/Posting.h"

#include <optional>
#include <string>
#include <vector>

namespace rules {

namespace {

struct Sold {
    std::string stockNo, partNo, vendor, vendorNo, description;
    double quantity = 0;
};

std::string text(sqlite3_stmt* s, int column)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return t ? std::string(t) : std::string();
}

// One aggregate over the lines (the first line of a stock number is the one
// of its lowest row id, as the key's order meets it), the part number looked
// up once per stock number. The lines of quotes, void invoices and drafts are
// a small set, left out by number. The lines are scanned, not walked by the
// stock-number key: a walk in that order reads them at random and takes
// several times as long as a scan and a sort.
const char* const SoldSql =
    "SELECT g.\"StockNo\", g.q, g.\"VENDOR\", g.\"VENDORNO\", g.d, COALESCE(s.\"PartNo\", '') FROM ("
    " SELECT l.\"StockNo\", SUM(l.\"QUANTITY\") AS q, MIN(l.\"_id\"), l.\"VENDOR\", l.\"VENDORNO\","
    " substr(l.\"DESCRIPTION\", 1, 200) AS d FROM \"Description\" l NOT INDEXED"
    " WHERE NOT (l.\"StockNo\" = '') AND l.\"Date\" BETWEEN ?1 AND ?2 AND l.\"_draft\" = 0"
    " AND l.\"InvoiceNo\" NOT IN (SELECT \"InvoiceNo\" FROM \"Invoice\""
    "  WHERE \"Quotes\" <> 0 OR \"VoidInvoice\" <> 0 OR \"_draft\" <> 0)"
    " GROUP BY l.\"StockNo\") g"
    " LEFT JOIN \"Stock\" s ON NOT (s.\"StockNo\" = '') AND s.\"StockNo\" = g.\"StockNo\" AND s.\"_draft\" = 0";

} // namespace

BestSellerResult countBestSellers(data::Context& ctx, files::Int32 startDate, files::Int32 endDate,
                                  const data::ScratchHold* hold)
{
    BestSellerResult out;
    std::optional<data::ScratchHold> ownHold;
    if (!hold)
        hold = &ownHold.emplace();
    files::Connection& conn = ctx.connection();
    files::FileManager& lines = ctx.Access.Description;
    files::FileManager& temp = ctx.Access.TempFile;
    std::vector<Sold> sold;
    {
        // The tables the aggregate reads exist once their files are open.
        files::FileInUse l(lines), i(ctx.Access.Invoice), s(ctx.Access.Stock);
        if (!l.ok() || !i.ok() || !s.ok()) {
            files::FileManager& f = !l.ok() ? lines : !i.ok() ? ctx.Access.Invoice : ctx.Access.Stock;
            return {files::failedOn(f), 0};
        }
        files::Statement st = conn.prepare(files::Store::Data, SoldSql);
        if (!st.valid()) {
            lines.note(conn.lastStatus());
            return {files::failedOn(lines), 0};
        }
        st.bindInt(1, startDate);
        st.bindInt(2, endDate);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW)
            sold.push_back({text(st.get(), 0), text(st.get(), 5), text(st.get(), 2), text(st.get(), 3),
                            text(st.get(), 4), sqlite3_column_double(st.get(), 1)});
        if (rc != SQLITE_DONE) {
            lines.note(conn.fail(files::Store::Data, rc));
            return {files::failedOn(lines), 0};
        }
    }
    files::Posting p(conn, files::Posting::Reports::Silent);
    p.writes(temp);
    auto work = [&](const char* sql) {
        if (!p.ok())
            return;
        if (const int rc = conn.exec(files::Store::Work, sql); rc != SQLITE_OK) {
            temp.note(conn.fail(files::Store::Work, rc));
            p.fail(temp);
        }
    };
    // The scratch table is the station's own database: its writes are a transaction of their own.
    bool began = false;
    if (p.begin()) {
        // A station's first run finds no scratch table yet: the file opens it only when first used.
        if (const files::Status st = conn.ensureTable(temp.table()); st != files::Status::Ok) {
            temp.note(st);
            p.fail(temp);
        }
        work("BEGIN IMMEDIATE");
        began = p.ok();
        // What an earlier run left goes first.
        if (p.ok())
            if (const files::Status st = data::clearScratchFor(ctx, *hold); st != files::Status::Ok) {
                temp.note(st);
                p.fail(temp);
            }
        for (const Sold& s : sold) {
            if (!p.ok())
                break;
            temp.table().clear(ctx.TEM);
            ctx.TEM.STOCKNO = s.stockNo;
            ctx.TEM.Quantity = s.quantity;
            ctx.TEM.PARTNO = s.partNo;
            ctx.TEM.VENDOR = s.vendor;
            ctx.TEM.ACCOUNTNO = s.vendorNo;
            ctx.TEM.DESCRIPTION = s.description;
            if (temp.tryInsert() != files::Level::Benign)
                p.fail(temp);
            else
                ++out.items;
        }
    }
    if (began) {
        if (p.ok())
            work("COMMIT");
        if (!p.ok())
            conn.exec(files::Store::Work, "ROLLBACK");
    }
    static_cast<files::PostResult&>(out) = p.end();
    if (!p.ok())
        out.items = 0;
    return out;
}

} // namespace rules

/*
 * Joins, converts and titles standard memos for documents, and finds which memo is the default.
 * The text functions return new strings and change no data; the default-memo functions all rely on
 * defaultMemoNo, which answers 0 when there is none.
 */
#include "tables/memos/MemoRules.h"

#include "data/rules/DocumentKind.h"
#include "platform/files/View.h"

namespace tables::memos {

namespace {
} // namespace

// A blank standard memo returns the invoice memo uncut. Otherwise the joined text is cut at
// MemoLength, so the tail of the standard memo is lost first.
QString appendMemo(const QString& invoiceMemo, const QString& standardMemo)
{
    const QString memo = files::clip(standardMemo);
    if (memo.trimmed().isEmpty())
        return invoiceMemo;
    const QString base = files::clip(invoiceMemo);
    const QString joined = base.isEmpty() ? memo : base + QStringLiteral("\r\n") + memo;
    return joined.left(MemoLength);
}

QString shownMemo(const QString& stored)
{
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QString storedMemo(const QString& shown)
{
    QString s = shown;
    // Pairs are reduced to \n first; otherwise an existing \r\n would become \r\r\n. The length is
    // measured after conversion, so each line break counts as two characters.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\n'), QStringLiteral("\r\n"));
    return s.left(MemoLength);
}

files::Int32 defaultMemoNo(data::Context& ctx)
{
    files::View v(ctx.connection(), data::Memos::table(), &data::Memos::DefaultMemo_Key.get());
    v.setRange({files::Value(std::int64_t(1))});
    std::vector<files::Row> rows;
    v.read(1, true, rows);
    if (rows.empty())
        return 0;
    return static_cast<const data::Memos&>(*rows.front().record).RECORDNO;
}

// With memo 7 as the default, the box is open for 7 and closed for 9; with no default it is open
// for every memo.
bool defaultBoxOpen(data::Context& ctx, files::Int32 memoNo)
{
    const files::Int32 current = defaultMemoNo(ctx);
    return current == 0 || current == memoNo;
}

void refreshDefaultMemo(data::Context& ctx)
{
    data::GLO().DefaultMemo = defaultMemoNo(ctx) != 0 ? 1 : 0;
}

QString blankDocument(int startUp, bool reverseLogo)
{
    const rules::DocumentKind* kind = startUp == 12   ? &rules::creditMemoKind()
                                      : startUp == 13 ? &rules::invoiceKind()
                                      : startUp == 14 ? &rules::purchaseOrderKind()
                                                      : nullptr;
    if (!kind)
        return {};
    return QString::fromLatin1(reverseLogo ? kind->printReversed : kind->print);
}

QString listTitle(const QString& role)
{
    const QString r = role.trimmed();
    if (r == QLatin1String("CreditMemo"))
        return QStringLiteral("Select a Standard Memo for the Credit Memo...");
    if (r == QLatin1String("Invoice"))
        return QStringLiteral("Select a Standard Memo for the Invoice...");
    if (r == QLatin1String("PurchaseOrder"))
        return QStringLiteral("Select a Standard Memo for the Purchase Order...");
    return {};
}

} // namespace tables::memos

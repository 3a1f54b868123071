/*
 * Prints cheques on pre-printed stock, one by its number or a tagged batch, and marks what was
 * printed. Both entry points build a ChequeRun: choose() settles with the operator which cheques
 * may print, readNext() loads them one by one into the shared CHE buffer, printRecord() prints
 * them, and after() marks them and clears the tags. chequeFace() decides whether a cheque may
 * print and is asked twice, when choosing and when printing. Record numbers, not records, pass
 * between these steps, so a record is fetched afresh for printing and again for marking.
 */
#include "reports/cheques/CompanyCheques.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/tagging/Tagging.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/AmountInWords.h"
#include "reports/framework/DocumentBlocks.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "shared/email/DocumentMail.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

using namespace reportkit;

// Thirteen whole digits and the cents: what the amount's decimal form holds.
constexpr double LargestAmount = 1e13;

// A cheque number of 0 means none was given, so the operator's messages then name the cheque by
// its payee.
QString chequeName(const data::ChckBook& che)
{
    return che.CheckNo != 0 ? QStringLiteral("Cheque %1").arg(che.CheckNo)
                            : QStringLiteral("The cheque to %1").arg(files::clip(che.PaidTo));
}

class ChequeRun : public ReportProcedure {
public:
    ChequeRun(data::Context& ctx, bool tagged, std::int32_t checkNo)
        : ReportProcedure(ctx, tagged ? QStringLiteral("Prn:CompanyCheckTagged") : QStringLiteral("Prn:CompanyCheck")),
          tagged_(tagged), checkNo_(checkNo)
    {
    }

protected:
    QString progressTitle() const override
    {
        return tagged_ ? QStringLiteral("Printing Multiple Company Checks") : QStringLiteral("Printing Company Checks");
    }
    QString primaryName() const override { return tagged_ ? QStringLiteral("TagFile_") : QStringLiteral("ChckBook"); }
    bool spacerAlways() const override { return false; }
    // The stock's own paper and fonts.
    bool setsPaper() const override { return false; }
    bool usesFontSettings() const override { return false; }

    // The pass does not begin here: choose() may wait for the operator first, and itself ends in
    // startPass() or endAtOnce().
    void ready() override { choose(); }

    // The detail area is 10500 high and a band 3500, so a sheet holds three cheques. "blank" must
    // stay as high as "cheque", or the cheques after a skipped position would miss their place on
    // the stock.
    Layout layout() override
    {
        Layout l;
        l.title = tagged_ ? QStringLiteral("Prn:CompanyCheckTagged") : QStringLiteral("Prn:CompanyCheck");
        l.paper = paper::Letter;
        l.font = font(QStringLiteral("Arial"), 10);
        l.detailArea = QRectF(250, 250, 7990, 10500);
        Band& b = l.addBand(BandKind::Detail, QStringLiteral("cheque"), {0, 0, 7990, 3500});
        b.add(field(QStringLiteral("CHE:PaidTo"), {600, 750, 4900, 0}, QStringLiteral("@s70")));
        b.add(field(QStringLiteral("CHE:Date"), {5600, 350, 1100, 0}, QStringLiteral("@d2")));
        // Taken from face_ and not from the record, so the figures show the same rounded amount
        // that the words were spelled from.
        b.add(rightAligned(field(QStringLiteral("CHE:Amount"), {6300, 750, 1600, 0}, QStringLiteral("@n-17.2"),
                                 [this] { return QVariant(face_.amount); })));
        b.add(field(QStringLiteral("NUMBERTOWORD"), {250, 1150, 7600, 0}, QStringLiteral("@s80"),
                    [this] { return QVariant(face_.words); }));
        b.add(field(QStringLiteral("CHE:Description"), {600, 2950, 3500, 0}, QStringLiteral("@s50")));
        b.add(field(QStringLiteral("CHE:Category"), {4300, 2950, 1000, 0}, QStringLiteral("@s10")));
        // A position left free on the first sheet.
        l.addBand(BandKind::Detail, QStringLiteral("blank"), {0, 0, 7990, 3500});
        return l;
    }

    std::vector<files::FileManager*> files(data::Context& w) override
    {
        return {&w.Access.ChckBook, &w.Access.SetRep, &w.Access.SetUp};
    }
    // Counts 1 even when no cheque was chosen, so the total is never 0.
    qint64 recordsTotal(data::Context&) override { return std::max<qint64>(qint64(chosen_.size()), 1); }
    bool openView(data::Context&, QString*) override { return true; }

    // Walks chosen_ by record number. A record deleted since the choice is passed over, while any
    // other failed fetch ends the pass with an error: of 12, 15 and 19 with 15 deleted, the calls
    // return the records 12 and 19, then End.
    Read readNext(data::Context& w, QString* error) override
    {
        while (next_ < chosen_.size()) {
            data::ChckBook::table().clear(w.CHE);
            w.CHE.RECORDNO = chosen_[next_++];
            if (w.Access.ChckBook.tryFetch(data::ChckBook::RecordNo_Key) == files::Level::Benign)
                return Read::Record;
            if (w.Access.ChckBook.status() != files::Status::RecordNotFound) {
                *error = lastErrorText(w.Access.ChckBook);
                return Read::Error;
            }
        }
        // Tests printed_ and not chosen_, so a run whose cheques were all deleted or refused in
        // the meantime is reported too.
        if (printed_.empty())
            nothingToPrint();
        return Read::End;
    }

    void openReport(data::Context& w, Report& r) override
    {
        if (!dateName().isEmpty())
            r.setPicture(u"CHE:Date", dateName());
        // The company's money with its symbol.
        r.setPicture(u"CHE:Amount",
                     email::currencyPictures(w.SET, w.SET.DISPLAYCURRENCYTYPE.qstr(), w.SET.CURRENCYSYMBOL.qstr()).due());
        // Skips the positions already used on the first sheet: row_ 3 prints two blanks and the
        // first cheque lands on the third position, row_ 1 prints none.
        for (int i = 1; i < row_; ++i)
            r.print(u"blank");
    }

    void printRecord(data::Context& w, Report& r) override
    {
        // Checked again as printed: another station may have changed it.
        face_ = chequeFace(w.CHE);
        // A cheque refused here takes no position on the sheet and stays out of printed_, so it is
        // not marked either.
        if (!face_.refusal.isEmpty())
            return;
        r.print(u"cheque");
        printed_.push_back(w.CHE.RECORDNO);
    }

    void after(int response) override
    {
        data::Context& c = ctx();
        // Marks only when the response is 1 and pages were printed; otherwise the records stay as
        // they were.
        if (response == 1 && pagesPrinted())
            markPrinted(c);
        if (tagged_) {
            // Tags are cleared whatever the response, those of refused cheques included. The
            // snapshot is what is cleared, so a cheque tagged after choose() read the table keeps
            // its tag.
            if (!tags_.empty()) {
                data::STREAMTAG_(c);
                for (std::int32_t n : tags_)
                    data::CLRTAG_(c, data::ChequeTags, n);
                data::FLUSHTAG_(c);
            }
            data::GLO().TestData = 0;
        }
    }

private:
    runtime::Task choose();
    void markPrinted(data::Context& c);

    const bool tagged_;
    // Used by the single run only; 0 selects no cheque.
    const std::int32_t checkNo_;
    // First position to print on, counted from 1.
    int row_ = 1;
    std::vector<std::int32_t> tags_;   // the run's snapshot of table 8
    std::vector<std::int32_t> chosen_; // record numbers, in cheque-number order
    // Index in chosen_ of the next record to fetch.
    size_t next_ = 0;
    // Worker: written during the pass, read by after() once it has ended.
    std::vector<std::int32_t> printed_;
    // Face of the cheque being printed; the layout's lambdas read it, so it must be set before the
    // band is printed.
    ChequeFace face_;
};

// GUI thread, before anything prints: the start position, then the cheques
// that may print, the others named to the operator.
runtime::Task ChequeRun::choose()
{
    // The run can be destroyed while this coroutine waits for the prompt or a message is open, so
    // self is tested after them before a member is touched.
    QPointer<QObject> self(this);
    data::Context& c = ctx();
    data::Globals& g = data::GLO();
    if (tagged_) {
        const files::UInt8 before = g.TestData;
        g.TestData = 8; // the prompt's cheque mode
        const int answer = co_await runtime::call(QStringLiteral("Win:AskforColumnRow"), c);
        if (!self)
            co_return;
        // A cancelled position prints and marks nothing, and keeps the tags.
        if (answer == platform::RequestCancelled) {
            g.TestData = before;
            endAtOnce();
            co_return;
        }
        row_ = std::max<int>(1, g.Row);
    }

    std::vector<data::ChckBook> found;
    {
        // Lives for this block only, so the files are not held through the messages further down.
        ReportFiles opened(managers().errors);
        if (!opened.OpenFileChecked(c.Access.ChckBook) || (tagged_ && !opened.OpenFileChecked(c.Access.TagFile_))) {
            endAtOnce();
            co_return;
        }
        if (tagged_) {
            // The walk ends at 0. A tag whose record is gone stays in tags_ though it adds nothing
            // to found, so after() clears it as well.
            for (files::Int32 n = data::FSTTAG_(c, data::ChequeTags); n != 0; n = data::NXTTAG_(c, data::ChequeTags))
                tags_.push_back(n);
            for (std::int32_t n : tags_) {
                data::ChckBook::table().clear(c.CHE);
                c.CHE.RECORDNO = n;
                if (c.Access.ChckBook.tryFetch(data::ChckBook::RecordNo_Key) == files::Level::Benign)
                    found.push_back(c.CHE);
            }
        } else if (checkNo_ != 0) {
            data::ChckBook::table().clear(c.CHE);
            c.CHE.CheckNo = checkNo_;
            if (c.Access.ChckBook.tryFetch(data::ChckBook::CheckNo_Key) == files::Level::Benign)
                found.push_back(c.CHE);
        }
    }
    // Sorted before the messages are built, so they list cheques in printing order. Equal numbers
    // go by date, and equal dates keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const data::ChckBook& a, const data::ChckBook& b) {
        return a.CheckNo != b.CheckNo ? a.CheckNo < b.CheckNo : a.Date.value < b.Date.value;
    });

    QStringList refused, again;
    std::vector<data::ChckBook> printable;
    for (const data::ChckBook& che : found) {
        const ChequeFace f = chequeFace(che);
        if (!f.refusal.isEmpty())
            refused << QStringLiteral("%1: %2.").arg(chequeName(che), f.refusal);
        else
            printable.push_back(che);
    }
    errors::ErrorManager& em = runtime::Runtime::get().errors();
    if (!refused.isEmpty())
        em.show((refused.size() == 1 ? QStringLiteral("This cheque is not printed:\n")
                                     : QStringLiteral("These cheques are not printed:\n")) +
                    refused.join(QLatin1Char('\n')),
                QStringLiteral("Cheques Not Printed"), errors::Icon::Exclamation);
    for (const data::ChckBook& che : printable)
        if (files::clip(che.Printed) == QLatin1String("P"))
            again << chequeName(che);
    // Answering No drops only the cheques marked "P": with 101 marked and 102 not, 102 still
    // prints. No is also the default button.
    bool reprint = true;
    if (!again.isEmpty())
        reprint = em.show(QStringLiteral("Already printed: %1.\nPrint again?").arg(again.join(QStringLiteral(", "))),
                          QStringLiteral("Print Again?"), errors::Icon::Question, errors::Yes | errors::No,
                          errors::No) == errors::Yes;
    // Since the first message only locals and the runtime's error manager were used; from here on
    // members are touched again.
    if (!self)
        co_return;
    for (const data::ChckBook& che : printable)
        if (reprint || files::clip(che.Printed) != QLatin1String("P"))
            chosen_.push_back(che.RECORDNO);
    // Started even when chosen_ is empty; readNext() then tells the operator that there is nothing
    // to print.
    startPass();
}

// Fetches each record again before setting its mark, so the update writes the record as it now
// stands and not a copy from before printing. Records that can no longer be fetched are passed
// over.
void ChequeRun::markPrinted(data::Context& c)
{
    ReportFiles files(managers().errors);
    if (!files.OpenFileChecked(c.Access.ChckBook))
        return;
    runtime::WaitCursor busy;
    for (std::int32_t n : printed_) {
        data::ChckBook::table().clear(c.CHE);
        c.CHE.RECORDNO = n;
        if (c.Access.ChckBook.tryFetch(data::ChckBook::RecordNo_Key) != files::Level::Benign)
            continue;
        c.CHE.Printed = "P";
        // A failed update is reported by the manager; the others go on.
        c.Access.ChckBook.update();
    }
}

template <bool Tagged> QWidget* startCheque(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    // The parameter wins over the global whenever it is present, even as 0. Text that is no number
    // converts to 0, and a single run then finds no cheque.
    const std::int32_t no = p.contains(QStringLiteral("CheckNo")) ? p.value(QStringLiteral("CheckNo")).toInt()
                                                                  : std::int32_t(data::GLO().CheckNo);
    return (new ChequeRun(ctx, Tagged, no))->begin();
}

} // namespace

// The first reason that applies is the one given. The amount is rounded before it is tested, so
// 0.004 is refused as 0. A refused face has no words.
ChequeFace chequeFace(const data::ChckBook& che)
{
    ChequeFace f;
    f.amount = picture::round(che.Amount, 2);
    if (che.CheckNo == 0)
        f.refusal = QStringLiteral("it has no cheque number");
    else if (che.VoidCheck != 0)
        f.refusal = QStringLiteral("it is voided");
    else if (f.amount == 0)
        f.refusal = QStringLiteral("its amount is 0");
    else if (f.amount < 0)
        f.refusal = QStringLiteral("its amount is below 0");
    else if (f.amount >= LargestAmount)
        f.refusal = QStringLiteral("its amount is too large for a cheque");
    if (!f.refusal.isEmpty())
        return f;
    f.words = spellAmountInWords(QString::number(f.amount, 'f', 2));
    // Exactly 80 characters still fit; 81 are refused, since a cut line would state another amount
    // than the figures.
    if (f.words.size() > ChequeWordsWidth) {
        f.refusal = QStringLiteral("its amount in words is longer than the line of %1 characters").arg(ChequeWordsWidth);
        f.words.clear();
    }
    return f;
}

void registerCompanyCheques(runtime::Runtime& rt)
{
    rt.registerProcedure(QStringLiteral("Prn:CompanyCheck"), Prn::CompanyCheck);
    rt.registerProcedure(QStringLiteral("Prn:CompanyCheckTagged"), Prn::CompanyCheckTagged);
}

} // namespace reports

namespace Prn {

QWidget* CompanyCheck(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startCheque<false>(ctx, p);
}

QWidget* CompanyCheckTagged(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return reports::startCheque<true>(ctx, p);
}

} // namespace Prn

/*
 * Carries one document from its launch settings to the closed run. The modes are copied out of the
 * parameters or the launch globals first. The first readNext then fetches the document and starts
 * its lines, and later reads only advance the line reader. Once the output has ended, after()
 * marks the document, resets the globals, hands a written PDF on and lets the subclass follow up.
 * The subclass supplies the fetch, the line table and the mark, while started_ and found_ carry
 * the state between these steps.
 */
#include "reports/invoices/DocumentRun.h"

#include "data/Globals.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"
#include "reports/invoices/TaggedDocuments.h"

#include <QCoreApplication>

namespace reports {

namespace {

int modeValue(const platform::Parameters& p, const char* name, int global)
{
    // A parameter that is present wins even when its text is no number: toInt() then gives 0, not
    // the global.
    const QString key = QString::fromLatin1(name);
    return p.contains(key) ? p.value(key).toInt() : global;
}

} // namespace

InvoiceModes invoiceModes(data::Context& ctx, const platform::Parameters& p)
{
    return documentModes(ctx, p, "InvoiceNo", data::GLO().InvoiceNo);
}

InvoiceModes documentModes(data::Context& ctx, const platform::Parameters& p, const char* numberName, int number)
{
    data::Globals& g = data::GLO();
    InvoiceModes m;
    m.invoiceNo = modeValue(p, numberName, number);
    // Kept in a local because the global may be reset below, while the later tests still need the
    // value.
    const int startUp = modeValue(p, "StartUp", g.StartUp);
    m.threadNo = modeValue(p, "ThreadNo", g.ThreadNo);
    m.batch = m.threadNo == 1;
    m.blankForm = startUp == 5;
    // Settled now, since closeDocument overwrites PrintChoice for such a form.
    m.blankOnPlainPaper = m.blankForm && g.PrintChoice == 0;
    m.pdf = pdfModeAtStart(ctx, p);
    // Copied, because closeDocument empties the global.
    m.memos = g.Memos.qstr();
    // Consumed: the next document finds no mode of this one.
    if (startUp == 5)
        g.StartUp = 0;
    if (m.pdf)
        g.CustomerEmailAddress = "";
    return m;
}

fillin::MoneyPictures globalPictures()
{
    const data::Globals& g = data::GLO();
    return {g.CurrencyName.str(),  g.CurrencyName1.str(), g.CurrencyName2.str(), g.CurrencyName3.str(),
            g.CurrencyName4.str(), g.CurrencyName5.str(), g.CurrencyName6.str(), g.CurrencyName7.str(),
            g.CurrencyName8.str(), g.CurrencyName9.str(), g.CurrencyName10.str()};
}

bool markPrinted(files::FileManager& file, const files::KeyDesc& key, files::Text<1>& printed)
{
    // The fetch comes before the assignment, as it refills the buffer and would wipe out a "P" set
    // earlier. The printed field must therefore belong to this file's own buffer.
    ReportFiles files(managers().errors);
    if (!files.OpenFileChecked(file) || file.tryFetch(key) != files::Level::Benign)
        return false;
    printed = "P";
    return file.update() == files::Level::Benign;
}

void closeDocument(const InvoiceModes& m, bool printed, const std::function<bool()>& mark)
{
    // The globals below are reset whether or not anything was printed or marked.
    if (printed && !m.blankForm)
        mark();
    data::Globals& g = data::GLO();
    g.StartUp = 0;
    g.Memos = "";
    g.TestData = 0;
    // The starter's choice travels in ThreadNo: a launch with PrintChoice 0 and ThreadNo 2 leaves
    // PrintChoice 2 and ThreadNo 0.
    if (m.blankOnPlainPaper) {
        g.PrintChoice = files::UInt8(m.threadNo);
        g.ThreadNo = 0;
    }
}

DocumentRun::DocumentRun(data::Context& ctx, const QString& procedure, InvoiceModes modes, const QString& pdfPath)
    : ReportProcedure(ctx, procedure), modes_(std::move(modes)), pdfPath_(pdfPath)
{
    if (modes_.pdf)
        setPdfPath(pdfPath_);
}

std::vector<KeyRange> DocumentRun::keyRanges(data::Context& w)
{
    const LineSource s = lineSource(w);
    return {{s.table, s.key, {files::Value(std::int64_t(modes_.invoiceNo))}}};
}

void DocumentRun::startLines(data::Context& w, std::int32_t number)
{
    const LineSource s = lineSource(w);
    lines_.start(w, *s.table, *s.key, *s.buffer, number);
}

void DocumentRun::keepColumns(reportkit::Report& r, const QStringList& names)
{
    columnDefaults_.clear();
    for (const QString& n : names) {
        const reportkit::Control& c = r.control(n);
        columnDefaults_.push_back({n, c.hidden, c.rect.topLeft()});
    }
}

void DocumentRun::restoreColumns(reportkit::Report& r)
{
    for (const ColumnState& d : columnDefaults_) {
        r.setHidden(d.name, d.hidden);
        r.moveTo(d.name, d.at);
    }
}

ReportProcedure::Read DocumentRun::readNext(data::Context& w, QString* error)
{
    if (modes_.blankForm)
        return Read::End;
    // First read only. When the document is not there, found_ stays false, which keeps the totals,
    // the mark and the e-mail from following.
    if (!started_) {
        started_ = true;
        if (!fetchDocument(w, modes_.invoiceNo)) {
            nothingToPrint();
            return Read::End;
        }
        found_ = true;
        startLines(w, modes_.invoiceNo);
    }
    return lines_.next(w, error);
}

void DocumentRun::after(int response)
{
    // Only response 1 counts as completed; after another one the globals are still reset and
    // followUp still runs.
    const bool completed = response == 1;
    closeDocument(modes_, completed && pagesPrinted() && found_, [this] { return markNumber(ctx(), modes_.invoiceNo); });
    // A PDF that was not written, or of a document that is not there, goes
    // nowhere: the run has told the operator why.
    if (modes_.pdf && !modes_.batch && completed && found_ && outputError().isEmpty() && makePdf_) {
        EmailHandoff h = emailHandoff();
        if (!h.procedure.isEmpty()) {
            h.parameters.insert(QStringLiteral("File"), pdfPath_);
            startDocumentEmail(*this, h.procedure, h.parameters, pdfPath_);
        }
    }
    followUp(completed);
}

void clearTags(data::Context& c, files::Int32 table, const std::vector<std::int32_t>& tags)
{
    if (tags.empty())
        return;
    // The flush has to follow the last clear, so the pair brackets the whole loop.
    data::STREAMTAG_(c);
    for (std::int32_t n : tags)
        data::CLRTAG_(c, table, n);
    data::FLUSHTAG_(c);
}

void markEachPrinted(const std::vector<std::int32_t>& numbers, const std::function<void(std::int32_t)>& mark)
{
    int step = 0;
    for (std::int32_t n : numbers) {
        // With 25 numbers, events are handled before the 10th and the 20th mark. User input stays
        // queued, so no click or key starts anything in mid-loop.
        if (++step % 10 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        mark(n);
    }
}

} // namespace reports

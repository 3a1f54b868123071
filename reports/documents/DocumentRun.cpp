/*
 * Takes one document from launch to close. documentModes reads parameters and globals once, and
 * the run then works from that copy. readNext fetches the header and party before the first line,
 * and found_ records that this succeeded, which the totals, the printed mark and the e-mail all
 * depend on. When the output is over, after() closes the document first, then hands over the PDF,
 * then calls the follow-ups. The helpers at the end clear tags and mark whole lists of documents.
 */
#include "reports/documents/DocumentRun.h"

#include "data/Globals.h"
#include "platform/runtime/Runtime.h"
#include "platform/world/World.h"
#include "reports/documents/TaggedDocuments.h"
#include "reports/framework/ReportMessages.h"
#include "reports/framework/ReportsLibrary.h"

#include <QCoreApplication>

namespace reports {

namespace {

// A parameter that is present wins over the global even when its value is 0; the global counts
// only when the launch left the parameter out.
int modeValue(const platform::Parameters& p, const char* name, int global)
{
    const QString key = QString::fromLatin1(name);
    return p.contains(key) ? p.value(key).toInt() : global;
}

} // namespace

DocumentModes documentModes(data::Context& ctx, const platform::Parameters& p, const DocumentSource& source)
{
    data::Globals& g = data::GLO();
    DocumentModes m;
    m.number = modeValue(p, source.numberParameter, globalNumber(source));
    const int startUp = modeValue(p, "StartUp", g.StartUp);
    m.threadNo = modeValue(p, "ThreadNo", g.ThreadNo);
    m.batch = m.threadNo == 1;
    m.blankForm = startUp == 5;
    // Both conditions are needed, because closeDocument overwrites the global print choice when
    // this is set.
    m.blankOnPlainPaper = m.blankForm && g.PrintChoice == 0;
    m.pdf = pdfModeAtStart(ctx, p);
    m.memos = g.Memos.qstr();
    // Consumed: the next document finds no mode of this one.
    if (startUp == 5)
        g.StartUp = 0;
    // Empties the kept address at the start, so a PDF run that fails cannot leave the previous
    // document's address behind. after() stores the new one only once the PDF is ready to send.
    if (m.pdf)
        source.keepEmailAddress(QString());
    return m;
}

LineSource lineSource(const DocumentSource& source, data::Context& w)
{
    // The buffer belongs to the context passed in, so the result is to be used with that same
    // context.
    return {&source.kind->lines(), &source.lineOrder.get(), &lineBuffer(source, w)};
}

fillin::MoneyPictures globalPictures()
{
    // The strings are matched by position: the unnumbered one comes first, then 1 to 10 in order.
    const data::Globals& g = data::GLO();
    return {g.CurrencyName.str(),  g.CurrencyName1.str(), g.CurrencyName2.str(), g.CurrencyName3.str(),
            g.CurrencyName4.str(), g.CurrencyName5.str(), g.CurrencyName6.str(), g.CurrencyName7.str(),
            g.CurrencyName8.str(), g.CurrencyName9.str(), g.CurrencyName10.str()};
}

void closeDocument(const DocumentModes& m, bool printed, const std::function<bool()>& mark)
{
    // The result of mark is not used, so the globals below are cleared whether or not the marking
    // worked.
    if (printed && !m.blankForm)
        mark();
    data::Globals& g = data::GLO();
    g.StartUp = 0;
    g.Memos = "";
    g.TestData = 0;
    if (m.blankOnPlainPaper) {
        // For this form the print choice to restore arrives in threadNo: with threadNo 3,
        // PrintChoice goes from 0 to 3 and ThreadNo is reset to 0.
        g.PrintChoice = files::UInt8(m.threadNo);
        g.ThreadNo = 0;
    }
}

// pdfPath_ is built from the member modes_, as the parameter has been moved from by then. This
// relies on modes_ being declared before pdfPath_ in the class.
DocumentRun::DocumentRun(data::Context& ctx, const QString& procedure, const DocumentSource& source, bool reversed,
                         DocumentModes modes)
    : ReportProcedure(ctx, procedure), source_(source), reversed_(reversed), modes_(std::move(modes)),
      pdfPath_(source.pdfPath(ctx.world(), modes_.number))
{
    if (modes_.pdf)
        setPdfPath(pdfPath_);
}

std::vector<KeyRange> DocumentRun::keyRanges(data::Context& w)
{
    const LineSource s = lines(w);
    return {{s.table, s.key, {files::Value(std::int64_t(modes_.number))}}};
}

int DocumentRun::beginDocument(data::Context& w, bool ruleInPdf)
{
    ser_ = w.SER;
    makePdf_ = w.SET.MakePDF != 0;
    const int choice = printChoice();
    // Only a PDF run without ruleInPdf ignores the print choice; all other runs pass it on to pick
    // the letterhead.
    letterhead_ = modes_.pdf && !ruleInPdf ? letterhead(w.SET, w.SER) : documentLetterhead(w.SET, w.SER, choice);
    return choice;
}

void DocumentRun::startLines(data::Context& w, std::int32_t number)
{
    const LineSource s = lines(w);
    lines_.start(w, *s.table, *s.key, *s.buffer, number);
}

QStringList DocumentRun::pageNumberControls() const
{
    return {QStringLiteral("PAGESTRING"), QStringLiteral("REPORTPAGENO"), QStringLiteral("OFSTRING"),
            QStringLiteral("PVPGOFPGSTR")};
}

bool DocumentRun::fetchDocument(data::Context& w, std::int32_t number)
{
    if (!fetchHeader(source_, w, number))
        return false;
    // A missing party does not fail the document: fetchParty leaves an empty party record and the
    // document still prints.
    fetchParty(source_, w);
    return true;
}

std::function<void(data::Context&)> DocumentRun::holdDocument(data::Context& w)
{
    const files::TableDesc& header = source_.kind->header();
    const files::TableDesc& party = source_.partyKey.table();
    // Shared pointers let the returned function be copied while its copies use the same held
    // records. Only header and party are held, not the line buffer.
    std::shared_ptr<files::Record> heldHeader = header.create(), heldParty = party.create();
    header.copy(*heldHeader, headerFile(source_, w).buffer());
    party.copy(*heldParty, partyBuffer(source_, w));
    return [heldHeader, heldParty, s = &source_](data::Context& c) {
        s->kind->header().copy(headerFile(*s, c).buffer(), *heldHeader);
        s->partyKey.table().copy(partyBuffer(*s, c), *heldParty);
    };
}

void DocumentRun::keepColumns(reportkit::Report& r, const QStringList& names)
{
    // Starts afresh, so a second call replaces the remembered state instead of adding to it.
    columnDefaults_.clear();
    for (const QString& n : names) {
        const reportkit::Control& c = r.control(n);
        columnDefaults_.push_back({n, c.hidden, c.rect.topLeft()});
    }
}

void DocumentRun::restoreColumns(reportkit::Report& r)
{
    // Puts back visibility and position only, and does nothing if keepColumns has not run before.
    for (const ColumnState& d : columnDefaults_) {
        r.setHidden(d.name, d.hidden);
        r.moveTo(d.name, d.at);
    }
}

ReportProcedure::Read DocumentRun::readNext(data::Context& w, QString* error)
{
    // A blank form reads no document at all. found_ stays false, so no totals band is printed for
    // it either.
    if (modes_.blankForm)
        return Read::End;
    if (!started_) {
        started_ = true;
        if (!fetchDocument(w, modes_.number)) {
            nothingToPrint();
            return Read::End;
        }
        found_ = true;
        startLines(w, modes_.number);
    }
    return lines_.next(w, error);
}

void DocumentRun::after(int response)
{
    const bool completed = response == 1;
    // The document counts as printed only if the run completed, pages came out and the document
    // was found. A completed run for an unknown number therefore marks nothing.
    closeDocument(modes_, completed && pagesPrinted() && found_,
                  [this] { return markPrinted(source_, ctx(), modes_.number); });
    // A PDF that was not written, or of a document that is not there, goes
    // nowhere: the run has told the operator why.
    if (modes_.pdf && !modes_.batch && completed && found_ && outputError().isEmpty() && makePdf_) {
        source_.keepEmailAddress(emailAddress_);
        platform::Parameters p;
        p.insert(QString::fromLatin1(source_.numberParameter), modes_.number);
        p.insert(QStringLiteral("EmailAddress"), emailAddress_);
        p.insert(QStringLiteral("File"), pdfPath_);
        startDocumentEmail(*this, QString::fromLatin1(source_.kind->email), p, pdfPath_);
    }
    // Runs after cancelled runs too, so an override must look at the flag.
    followUp(completed);
}

void clearTags(data::Context& c, files::Int32 table, const std::vector<std::int32_t>& tags)
{
    // With no tags, the stream and flush around the loop are skipped as well.
    if (tags.empty())
        return;
    data::STREAMTAG_(c);
    for (std::int32_t n : tags)
        data::CLRTAG_(c, table, n);
    data::FLUSHTAG_(c);
}

void markEachPrinted(const std::vector<std::int32_t>& numbers, const std::function<void(std::int32_t)>& mark)
{
    int step = 0;
    for (std::int32_t n : numbers) {
        // Lets the window repaint before every tenth mark, so 25 documents give two pauses. User
        // input is held back, so the operator cannot start anything else halfway through the list.
        if (++step % 10 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        mark(n);
    }
}

} // namespace reports

#pragma once

#include "platform/context/ThreadContext.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/invoices/InvoicePreparation.h"

#include <QPointF>
#include <QStringList>

#include <functional>
#include <vector>

// What every one-document run shares, whatever the document: the modes read
// once as it starts, the document fetched before its first line, the lines in
// key order, the closing totals, and after the output the printed mark, the
// launch globals, the e-mail hand-off of a written PDF and the follow-ups.
namespace reports {

// The modes of one document run, taken once as it starts.
struct InvoiceModes {
    int invoiceNo = 0; // the document's number

    bool pdf = false;
    bool batch = false;
    bool blankForm = false;
    bool blankOnPlainPaper = false; // GLO:PrintChoice 0 as well
    int threadNo = 0;
    QString memos; // the blank form's text
};
using DocumentModes = InvoiceModes;

// The modes of PRN:INVOICE from its parameters, else the globals.
InvoiceModes invoiceModes(data::Context& ctx, const platform::Parameters& p);
// The same for any document: its number from the parameter numberName, else
// the global's value given.
InvoiceModes documentModes(data::Context& ctx, const platform::Parameters& p, const char* numberName, int number);
// Marks the document in the buffer whose key fields are set "P"; false when
// it is gone or the update failed (the file manager says why).
bool markPrinted(files::FileManager& file, const files::KeyDesc& key, files::Text<1>& printed);
// The close every one-document run shares: a run whose pages were printed
// marks its document (never a blank form), the launch globals are cleared and
// a blank form gives the starter's print choice back.
void closeDocument(const InvoiceModes& m, bool printed, const std::function<bool()>& mark);
// The process-wide money pictures, for a currency without pictures of its own.
fillin::MoneyPictures globalPictures();

// Where a document's lines are: its line table, the key by document number
// and the worker's buffer they are read into.
struct LineSource {
    const files::TableDesc* table = nullptr;
    const files::KeyDesc* key = nullptr;
    files::Record* buffer = nullptr;
};

// One document per run, or the runs over several built on it.
class DocumentRun : public ReportProcedure {
public:
    // pdfPath: where an e-mail run writes its pages.
    DocumentRun(data::Context& ctx, const QString& procedure, InvoiceModes modes, const QString& pdfPath);

protected:
    // Worker: the document (and what it names) into the buffers; false when
    // there is no such document.
    virtual bool fetchDocument(data::Context& w, std::int32_t number) = 0;
    virtual LineSource lineSource(data::Context& w) const = 0;
    // The number of the document in the buffers.
    virtual std::int32_t documentNumber(const data::Context& w) const = 0;
    // Worker, the document in the buffers: what it prints with (captions,
    // columns, pictures, blocks, title, memo).
    virtual void prepareDocument(data::Context& w, reportkit::Report& r) = 0;
    // Worker: puts the document now in the buffers back when called.
    virtual std::function<void(data::Context&)> holdDocument(const data::Context& w) = 0;
    // GUI thread, after a completed print: document n's "P".
    virtual bool markNumber(data::Context& c, std::int32_t n) = 0;
    // The e-mail window a written PDF goes to, with its parameters ("File"
    // is added); an empty procedure starts none.
    struct EmailHandoff {
        QString procedure;
        platform::Parameters parameters;
    };
    virtual EmailHandoff emailHandoff() = 0;
    // After the mark and the hand-off: the document's follow-ups.
    virtual void followUp(bool /*completed*/) {}

    std::vector<KeyRange> keyRanges(data::Context&) override;
    bool openView(data::Context& w, QString*) override
    {
        // Before the first row, so a run cancelled early still has its settings.
        ser_ = w.SER;
        return true;
    }
    Read readNext(data::Context& w, QString* error) override;
    void afterRecords(data::Context&, reportkit::Report& r) override
    {
        if (found_)
            r.print(u"totals");
    }
    void closeView(data::Context&) override { lines_.stop(); }
    void after(int response) override;
    QString pdfName() override { return pdfPath_; }

    // The lines of document `number` from the next read on.
    void startLines(data::Context& w, std::int32_t number);
    // The column controls as the report opening left them, so that each
    // document of a batch drops only the columns of its own caption set.
    void keepColumns(reportkit::Report& r, const QStringList& names);
    void restoreColumns(reportkit::Report& r);

    const InvoiceModes modes_;
    // Worker: the document as read, read by after() once the pass has ended.
    bool started_ = false, found_ = false;
    DocumentLineReader lines_;
    data::SetRep ser_;
    bool makePdf_ = false;
    QString emailAddress_;
    double subtotal_ = 0; // of the printed line amounts

private:
    const QString pdfPath_;
    struct ColumnState {
        QString name;
        bool hidden = false;
        QPointF at;
    };
    std::vector<ColumnState> columnDefaults_;
};

} // namespace reports

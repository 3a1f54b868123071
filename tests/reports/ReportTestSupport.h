#pragma once

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/picture/Picture.h"
#include "platform/report/Page.h"
#include "platform/report/Previewer.h"
#include "platform/report/Printing.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "tests/support/Operator.h"
#include "tests/support/ReportTrace.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace report_tests {

using testing_support::Operator;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// A machine with no printer installed.
struct NoPrinters : reportkit::Printers {
    QStringList names() const override { return {}; }
    QString defaultName() const override { return {}; }
    std::unique_ptr<QPrinter> open(const QString&) const override { return nullptr; }
};

// A printer that prints into a PDF file; any other name is not there.
class FilePrinters : public reportkit::Printers {
public:
    explicit FilePrinters(QString file) : file_(std::move(file)) {}
    QStringList names() const override { return {QStringLiteral("Office")}; }
    QString defaultName() const override { return QStringLiteral("Office"); }
    std::unique_ptr<QPrinter> open(const QString& name) const override
    {
        if (name.compare(QStringLiteral("Office"), Qt::CaseInsensitive) != 0 && !name.isEmpty())
            return nullptr;
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(file_);
        return p;
    }

private:
    QString file_;
};

// A program with the report procedures registered, without a frame.
struct Program {
    testing_support::TestWorld tw;
    Operator person;
    FilePrinters printers{tw.workPath("printed.pdf")};
    // The pages of every run, as they went to the previewer, printer or PDF.
    std::vector<reportkit::PageList> delivered;
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        REPORTS::INIT(&rt.errors(), nullptr);
        data::useDataContexts(tw.world());
        reports::registerProcedures(rt);
        reports::setReportPrinters(&printers);
        // Whatever a report prints, previewed, printed or written, is checked.
        reports::setPagesObserver([this](const QString& procedure, const reportkit::PageList& pages) {
            testing_support::expectCleanLayout(pages, procedure);
            delivered.push_back(pages);
        });
        data::GLO().DateName = "@d2";
    }
    ~Program()
    {
        runtime::Runtime::get().closeAll();
        reports::setPagesObserver(nullptr);
        reports::setReportPrinters(nullptr);
        runtime::Runtime::get().errors().setPresenter(nullptr);
    }
    QString printed() const { return tw.workPath("printed.pdf"); }

    // SetRep record 1 as the settings form would leave it.
    void setRep(const std::function<void(data::SetRep&)>& change = {})
    {
        data::Context ctx(tw.world());
        ctx.Access.SetRep.open();
        ctx.SER.RECORDNO = 1;
        ctx.SER.PageNoDisplay = 1;
        ctx.SER.PaperPrinter = "Office";
        if (change)
            change(ctx.SER);
        ASSERT_EQ(ctx.Access.SetRep.insert(), files::Level::Benign);
    }

    // One record of R's table, blank but for what `change` sets.
    template <class R>
    void add(const std::function<void(R&)>& change)
    {
        data::Context ctx(tw.world());
        files::FileManager* fm = ctx.accessOf(R::table().label());
        ASSERT_TRUE(fm);
        ASSERT_EQ(fm->open(), files::Level::Benign);
        R& r = static_cast<R&>(fm->buffer());
        R::table().clear(r);
        change(r);
        ASSERT_EQ(fm->insert(), files::Level::Benign);
    }

    // SetUp record 1: the company, in the United States, with the plain money picture.
    void writeCompany(const std::function<void(data::SetUp&)>& change = {})
    {
        data::Context ctx(tw.world());
        ctx.Access.SetUp.open();
        ctx.SET.RECORDNO = 1;
        ctx.SET.COMPANYNAME = "Dunmere Trading";
        ctx.SET.DisplayTaxType = "United States (TAX)";
        ctx.SET.DISPLAYCURRENCYTYPE = "x,xxx.xx";
        if (change)
            change(ctx.SET);
        ASSERT_EQ(ctx.Access.SetUp.insert(), files::Level::Benign);
    }

    // The invoice's INV:Printed mark; "?" when there is no such invoice.
    std::string printedMark(int invoiceNo)
    {
        data::Context ctx(tw.world());
        ctx.Access.Invoice.open();
        ctx.INV.InvoiceNo = invoiceNo;
        if (ctx.Access.Invoice.tryFetch(data::Invoice::InvoiceNo_Key) != files::Level::Benign)
            return "?";
        return ctx.INV.Printed.str();
    }

    // A cash payment of the invoice, as the payment form writes it.
    void writePayment(int invoiceNo, double amount)
    {
        data::Context ctx(tw.world());
        ctx.Access.Finance.open();
        ctx.FIN.InvoiceNo = invoiceNo;
        ctx.FIN.AmountPaid = amount;
        ctx.FIN.Date = 81000;
        ctx.FIN.DisplayPaymentTerms = "Cash";
        ASSERT_EQ(ctx.Access.Finance.insert(), files::Level::Benign);
    }
};

// The line columns' captions of SetRep, the description in both languages.
inline void lineCaptions(data::SetRep& s)
{
    s.ITNOSTRING = "It #";
    s.STOCKNOSTRING = "Stock #";
    s.QUANTITYSTRING = "Quantity";
    s.UNITSTRING = "Unit";
    s.DESCRIPTIONSTRING = "Description";
    s.DESCRIPTIONSTRING1 = "Artikel";
}

// An invoice's caption set: its titles, line columns and main totals, some in
// the alternate language too.
inline void invoiceCaptionSet(data::SetRep& s)
{
    s.INVOICESTRING = "INVOICE";
    s.INVOICESTRING1 = "RECHNUNG";
    s.QUOTESTRING = "QUOTE";
    lineCaptions(s);
    s.PRICESTRING = "Price";
    s.AMOUNTSTRING = "Amount";
    s.SUBTOTALSTRING = "SubTotal:";
    s.SUBTOTALSTRING1 = "Summe:";
    s.TOTALSTRING = "Total:";
    s.TOTALDUESTRING = "Total Due:";
}

// Lines 1 to `lines` of an invoice, each "ST-n" "Widget n", one at 10.00;
// line changes each before it is written.
inline void writeLines(data::Context& ctx, int invoiceNo, int lines,
                       const std::function<void(data::Description&, int)>& line = {})
{
    for (int i = 1; i <= lines; ++i) {
        data::Description::table().clear(ctx.DEC);
        ctx.DEC.InvoiceNo = invoiceNo;
        ctx.DEC.ItemNo = i;
        ctx.DEC.StockNo = QStringLiteral("ST-%1").arg(i).toStdString();
        ctx.DEC.DESCRIPTION = QStringLiteral("Widget %1").arg(i).toStdString();
        ctx.DEC.QUANTITY = 1;
        ctx.DEC.PRICE = 10;
        ctx.DEC.AMOUNT = 10;
        if (line)
            line(ctx.DEC, i);
        ASSERT_EQ(ctx.Access.Description.insert(), files::Level::Benign);
    }
}

// Stands in for the date prompt: it answers OK with the dates these hold
// as it is called.
inline void standInDatePrompt(const std::int32_t& from, const std::int32_t& to)
{
    runtime::Runtime::get().registerProcedure("Win:AskforDay",
                                              [&from, &to](platform::ThreadContext& ctx, const platform::Parameters&) {
                                                  data::GLO().StartDate = from;
                                                  data::GLO().EndDate = to;
                                                  ctx.GlobalResponse = platform::RequestCompleted;
                                                  return static_cast<QWidget*>(nullptr);
                                              });
}

// Lets events run until the condition holds (or a minute has passed).
inline bool settleUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return done();
}

// A run started by name; its response and the pages the previewer showed are kept.
struct StartedRun {
    QPointer<reports::ReportProcedure> proc;
    int response = -1;
    reportkit::PageList pages;

    explicit StartedRun(const QString& name, const platform::Parameters& p = {})
    {
        QWidget* w = runtime::Runtime::get().start(name, p);
        if (!w)
            return;
        proc = w->findChild<reports::ReportProcedure*>();
        if (proc)
            QObject::connect(proc, &reports::ReportProcedure::finished, [this](int r) { response = r; });
    }
    // What an ended run starts after itself starts once its window has gone:
    // a test is done with the run only then.
    ~StartedRun()
    {
        if (response >= 0)
            gone();
    }
    // Waits for the ended run's window to go and for what it starts after itself.
    bool gone()
    {
        if (!settleUntil([&] { return !proc; }))
            return false;
        QCoreApplication::processEvents();
        return true;
    }
    // Waits for the previewer and keeps its pages; meanwhile runs while it is
    // up; then prints from it or closes it, and waits for the run's end.
    bool previewed(bool print = false, const std::function<void()>& meanwhile = {})
    {
        if (!settleUntil([&] { return !proc || proc->previewer() || response >= 0; }) || !proc || !proc->previewer())
            return false;
        pages = proc->previewer()->pages();
        if (meanwhile)
            meanwhile();
        if (print)
            QTest::mouseClick(proc->previewer()->findChild<QPushButton*>("print"), Qt::LeftButton);
        else
            proc->previewer()->close();
        return settleUntil([&] { return response >= 0; });
    }
    bool ended()
    {
        return settleUntil([&] { return response >= 0 || !proc; });
    }
};

// The one visible window of that name, once it stands.
inline QWidget* waitForWindow(const char* objectName)
{
    QWidget* prompt = nullptr;
    settleUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(objectName) && w->isVisible())
                prompt = w;
        return prompt != nullptr;
    });
    return prompt;
}

// The one visible date prompt, once it stands.
inline QWidget* waitForDatePrompt()
{
    return waitForWindow("Win:AskforDay");
}

// The pages of the named run, previewed.
inline reportkit::PageList previewPages(const char* name, const platform::Parameters& p = {})
{
    data::GLO().PrintPreview = 1;
    StartedRun run(QString::fromLatin1(name), p);
    EXPECT_TRUE(run.previewed()) << name;
    return run.pages;
}

// The texts a control printed on a page, joined.
inline QString textOf(const reportkit::Page& page, const QString& control)
{
    QStringList out;
    for (const reportkit::Item& i : page.items)
        if (i.control.compare(control, Qt::CaseInsensitive) == 0 && i.kind == reportkit::Item::Kind::Text)
            out << i.text.trimmed();
    return out.join(QLatin1Char('\n'));
}

inline bool printedControl(const reportkit::Page& page, const QString& control)
{
    return std::any_of(page.items.begin(), page.items.end(),
                       [&](const reportkit::Item& i) { return i.control.compare(control, Qt::CaseInsensitive) == 0; });
}

// Procedures a run starts, recorded as they start as "name:GLO:StartUp" with
// their parameters; each may act.
struct Recorder {
    std::vector<std::string> started;
    std::vector<platform::Parameters> params;
    void add(const QString& name, std::function<void(platform::ThreadContext&)> act = {})
    {
        runtime::Runtime::get().registerProcedure(
            name, [this, name, act](platform::ThreadContext& ctx, const platform::Parameters& p) {
                started.push_back(QStringLiteral("%1:%2").arg(name).arg(int(data::GLO().StartUp)).toStdString());
                params.push_back(p);
                if (act)
                    act(ctx);
                return static_cast<QWidget*>(nullptr);
            });
    }
};

// What a run started after another one saw as it started.
struct FollowUpSeen {
    bool askerGone = false; // the asking run's procedure and window
    int printPreview = 0, paperSize = 0, printChoice = 0, startUp = 0;
    QString dateName;
    platform::Parameters params;
};

// The start globals of an asking run, then its starter's resets as soon as
// it has ended: a follow-up must see the former.
inline void askingRunGlobals()
{
    data::Globals& g = data::GLO();
    g.PrintPreview = 1;
    g.PaperSize = 9;
    g.PrintChoice = 1;
    g.DateName = "@d6";
}
inline void starterResets()
{
    data::Globals& g = data::GLO();
    g.PrintPreview = 0;
    g.PaperSize = 0;
    g.PrintChoice = 0;
    g.DateName = "";
    g.InvoiceNo = 0;
    g.CreditMemoNo = 0;
    g.PurchaseOrderNo = 0;
    // The next hand-overs: a blank form, a batch, an e-mail run.
    g.StartUp = 5;
    g.ThreadNo = 1;
    g.SendEmail = 1;
}

// Records what each follow-up of a watched run saw as it started.
struct FollowUpWatch {
    QPointer<QObject> procedure, window;
    std::vector<FollowUpSeen> seen;

    void add(Recorder& r, const QString& name, std::function<void(platform::ThreadContext&)> act = {})
    {
        r.add(name, [this, &r, act](platform::ThreadContext& ctx) {
            const data::Globals& g = data::GLO();
            seen.push_back({procedure.isNull() && window.isNull(), int(g.PrintPreview), int(g.PaperSize),
                            int(g.PrintChoice), int(g.StartUp), g.DateName.qstr().trimmed(), r.params.back()});
            if (act)
                act(ctx);
        });
    }
    // The run asks; its starter resets the globals as soon as it has ended.
    void watch(StartedRun& run)
    {
        procedure = run.proc;
        window = run.proc ? run.proc->window() : nullptr;
        if (run.proc)
            QObject::connect(run.proc, &reports::ReportProcedure::finished, [] { starterResets(); });
    }
    // Starts the asking run, prints it from its preview and waits until it has gone.
    void printFromPreview(const QString& name)
    {
        StartedRun run(name);
        watch(run);
        ASSERT_TRUE(run.previewed(true));
        EXPECT_EQ(run.response, 1);
        ASSERT_TRUE(run.gone());
    }
    // Every follow-up started once the asking run had gone, with its start globals.
    void expectAskersValues() const
    {
        for (const FollowUpSeen& s : seen) {
            EXPECT_TRUE(s.askerGone) << "started inside the asking run's teardown";
            EXPECT_EQ(s.printPreview, 1);
            EXPECT_EQ(s.paperSize, 9);
            EXPECT_EQ(s.printChoice, 1);
            EXPECT_EQ(s.dateName, "@d6");
        }
    }
};

using Trace = std::vector<std::string>;

inline QString bandTexts(const reportkit::Page& page, const reportkit::Placement& p)
{
    QStringList out;
    for (int i = p.firstItem; i < p.firstItem + p.itemCount; ++i)
        if (page.items[size_t(i)].kind == reportkit::Item::Kind::Text && !page.items[size_t(i)].text.trimmed().isEmpty())
            out << page.items[size_t(i)].text.trimmed();
    return out.join(QStringLiteral(" | "));
}

// "band: text | text" for every band placed, "--" between pages; optionally
// with the band's top, leaving out the bands in skip.
inline Trace trace(const reportkit::PageList& pages, const std::set<QString>& skip = {}, bool tops = false)
{
    Trace out;
    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            out.push_back("--");
        for (const reportkit::Placement& p : pages[n].bands) {
            if (skip.count(p.band))
                continue;
            QString line = p.band;
            if (tops)
                line += QStringLiteral("@%1").arg(p.rect.top());
            const QString t = bandTexts(pages[n], p);
            out.push_back((t.isEmpty() ? line : line + ": " + t).toStdString());
        }
    }
    return out;
}

// The one visible date prompt, if one stands.
inline QWidget* datePrompt()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "Win:AskforDay" && w->isVisible())
            return w;
    return nullptr;
}

// Answers the date prompt as the operator does: the range typed in (a date
// of 0 keeps the prompt's own, today), then Ok.
inline void answerDates(QWidget* prompt, std::int32_t from = 0, std::int32_t to = 0)
{
    const QString pic = data::GLO().DateName.qstr().trimmed();
    if (from)
        testing_support::type(prompt, "StartDate", picture::format(pic, double(from)).trimmed());
    if (to)
        testing_support::type(prompt, "EndDate", picture::format(pic, double(to)).trimmed());
    QTest::mouseClick(prompt->findChild<QPushButton*>("OK"), Qt::LeftButton);
}

// Runs a listing to its preview, answering the date prompt when it asks
// (with the range given, else today's).
inline reportkit::PageList run(const char* procedure, bool* asked = nullptr, QString* job = nullptr,
                               std::int32_t from = 0, std::int32_t to = 0)
{
    StartedRun r(QString::fromLatin1(procedure));
    EXPECT_TRUE(r.proc) << procedure;
    if (!r.proc)
        return {};
    settleUntil([&] { return datePrompt() || !r.proc || r.proc->previewer() || r.response >= 0; });
    if (asked)
        *asked = datePrompt() != nullptr;
    if (QWidget* prompt = datePrompt())
        answerDates(prompt, from, to);
    EXPECT_TRUE(r.previewed()) << procedure;
    if (job && r.proc)
        *job = r.proc->job().title;
    return r.pages;
}

// A figure as printed, separators dropped.
inline double number(const QString& text)
{
    QString t = text;
    return t.remove(QLatin1Char(',')).toDouble();
}

// Every line a control printed, page after page.
inline QStringList lines(const reportkit::PageList& pages, const QString& control)
{
    QStringList out;
    for (int i = 0; i < pages.size(); ++i)
        if (const QString t = textOf(pages[i], control); !t.isEmpty())
            out << t.split(QLatin1Char('\n'));
    return out;
}

// The previewed run's bands without the page header and footer; its pages
// and job name are kept.
inline Trace previewBody(const char* procedure, reportkit::PageList& pages, std::string* job = nullptr)
{
    StartedRun run(QString::fromLatin1(procedure));
    EXPECT_TRUE(run.previewed()) << procedure;
    if (job && run.proc)
        *job = run.proc->job().title.toStdString();
    pages = run.pages;
    return trace(run.pages, {"header", "footer"});
}

inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
}

} // namespace report_tests

#pragma once

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "platform/report/Page.h"
#include "platform/report/Printing.h"
#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/framework/ReportsLibrary.h"
#include "tests/support/Scripted.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QProcess>
#include <QThread>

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

// A printer that prints into a PDF file; any other name is not there.
class FilePrinters : public report::Printers {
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
    Program()
    {
        runtime::Runtime& rt = runtime::Runtime::get();
        rt.errors().setPresenter(&person);
        REPORTS::INIT(&rt.errors(), nullptr);
        platform::ThreadContext::setFactory(tw.world(),
                                            [](platform::World& w) { return std::make_unique<data::Context>(w); });
        reports::registerProcedures(rt);
        reports::setReportPrinters(&printers);
        data::GLO().DateName = "@d2";
    }
    ~Program()
    {
        runtime::Runtime::get().closeAll();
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
};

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

using Trace = std::vector<std::string>;

inline QString bandTexts(const report::Page& page, const report::Placement& p)
{
    QStringList out;
    for (int i = p.firstItem; i < p.firstItem + p.itemCount; ++i)
        if (page.items[size_t(i)].kind == report::Item::Kind::Text && !page.items[size_t(i)].text.trimmed().isEmpty())
            out << page.items[size_t(i)].text.trimmed();
    return out.join(QStringLiteral(" | "));
}

// "band: text | text" for every band placed, "--" between pages; optionally
// with the band's top, leaving out the bands in skip.
inline Trace trace(const report::PageList& pages, const std::set<QString>& skip = {}, bool tops = false)
{
    Trace out;
    for (int n = 0; n < pages.size(); ++n) {
        if (n > 0)
            out.push_back("--");
        for (const report::Placement& p : pages[n].bands) {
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

inline QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xFB01), QStringLiteral("fi"));
}

} // namespace report_tests

/*
 * Lists the installed printers and finds the default one, reading both through a Source so that
 * the print system can be replaced. ApiPrinterClass keeps the results; Init() must come before
 * Reset() can fill the queue.
 */
#include "shared/printers/Printers.h"

#include <QPrinterInfo>

namespace printers {

Source::~Source() = default;

std::optional<std::vector<Printer>> SystemSource::printers() const
{
    std::vector<Printer> list;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        list.push_back({p.printerName().toStdString(), p.location().toStdString()});
    return list;
}

std::string SystemSource::defaultPrinter() const
{
    return QPrinterInfo::defaultPrinterName().toStdString();
}

const Source& systemPrinters()
{
    static const SystemSource source;
    return source;
}

std::string GETDEFAULTPRINTER(const Source& source)
{
    return std::string(files::rtrim(source.defaultPrinter()));
}

// Trims trailing blanks from both names before comparing them. With printers A, B and C and the
// default "b", it returns 2. A list that can be read but is empty still gives 1, with an empty
// queue.
int GETPRINTERLIST(PrinterQueue& queue, const Source& source)
{
    queue.clear();
    const QString wanted = QString::fromStdString(GETDEFAULTPRINTER(source));
    const auto list = source.printers();
    if (!list)
        return 0;
    int position = 1;
    for (const Printer& p : *list) {
        const std::string name(files::rtrim(p.name));
        const std::string_view location = files::rtrim(p.location);
        PrinterQueueEntry e;
        e.SHOWNAME = location.empty() ? name : name + " on " + std::string(location);
        e.PRINTERNAME = name;
        queue.push_back(std::move(e));
        if (!wanted.isEmpty() && QString::fromStdString(name).compare(wanted, Qt::CaseInsensitive) == 0)
            position = int(queue.size());
    }
    return position;
}

// The deleter does nothing because the source is a static object that the shared pointer must not
// free.
ApiPrinterClass::ApiPrinterClass() : ApiPrinterClass(std::shared_ptr<const Source>(&systemPrinters(), [](auto*) {})) {}

ApiPrinterClass::ApiPrinterClass(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

ApiPrinterClass::~ApiPrinterClass() = default;

void ApiPrinterClass::Init()
{
    PRINTERQ = std::make_unique<PrinterQueue>();
    Reset();
}

void ApiPrinterClass::Reset()
{
    DEFAULTPRINTER = GetDefaultPrinter();
    // Before Init() or after Kill() there is no queue, and only the default name is refreshed.
    if (PRINTERQ)
        GETPRINTERLIST(*PRINTERQ, *source_);
}

void ApiPrinterClass::Kill()
{
    PRINTERQ.reset();
}

std::string ApiPrinterClass::GetDefaultPrinter() const
{
    return GETDEFAULTPRINTER(*source_);
}

} // namespace printers

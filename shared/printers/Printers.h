#pragma once

// The installed printers and the desktop's default printer, for the windows
// that let the operator pick one. The printers come from a Source, which
// tests replace with their own.

#include "platform/files/Types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace printers {

// One installed printer as the print system reports it.
struct Printer {
    std::string name;     // the queue name a job is sent to
    std::string location; // where it stands; may be blank
};

class Source {
public:
    virtual ~Source();
    // The installed printers in the system's order; nullopt when they cannot be listed.
    virtual std::optional<std::vector<Printer>> printers() const = 0;
    // The desktop's default printer; blank when none is set.
    virtual std::string defaultPrinter() const = 0;
};

// The print system's printers (CUPS), through Qt. Needs the application object.
class SystemSource final : public Source {
public:
    std::optional<std::vector<Printer>> printers() const override;
    std::string defaultPrinter() const override;
};

const Source& systemPrinters();

struct PrinterQueueEntry {
    files::ZText<256> SHOWNAME;    // "<name> on <location>", or the name alone without a location
    files::ZText<256> PRINTERNAME; // what a print job is addressed to
};
using PrinterQueue = std::vector<PrinterQueueEntry>;

// The default printer's name, blank when there is none.
std::string GETDEFAULTPRINTER(const Source& source = systemPrinters());

// Fills the queue in the system's order and returns the 1-based place of the
// default printer in it (found without regard to case); 1 when the default is
// not listed, 0 when the printers cannot be listed (the queue is then empty).
int GETPRINTERLIST(PrinterQueue& queue, const Source& source = systemPrinters());

class ApiPrinterClass {
public:
    ApiPrinterClass();
    explicit ApiPrinterClass(std::shared_ptr<const Source> source);
    virtual ~ApiPrinterClass();
    ApiPrinterClass(const ApiPrinterClass&) = delete;
    ApiPrinterClass& operator=(const ApiPrinterClass&) = delete;

    // Makes the queue and fills it by Reset().
    virtual void Init();
    // Reads the default printer and lists the printers again (into the queue Init made).
    virtual void Reset();
    // Drops the queue; harmless when there is none.
    virtual void Kill();
    std::string GetDefaultPrinter() const;

    files::Text<256> DEFAULTPRINTER;
    std::unique_ptr<PrinterQueue> PRINTERQ;

private:
    std::shared_ptr<const Source> source_;
};

} // namespace printers

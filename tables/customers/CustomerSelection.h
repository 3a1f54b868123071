#pragma once

#include "reports/labels/LabelStocks.h"
#include "platform/context/ThreadContext.h"
#include "shared/lists/SelectionList.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace tables::customers {

// The settings a job of the selection list picks its procedure by.
struct JobSettings {
    bool upsBarCode = false;      // SER:UPSCSValue
    bool reverseLogo = false;     // SER:ReverseLogo
    QString envelopeSize;         // SER:DisplayEnvelopeSize
    bool envelopeReverse = false; // SER:EnvelopeReverse
    std::optional<bool> makePdf;  // SET:MakePDF; nullopt when SetUp cannot be read
};

// The envelope report for a size of the report settings' list (blanks around
// it ignored), in its reversed form when asked; empty when no report matches.
using reports::labels::envelopeReport;

// The jobs (GLO:StartUp) of the list: caption, button text, the tab a mailing
// job opens on, and the procedure the settings choose (none for a job outside
// the table, an envelope size without a report, job 26 without SetUp).
std::vector<lists::SelectionMode> selectionModes(const JobSettings& s);

} // namespace tables::customers

namespace Brw {
// The customer list in which the operator tags customers (TagFilePos_ table 1)
// for the print or mailing job in GLO:StartUp, then starts that job.
QWidget* GetCustomerPrintBillingLabelInventoryEnvelope(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Brw

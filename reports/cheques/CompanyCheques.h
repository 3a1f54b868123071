#pragma once

#include "data/dictionary/Books.h"
#include "platform/context/ThreadContext.h"

#include <QString>

class QWidget;

namespace runtime {
class Runtime;
}

// Company cheques from the cheque book onto pre-printed stock: one band per
// cheque with the payee, date, amount in figures and in words, memo and
// category. A printed cheque is marked "P".
namespace reports {

void registerCompanyCheques(runtime::Runtime& rt);

// The words line holds this many characters.
constexpr int ChequeWordsWidth = 80;

struct ChequeFace {
    double amount = 0; // rounded half-up to cents, as both lines print it
    QString words;
    QString refusal; // why the cheque cannot be printed; empty when it can
};
// What the cheque prints, or why it must not: no number, voided, an amount
// of 0, below 0 or too large, or words that overflow their line.
ChequeFace chequeFace(const data::ChckBook& che);

} // namespace reports

namespace Prn {

// The cheque GLO:CheckNo (or the parameter "CheckNo").
QWidget* CompanyCheck(platform::ThreadContext& ctx, const platform::Parameters& p);
// The cheques tagged in TagFile_ table 8, in cheque-number order, from the
// position on the first sheet that Win:AskforColumnRow asks.
QWidget* CompanyCheckTagged(platform::ThreadContext& ctx, const platform::Parameters& p);

} // namespace Prn

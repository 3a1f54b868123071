#pragma once

// The pictures one document is written with, for its own currency, and where
// its PDF goes; the process-wide pictures are never touched.

#include "data/Context.h"
#include "shared/routine/Routine.h"

#include <QString>

#include <optional>

namespace platform {
class World;
}

namespace fillin {

struct DocumentPictures {
    MoneyPictures money;
    QString date;
    QString quantity() const { return pic(2); }
    QString price() const { return pic(5); }
    QString amount() const { return pic(0); }
    QString amountOrBlank() const { return pic(0) + QLatin1Char('b'); }
    QString due() const { return pic(1); }
    QString percent() const { return pic(6); }
    QString payment() const { return pic(8); }
    QString pic(int i) const { return QString::fromStdString(money[std::size_t(i)]).trimmed(); }
};

// The company's SetUp with the document's currency type and symbol, and its
// currency position when given; a currency form outside the known ones keeps
// the company's pictures, then `fallback`.
DocumentPictures documentPictures(const data::SetUp& company, const QString& currencyType,
                                  const QString& currencySymbol, std::optional<int> currencyLocation,
                                  const MoneyPictures& fallback, const QString& date);

// "<working folder>/Pdf/IN00000007.pdf".
QString documentPdfPath(const platform::World& world, const QString& prefix, int number);

} // namespace fillin

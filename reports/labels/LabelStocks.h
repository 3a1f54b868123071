#pragma once

// The label stocks the label reports print on and the envelope sizes, as the
// report settings name them: one table each, read by the settings form's
// drop lists and by the reports.

#include "platform/report/Layout.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace reports::labels {

// Which setting offers a stock: SER:DisplayLabelType or SER:DISPLAYLABEL1TYPE.
enum class StockSetting { Address, Shipping };

struct LabelStock {
    QString id;   // "8160": the band's name in every label layout
    QString name; // the setting's text, inch mark included
    StockSetting setting;
    QSizeF pitch; // from one label to the next, thousandths of an inch
    // The dot-matrix stock: the start position has no effect on it.
    bool dotMatrix = false;
};

const std::vector<LabelStock>& labelStocks();
// The names the settings form offers for a setting, in the table's order.
QStringList stockNames(StockSetting setting);
// The label pitch of a stock's id; empty for none.
QSizeF stockPitch(const QString& id);
// The stock a setting names, compared character for character (a leading
// blank or other letter case matches nothing); null for none.
const LabelStock* stockNamed(StockSetting setting, const QString& settingText);

// The envelope sizes of SER:DisplayEnvelopeSize, each with its two reports.
struct EnvelopeSize {
    QString name; // the setting's text
    QString report, reversed;
    int paper;
    reportkit::Units units;
};
const std::vector<EnvelopeSize>& envelopeSizes();
QStringList envelopeSizeNames();
// The envelope report of a size (trailing blanks ignored); empty for none.
QString envelopeReport(const QString& size, bool reverse);

} // namespace reports::labels

/*
 * Takes a label report from its prompt to its clean-up. The run finds the stock the settings name,
 * asks for the start row and the copies, and only then starts the pass. Stock, row and copies are
 * set before startPass() and only read by printRecord(), which handles one record at a time. When
 * the output ends, after() removes the tags and lets the report hand back its own state through
 * closing().
 */
#include "reports/labels/LabelSheet.h"

#include "data/Globals.h"
#include "data/SettingsRecord.h"
#include "data/tagging/Tagging.h"
#include "reports/framework/ReportsLibrary.h"

#include <QPointer>

namespace reports::labels {

using namespace reportkit;

namespace {

QString settingCaption(StockSetting s)
{
    return s == StockSetting::Shipping ? QStringLiteral("Select Shipping Label Size:")
                                       : QStringLiteral("Select Address Label Size:");
}

} // namespace

bool keyLess(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

Control labelLine(const QString& name, double left, double top, double width, double height, ValueSource source)
{
    return field(name, {left, top, width, height}, QStringLiteral("@s60"), std::move(source));
}

LabelSheet::LabelSheet(data::Context& ctx, QString procedure, Kind kind)
    : ReportProcedure(ctx, std::move(procedure)), kind_(std::move(kind))
{
}

Layout LabelSheet::layout()
{
    Layout l;
    l.title = kind_.title;
    l.labels = true;
    l.font = font(QStringLiteral("Arial"), 11, true);
    l.detailArea = QRectF(115, kind_.top, 8250, 10000);
    addBands(l);
    return l;
}

runtime::Task LabelSheet::ask()
{
    QPointer<QObject> self(this);
    data::Context& c = ctx();
    data::readSetRep(c);
    const StockSetting setting = stockSetting();
    const QString named = setting == StockSetting::Shipping ? c.SER.DISPLAYLABEL1TYPE.qstr() : c.SER.DisplayLabelType.qstr();
    stock_ = stockNamed(setting, named);
    // The stock also needs a band of its own id in this report's layout, because printRecord()
    // prints by that id.
    const Layout& bands = run()->report().layout();
    if (!stock_ || std::none_of(bands.bands.begin(), bands.bands.end(),
                                [&](const Band& b) { return b.name == stock_->id; })) {
        // Nothing can print: say which setting to mend, and keep the tags for the next try.
        stock_ = nullptr;
        managers().errors->show(
            QStringLiteral("The label size \"%1\" (%2 in the report settings) is none of the label stocks this "
                           "report prints on.|Choose one of the listed sizes there; nothing was printed.")
                .arg(named.trimmed(), settingCaption(setting)),
            errors::caption::Whoops);
        endAtOnce();
        co_return;
    }
    data::GLO().TestData = files::UInt8(kind_.promptKind);
    // Other events run during this wait, so the object may be gone when the answer comes. The
    // guarded pointer is null then, and no member may be touched before it is checked.
    const int answer = co_await runtime::call(QStringLiteral("Win:AskforColumnRow"), c);
    if (!self)
        co_return;
    // A cancelled prompt gives up the tags, while an unknown label size keeps them.
    if (answer == platform::RequestCancelled) {
        removeTags();
        endAtOnce();
        co_return;
    }
    // Read once, right after the prompt: other windows may prompt meanwhile.
    row_ = std::max<int>(1, data::GLO().Row);
    copies_ = data::GLO().NoCopies;
    startPass();
}

void LabelSheet::printRecord(data::Context& w, Report& r)
{
    // The skip happens once, before the first record: a start row of 4 passes over 3 labels, a row
    // of 1 over none.
    if (!started_) {
        started_ = true;
        // The dot-matrix stock runs on tractor feed: no used sheet to start part way.
        if (!stock_->dotMatrix && row_ > 1)
            r.skipLabels(stock_->id, row_ - 1);
    }
    fill(w, r);
    // A count of 0 or less prints nothing for this record; the pass goes on with the next one.
    const int n = labelsOf(w, copies_);
    if (n <= 0)
        return;
    r.print(stock_->id, n);
}

void LabelSheet::removeTags()
{
    if (kind_.tagTable == 0)
        return;
    if (kind_.tagsByPosition)
        data::NEWTAGPOS_(ctx(), kind_.tagTable);
    else
        data::NEWTAG_(ctx(), kind_.tagTable);
}

void LabelSheet::after(int)
{
    removeTags();
    data::GLO().TestData = files::UInt8(kind_.testDataAfter);
    closing();
}

} // namespace reports::labels

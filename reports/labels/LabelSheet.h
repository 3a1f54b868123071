#pragma once

#include "platform/runtime/Runtime.h"
#include "reports/framework/ReportProcedure.h"
#include "reports/labels/LabelStocks.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// The run every label report shares: the stock the settings name, the
// start-position prompt, its copies, the label printer, one band per stock
// flowing across and down the sheet, and the tags removed at the end.
namespace reports::labels {

class LabelSheet : public ReportProcedure {
public:
    struct Kind {
        int promptKind = 0; // GLO:TestData for the prompt
        QString progress;
        QString title;      // the print job's name
        int tagTable = 0;   // the tags printed and removed at the end; 0: none
        bool tagsByPosition = true;
        double top = 490;   // the sheet's first row, from the paper's top edge
        int testDataAfter = 0;
    };
    LabelSheet(data::Context& ctx, QString procedure, Kind kind);

protected:
    // GUI thread, before the prompt: the setting that names the stock.
    virtual StockSetting stockSetting() const { return StockSetting::Address; }
    // One band for each stock the report prints on, named by its id.
    virtual void addBands(reportkit::Layout& l) = 0;
    // Worker: the record's label values, just before its labels print.
    virtual void fill(data::Context& w, reportkit::Report& r) = 0;
    // Worker: how many labels the record gets of the prompt's copies.
    virtual int labelsOf(data::Context&, int copies) { return copies; }
    // GUI thread, after the output: what the report hands back besides the tags.
    virtual void closing() {}

    const LabelStock& stock() const { return *stock_; }
    int copiesAsked() const { return copies_; }
    // Every tag of the report's table, for every window.
    void removeTags();

private:
    void ready() override { ask(); }
    runtime::Task ask();
    reportkit::Layout layout() final;
    QString progressTitle() const final { return kind_.progress; }
    QString printerName(const data::SetRep& ser) const final { return ser.LabelPrinter.qstr().trimmed(); }
    void printRecord(data::Context& w, reportkit::Report& r) final;
    void after(int) final;

    const Kind kind_;
    const LabelStock* stock_ = nullptr;
    int row_ = 1;
    int copies_ = 1;
    // Worker: whether the start position is left yet.
    bool started_ = false;
};

// The records of tags, in the report's order, handed out one at a time into
// the worker's buffer.
template <class R> class TaggedRecords {
public:
    // Each tag's record fetched by key (a tag whose record has gone is passed
    // over), then sorted.
    void collect(const std::vector<std::string>& tags, files::FileManager& file, R& buffer,
                 const files::KeyDesc& key, const std::function<void(R&, const std::string&)>& setKey,
                 const std::function<bool(const R&, const R&)>& before)
    {
        rows_.clear();
        next_ = 0;
        for (const std::string& tag : tags) {
            R::table().clear(buffer);
            setKey(buffer, tag);
            if (file.tryFetch(key) == files::Level::Benign)
                rows_.push_back(buffer);
        }
        std::stable_sort(rows_.begin(), rows_.end(), before);
    }
    void add(const R& row) { rows_.push_back(row); }
    qint64 size() const { return qint64(rows_.size()); }
    bool next(R& buffer)
    {
        if (next_ >= rows_.size())
            return false;
        buffer = rows_[next_++];
        return true;
    }

private:
    std::vector<R> rows_;
    size_t next_ = 0;
};

// A text compared as the data's keys do: without regard to case.
bool keyLess(const QString& a, const QString& b);

// Shorthands for the bands: a text line of the label at left, top; width 0
// takes what its text needs.
reportkit::Control labelLine(const QString& name, double left, double top, double width, double height,
                        reportkit::ValueSource source);

} // namespace reports::labels

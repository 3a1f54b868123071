/*
 * Writes the records of one member's file, in the order of the member's key, as lines through the
 * EXPORTBASIC calls, which work on the output opened for the context beforehand. prepare() comes
 * first: it writes the optional header, counts the records and opens the view. item() then writes
 * one record per call until it answers something other than More. That loop is driven by
 * runToEnd() or by the process from makeProcess(), and finish() drops the view and closes the
 * output.
 */
#include "exchange/ExportRun.h"

#include "data/Context.h"
#include "data/Library.h"
#include "exchange/Csv.h"
#include "platform/files/Table.h"
#include "platform/files/View.h"

#include <algorithm>

namespace exchange {

ExportRun::ExportRun(data::Context& ctx, const Member& member, std::vector<ExportField> fields, bool includeHeader)
    : ctx_(ctx), m_(member), fields_(std::move(fields)), header_(includeHeader)
{
    // One entry per chosen field, null included, keeps index i on the same field in table_ and
    // fields_.
    for (const ExportField& f : fields_) {
        // Only the fields offered: a check code named by an old saved row is never written.
        const Offered* o = offeredField(m_, f.name);
        table_.push_back(o ? o->field : nullptr);
    }
}

ExportRun::~ExportRun()
{
    finish();
}

bool ExportRun::prepare()
{
    // Set before the first write, so that finish() closes the output even when the header or the
    // opening of the record file fails.
    open_ = true;
    if (header_) {
        EXPORTBASIC_CLEARRECORD(ctx_);
        for (const ExportField& f : fields_)
            EXPORTBASIC_APPENDFIELD(ctx_, files::Value(f.name.left(50).toStdString()), QStringLiteral("@s50"), true);
        if (!EXPORTBASIC_ADDRECORD(ctx_))
            return false;
    }
    files::FileManager& file = m_.access(ctx_);
    if (file.tryOpen() != files::Level::Benign) {
        file.report(file.status());
        return false;
    }
    total_ = file.records();
    file.close();
    view_ = std::make_unique<files::View>(ctx_.connection(), m_.table(), &m_.order());
    view_->setPageSize(200);
    view_->toStart();
    if (total_ == 0) {
        data::Library::get().errors()->show(QStringLiteral("There are no records available to process."),
                                            QStringLiteral("No Records"), errors::Icon::Information);
        return false;
    }
    return true;
}

process::RecordProcess::Step ExportRun::item()
{
    using Step = process::RecordProcess::Step;
    files::Record& buf = m_.access(ctx_).buffer();
    const files::Status st = view_->next(buf);
    if (st == files::Status::RecordNotFound)
        return Step::Done;
    if (st != files::Status::Ok) {
        m_.access(ctx_).report(st);
        return Step::Stop;
    }
    EXPORTBASIC_CLEARRECORD(ctx_);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (const files::FieldDesc* f = table_[i])
            EXPORTBASIC_APPENDFIELD(ctx_, f->get(buf), fields_[i].picture);
    // Abort at the writer's message ends the run with the lines written.
    if (!EXPORTBASIC_ADDRECORD(ctx_))
        return Step::Stop;
    ++written_;
    return Step::More;
}

int ExportRun::share() const
{
    // The total is counted once in prepare(), so records added during the run could push the share
    // past 100 without the cap; 50 written of 200 gives 25.
    return total_ > 0 ? int(std::min<std::int64_t>(100, written_ * 100 / total_)) : 0;
}

void ExportRun::finish()
{
    // A second call, such as the destructor's after an explicit finish(), does nothing.
    if (!open_)
        return;
    open_ = false;
    view_.reset();
    EXPORTBASIC_CLOSEFILE(ctx_);
}

bool ExportRun::runToEnd()
{
    if (!prepare()) {
        finish();
        return false;
    }
    process::RecordProcess::Step s = process::RecordProcess::Step::More;
    while (s == process::RecordProcess::Step::More)
        s = item();
    finish();
    return s == process::RecordProcess::Step::Done;
}

std::unique_ptr<process::RecordProcess> ExportRun::makeProcess(QObject* parent)
{
    auto p = std::make_unique<process::RecordProcess>(
        process::Texts{QStringLiteral("Exporting Records"), m_.exportText, QStringLiteral("% Complete")}, parent);
    // Both callbacks point into this object, so it has to outlive the process.
    p->item = [this] { return item(); };
    p->share = [this] { return share(); };
    return p;
}

} // namespace exchange

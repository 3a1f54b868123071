#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"

namespace tables {

// The report settings record (SetRep record 1) in five tabs. Every change
// applies the options' interlocks and the wording of the company's tax
// system to the record at once; the record is written only by OK.
class ReportSetupForm : public window::Form {
    Q_OBJECT
public:
    // Null when the form ends at once: a delete request, a second copy (the
    // open one is brought forward), or record 1 could not be read.
    static ReportSetupForm* open(data::Context& ctx);
    ~ReportSetupForm() override;

    QTabWidget* tabs() const { return pages(); }
    // The printers the three printer lists offer.
    const QStringList& printerNames() const { return printers_; }

protected:
    void changedControl(const QString& name) override;
    bool validate() override;

private:
    explicit ReportSetupForm(data::Context& ctx);
    void layOut();
    void showLogoNote();
    runtime::Task chooseFont();
    runtime::Task chooseFile(bool logo);

    data::Context& ctx_;
    QStringList printers_;
    bool repOpen_ = false, setUpOpen_ = false;
};

} // namespace tables

namespace Upd {
// The report settings form, on a context of its own.
QWidget* SetRep(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

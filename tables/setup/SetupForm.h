#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/setup/SetupRules.h"

#include <QPointer>

namespace tables {

// Whether a form of a settings record (record 1) opens: not for a delete
// (said so), not a second copy (the open one is brought forward); the request
// becomes a change (with keepView, a view stays a view). The slot to hold
// the new form; null when the form ends at once.
QPointer<QWidget>* settingsFormSlot(data::Context& ctx, const QString& procedure, bool keepView);

// The company setup record (record 1) in four tabs. Every change of an option
// lays the form out again and shows the entries in the pictures of the
// currency as chosen here; the process's pictures, the printed tax captions
// and the frame follow only when the record is saved.
class SetupForm : public window::Form {
    Q_OBJECT
public:
    // Null when the form ends at once: a delete request, a second copy (the
    // open one is brought forward), or record 1 could not be read.
    static SetupForm* open(data::Context& ctx);
    ~SetupForm() override;

    QTabWidget* tabs() const { return pages(); }

protected:
    void changedControl(const QString& name) override;
    bool validate() override;
    void saved() override;

private:
    explicit SetupForm(data::Context& ctx);
    void layOut();
    runtime::Task chooseColour(bool lists);

    data::Context& ctx_;
    setup::FormState state_;
    bool shippingOpen_ = false;
    bool setUpOpen_ = false;
};

} // namespace tables

namespace Upd {
// The company setup form, on a context of its own.
QWidget* SetUp(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

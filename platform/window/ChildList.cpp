/*
 * Shows the child records of a form's record in a ranged list and runs the child's own form from
 * the buttons. act() is the centre: it loads the highlighted child into the file manager's buffer,
 * sets the request on the shared context, waits for the form and then brings the list up to date.
 * follow() has to be called whenever the parent's values change, as the range is read only there.
 */
#include "platform/window/ChildList.h"

#include "platform/files/FileManager.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace window {

ChildList::ChildList(platform::ThreadContext& ctx, ChildrenConfig config, QWidget* parent)
    : QWidget(parent), ctx_(ctx), config_(std::move(config)),
      list_(new PagedList(ctx.connection(), config_.file->table(), config_.columns, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_->setKey(config_.key);
    if (!config_.locator.isEmpty())
        list_->setLocatorPrompt(config_.locator);
    list_->setRowsShown(config_.rowsShown);
    column->addWidget(list_);
    auto* row = new QHBoxLayout;
    for (const ChildAction& a : config_.actions) {
        auto* b = new QPushButton(a.caption, this);
        b->setObjectName(a.name);
        b->setToolTip(a.tip);
        b->setAutoDefault(false);
        const int request = a.request;
        connect(b, &QPushButton::clicked, this, [this, request] { act(request); });
        buttons_.push_back(b);
        row->addWidget(b);
    }
    row->addStretch();
    column->addLayout(row);
    // Activating a row runs the change action; without one among the actions it does nothing.
    connect(list_, &PagedList::activated, this, [this] {
        for (const ChildAction& a : config_.actions)
            if (a.request == platform::ChangeRecord) {
                act(a.request);
                return;
            }
    });
}

void ChildList::follow()
{
    if (config_.range)
        list_->setRange(config_.range());
}

void ChildList::setViewOnly(bool on)
{
    viewOnly_ = on;
    enableButtons();
}

QPushButton* ChildList::button(const QString& name) const
{
    for (QPushButton* b : buttons_)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void ChildList::enableButtons()
{
    for (QPushButton* b : buttons_)
        b->setEnabled(!viewOnly_);
}

runtime::Task ChildList::act(int request)
{
    // beforeAction comes last in the test, so the form stores its entries only when the action is
    // otherwise free to go on.
    if (busy_ || viewOnly_ || !isEnabled() || (beforeAction && !beforeAction()))
        co_return;
    files::FileManager& file = *config_.file;
    if (request != platform::InsertRecord) {
        const files::Record* r = list_->current();
        if (!r)
            co_return;
        file.table().copy(file.buffer(), *r);
    }
    busy_ = true;
    ctx_.GlobalRequest = request;
    // The list may be destroyed while the form is open, so no member is touched after the wait
    // until self is checked.
    QPointer<ChildList> self(this);
    const int response = co_await runtime::call(config_.form, ctx_);
    if (!self)
        co_return;
    busy_ = false;
    ctx_.GlobalResponse = 0;
    if (response == platform::RequestCompleted) {
        if (request == platform::DeleteRecord)
            list_->refresh();
        else
            list_->showRecord(file.buffer());
    }
}

} // namespace window

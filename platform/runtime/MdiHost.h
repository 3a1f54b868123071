#pragma once

#include "platform/runtime/Runtime.h"

#include <QHash>
#include <QMdiArea>
#include <QRect>

#include <memory>

namespace runtime {

// Shows every procedure's window as a child of the frame's MDI area.
class MdiHost : public Host {
public:
    MdiHost(QMdiArea* area, QObject* frame);
    QWidget* show(QWidget* window) override;
    QObject* frame() override { return frame_; }

private:
    QPointer<QMdiArea> area_;
    QPointer<QObject> frame_;
    // The last normal place of each window by its procedure name, for this run.
    std::shared_ptr<QHash<QString, QRect>> places_ = std::make_shared<QHash<QString, QRect>>();
};

// The message boxes of the desktop: modal, the only modal windows there are.
class MessageBoxPresenter : public errors::Presenter {
public:
    unsigned present(const errors::Message& m) override;
};

} // namespace runtime

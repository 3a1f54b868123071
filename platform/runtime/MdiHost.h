#pragma once

#include "platform/runtime/Runtime.h"

#include <QMdiArea>

namespace runtime {

// Shows every procedure's window as a child of the frame's MDI area.
class MdiHost : public Host {
public:
    MdiHost(QMdiArea* area, QObject* frame) : area_(area), frame_(frame) {}
    QWidget* show(QWidget* window) override;
    QObject* frame() override { return frame_; }

private:
    QPointer<QMdiArea> area_;
    QPointer<QObject> frame_;
};

// The message boxes of the desktop: modal, the only modal windows there are.
class MessageBoxPresenter : public errors::Presenter {
public:
    unsigned present(const errors::Message& m) override;
};

} // namespace runtime

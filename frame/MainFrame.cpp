#include "frame/MainFrame.h"

#include <QMdiArea>

namespace frame {

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this))
{
    setObjectName("Amain");
    setWindowTitle("Corvanta");
    mdi_->setObjectName("MdiArea");
    setCentralWidget(mdi_);
    resize(1024, 720);
}

} // namespace frame

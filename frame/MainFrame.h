#pragma once

#include <QMainWindow>

class QMdiArea;

namespace frame {

// The application frame: every list, form and report window is a child of its MDI area.
class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return mdi_; }

private:
    QMdiArea* mdi_;
};

} // namespace frame

#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

namespace platform {
class World;
}

namespace frame {

// Shown before the frame opens when the database finds the books damaged:
// the cause, and the two ways back, a backup restored (the year-end folder's
// archives newest first, or another archive chosen) or Fix, the salvage copy.
// Nothing is changed until the operator chooses one and says yes to it; the
// window is accepted once the books were put right, rejected on Exit.
class DamagedBooks : public QDialog {
public:
    DamagedBooks(const platform::World& world, const QString& file, const QString& cause, QWidget* parent = nullptr);

    QListWidget* archives() const { return archives_; }

private:
    void restore(const QString& archive);
    void fix();

    const platform::World& world_;
    QListWidget* archives_ = nullptr;
};

// The window, modal; true when the books were put right and the start may go on.
bool offerWayBack(const platform::World& world, const QString& file, const QString& cause);

} // namespace frame

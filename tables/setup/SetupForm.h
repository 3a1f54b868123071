#pragma once

#include "data/Context.h"
#include "platform/runtime/Runtime.h"
#include "platform/window/Form.h"
#include "tables/setup/SetupRules.h"

#include <QPointer>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace window {
class FileDrop;
}

namespace tables {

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

    QTabWidget* tabs() const { return tabs_; }
    // Lays the form out by the record as the controls hold it (done after
    // every change of a control).
    void sync();

protected:
    bool validate() override;
    void saved() override;

private:
    explicit SetupForm(data::Context& ctx);

    enum class Kind { Text, Number, Check, Choice, Drop, Memo };
    enum class Role { None, Rate, Amount, Percent, Shipping };
    struct Binding {
        QString field{};
        Kind kind;
        const files::FieldDesc* desc = nullptr;
        QWidget* widget = nullptr;
        QLabel* prompt = nullptr;
        Role role = Role::None;
        QString picture{};
        QString shown{}; // the text a number was last shown as
        double value = 0;
    };

    void build();
    QWidget* page(const QString& caption, const QString& tip);
    class QFormLayout* group(QWidget* page, const QString& title, const char* name = nullptr);
    QLineEdit* text(class QFormLayout* f, const QString& prompt, const char* field);
    QLineEdit* number(class QFormLayout* f, const QString& prompt, const char* field, Role role,
                      QLabel** sign = nullptr);
    QCheckBox* check(class QFormLayout* f, const QString& text, const char* field);
    QComboBox* choice(class QFormLayout* f, const QString& prompt, const char* field, const QStringList& items);
    void memo(class QFormLayout* f, const QString& prompt, const char* field);
    Binding* binding(const QString& field);
    void show(const char* field, bool on);
    void enable(const char* field, bool on);
    void prompt(const char* field, const QString& text);

    void load(Binding& b);
    // False when a number does not read (the entry is named when `report`).
    bool store(Binding& b, bool report);
    void loadAll();
    bool storeAll(bool report);
    void layOut();
    void chooseColour(bool lists);
    void tabChanged(int index);

    data::Context& ctx_;
    setup::FormState state_;
    std::vector<Binding> bindings_;
    QTabWidget* tabs_ = nullptr;
    window::FileDrop* method_ = nullptr;
    QGroupBox* tracking_ = nullptr;
    QGroupBox* shippingGroup_ = nullptr;
    QLabel* shippingSign_ = nullptr;
    QLabel* restockingSign_ = nullptr;
    bool syncing_ = false;
    bool offering_ = false;
    bool shippingOpen_ = false;
    bool setUpOpen_ = false;
};

} // namespace tables

namespace Upd {
// The company setup form, on a context of its own.
QWidget* SetUp(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Upd

#pragma once

// The operator and user-group lists and forms of the frame's security menu.

#include "frame/signon/Operators.h"
#include "frame/signon/WindowKit.h"
#include "platform/runtime/Runtime.h"

#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace signon {

// A list of the kit's entries with Add, Change and Delete, filled again after each.
class EntryList : public KitDialog {
public:
    enum class Kind { Operators, Groups };
    EntryList(data::Context& ctx, Kind kind, accesskit::Handle h, QWidget* parent);

    QTableWidget* list() const { return list_; }
    QLabel* total() const { return total_; }
    // The hidden login of each row, in list order.
    QStringList logins() const { return logins_; }

    runtime::Task add();
    runtime::Task change();
    runtime::Task remove();

private:
    void fill(int select);
    // The form's request on an entry, awaited; a delete asks nothing and shows
    // no window, only its failure. The list is filled again after it.
    runtime::Task runForm(int request, QString login, int select);
    runtime::Task showGroups();

    Kind kind_;
    accesskit::Handle handle_;
    QTableWidget* list_;
    QLabel* total_;
    QStringList logins_;
};

// The level option and the initial access it governs, shared by both forms.
class LevelChoice {
public:
    LevelChoice(QWidget* parent, QGroupBox*& levelBox, QGroupBox*& accessBox);
    int level() const;
    void setLevel(int level);
    bool allAccess() const;

private:
    void levelChosen();

    QButtonGroup* levels_;
    QButtonGroup* access_;
    QGroupBox* accessBox_;
};

class OperatorForm : public KitDialog {
public:
    OperatorForm(data::Context& ctx, accesskit::Handle h, int request, const QString& login, QWidget* parent);
    OperatorFields fields() const;

private:
    void accept() override;

    accesskit::Handle handle_;
    int request_;
    QString login_;
    QLineEdit *lastName_, *firstName_, *loginEdit_, *password_;
    QSpinBox* workGroup_;
    QComboBox* group_;
    QGroupBox *levelBox_ = nullptr, *accessBox_ = nullptr;
    std::unique_ptr<LevelChoice> level_;
};

class GroupForm : public KitDialog {
public:
    GroupForm(data::Context& ctx, accesskit::Handle h, int request, const QString& login, QWidget* parent);
    GroupFields fields() const;

private:
    void accept() override;

    accesskit::Handle handle_;
    int request_;
    QString login_;
    QLineEdit* name_;
    QGroupBox *levelBox_ = nullptr, *accessBox_ = nullptr;
    std::unique_ptr<LevelChoice> level_;
};

} // namespace signon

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

namespace signon {

// The operator and user-group lists: lists on the frame whose rows are the
// access kit's listing; "Win:MyBrowseOperator" and "Win:MyBrowseUserGroup",
// each with the parameter "handle" (the supervisor's sign-on).
void registerOperatorLists(runtime::Runtime& rt);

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

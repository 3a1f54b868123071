#pragma once

// The records of another file that belong to a form's record (the
// sub-categories of a category) as the form shows them: a list in a key's
// order, ranged on the record's values of the key's leading fields, with
// buttons that call the child's own form on the form's context.

#include "platform/runtime/Runtime.h"
#include "platform/window/PagedList.h"

#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace window {

// A button under the list: its request (InsertRecord, ChangeRecord,
// DeleteRecord) goes to the child's form with the highlighted child.
struct ChildAction {
    QString caption;
    QString name;
    QString tip{};
    int request = 0;
};

struct ChildrenConfig {
    // The context's manager of the child file: its buffer is the child the form is handed.
    files::FileManager* file = nullptr;
    // The leading fields are the parent's (the range), the rest the list's order.
    const files::KeyDesc* key = nullptr;
    std::vector<ListColumn> columns;
    QString locator{};
    int rowsShown = 6;
    // The procedure that adds, changes and deletes one child.
    QString form;
    std::vector<ChildAction> actions;
    // The parent's values of the key's leading fields, read from the form's record.
    std::function<std::vector<files::Value>()> range;
};

class ChildList : public QWidget {
    Q_OBJECT
public:
    ChildList(platform::ThreadContext& ctx, ChildrenConfig config, QWidget* parent = nullptr);

    // The children of the record as it now stands.
    void follow();
    // Viewing the parent: the list scrolls, its buttons stay off.
    void setViewOnly(bool on);
    PagedList* list() const { return list_; }
    QPushButton* button(const QString& name) const;

    // Called before an action; false stops it (the form could not store its entries).
    std::function<bool()> beforeAction;

    runtime::Task act(int request);

private:
    void enableButtons();

    platform::ThreadContext& ctx_;
    ChildrenConfig config_;
    PagedList* list_;
    std::vector<QPushButton*> buttons_;
    bool viewOnly_ = false;
    bool busy_ = false;
};

} // namespace window

#pragma once

#include "data/Context.h"
#include "platform/access/Session.h"
#include "tables/security/Rights.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

namespace runtime {
class Runtime;
}

namespace security {

// The window that switches each operator's and group's rights on one window
// name. The lists and the program show the same editor in two styles.
class RightsEditor : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QString procedure; // the name the error manager reports under
        int columns = 12;  // right columns shown after the name (bits 0 to columns - 1)
        bool helpFirst = true;
        QString okText, okTip, cancelText, cancelTip, helpTip;
    };
    static Style listStyle();
    static Style programStyle();

    // Null when the signed-on operator is no supervisor (the kit's message was shown).
    static RightsEditor* open(data::Context& ctx, const Style& style, accesskit::Handle h, const QString& key,
                              const QString& actions);
    ~RightsEditor() override;

    QTableWidget* list() const { return list_; }
    QPushButton* button(const QString& objectName) const;
    const std::vector<RightsRow>& rows() const { return rows_; }

    // A double click on a cell: the name column changes nothing.
    void toggle(int row, int column);
    // Stores every row; closes unless the kit refused.
    void ok();
    void cancel();

signals:
    void finished(int response);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    RightsEditor(data::Context& ctx, const Style& style, accesskit::Handle h, const QString& key,
                 const QString& actions);
    void finish(int response);
    void showRow(int row);

    data::Context& ctx_;
    Style style_;
    accesskit::Handle handle_;
    QString key_;
    std::vector<RightsRow> rows_;
    QTableWidget* list_ = nullptr;
    bool done_ = false;
};

} // namespace security

namespace Win {
// The lists' rights editor: parameters "handle", "key" and "actions".
QWidget* MySetAccess1(platform::ThreadContext& ctx, const platform::Parameters& p);
} // namespace Win

namespace tables {
// Makes the rights editor known to the runtime by its name.
void registerSecurityProcedures(runtime::Runtime& rt);
} // namespace tables

#include "tables/security/RightsEditor.h"

#include "data/Library.h"
#include "platform/help/Help.h"
#include "platform/runtime/Runtime.h"
#include "tables/security/SecurityLook.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace security {

namespace {
const QString HelpPage = QStringLiteral("idh_winmysetaccess.htm");

errors::ErrorManager& errorManager()
{
    return *data::Library::get().errors();
}
} // namespace

RightsEditor::Style RightsEditor::listStyle()
{
    Style s;
    s.procedure = QStringLiteral("Win:MySetAccess1");
    s.columns = 12;
    s.helpFirst = true;
    s.okText = QStringLiteral("&OK");
    s.okTip = QStringLiteral("Save and Return...");
    s.cancelText = QStringLiteral("&Cancel");
    s.cancelTip = QStringLiteral("Cancel and Return...");
    s.helpTip = QStringLiteral("Help...");
    return s;
}

RightsEditor::Style RightsEditor::programStyle()
{
    Style s;
    s.procedure = QStringLiteral("Win:MySetAccess");
    s.columns = 16;
    s.helpFirst = false;
    s.okText = QStringLiteral("&Ok");
    s.cancelText = QStringLiteral("Cancel");
    return s;
}

RightsEditor* RightsEditor::open(data::Context& ctx, const Style& style, accesskit::Handle h, const QString& key,
                                 const QString& actions)
{
    errors::ErrorManager& em = errorManager();
    em.setProcedureName(style.procedure);
    ctx.GlobalRequest = 0;
    ctx.GlobalResponse = 0;
    if (accesskit::ds_CurrentLevel(ctx.connection(), h) != accesskit::Supervisor) {
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("AccessRestricted"));
        em.show(m.text, m.caption, errors::Icon::Hand);
        ctx.GlobalResponse = platform::RequestCancelled;
        em.setProcedureName(QString());
        return nullptr;
    }
    return new RightsEditor(ctx, style, h, key, actions);
}

RightsEditor::RightsEditor(data::Context& ctx, const Style& style, accesskit::Handle h, const QString& key,
                           const QString& actions)
    : ctx_(ctx), style_(style), handle_(h), key_(key.trimmed())
{
    setObjectName(style_.procedure);
    setWindowTitle(QStringLiteral("Set Access Rights..."));
    rows_ = readRights(ctx_.connection(), handle_, key_);
    const QStringList names = actionNames(actions);

    auto* layout = new QVBoxLayout(this);
    auto* line = new QLabel(QStringLiteral("Double-click to change Access."), this);
    line->setObjectName("Prompt");
    layout->addWidget(line);

    list_ = new QTableWidget(int(rows_.size()), 1 + RightBits, this);
    list_->setObjectName("List");
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    QStringList titles{QStringLiteral("Name")};
    titles << names;
    list_->setHorizontalHeaderLabels(titles);
    list_->setColumnWidth(0, list_->fontMetrics().averageCharWidth() * 32);
    for (int k = 1; k <= RightBits; ++k) {
        // Only the named actions of this style's columns show.
        const bool shown = k <= style_.columns && !names[k - 1].isEmpty();
        list_->setColumnHidden(k, !shown);
    }
    for (int r = 0; r < int(rows_.size()); ++r)
        showRow(r);
    const QFontMetrics header = list_->horizontalHeader()->fontMetrics();
    for (int k = 1; k <= RightBits; ++k)
        list_->setColumnWidth(k, std::max(header.horizontalAdvance(titles[k]), header.horizontalAdvance("Yes")) + 16);
    if (!rows_.empty())
        list_->setCurrentCell(0, 0);
    connect(list_, &QTableWidget::cellDoubleClicked, this, &RightsEditor::toggle);

    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    layout->addLayout(middle, 1);
    const SetupLook look = readSetupLook(ctx_);
    applyColour(*this, look);
    applyScrolling(*list_, *middle, look);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto make = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        if (!tip.isEmpty()) {
            b->setToolTip(tip);
            b->setStatusTip(tip);
        }
        return b;
    };
    QPushButton* help = make("Help", QStringLiteral("&Help"), style_.helpTip);
    QPushButton* okButton = make("Ok", style_.okText, style_.okTip);
    QPushButton* cancelButton = make("Cancel", style_.cancelText, style_.cancelTip);
    const std::vector<QPushButton*> order = style_.helpFirst ? std::vector<QPushButton*>{help, okButton, cancelButton}
                                                             : std::vector<QPushButton*>{okButton, cancelButton, help};
    for (QPushButton* b : order)
        buttons->addWidget(b);
    QWidget::setTabOrder(list_, order[0]);
    QWidget::setTabOrder(order[0], order[1]);
    QWidget::setTabOrder(order[1], order[2]);
    layout->addLayout(buttons);
    okButton->setEnabled(!rows_.empty());
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &RightsEditor::ok);
    connect(cancelButton, &QPushButton::clicked, this, &RightsEditor::cancel);
    connect(help, &QPushButton::clicked, this, [] { help::showTopic(HelpPage); });
    help::setPage(this, HelpPage);
    resize(720, 360);
}

RightsEditor::~RightsEditor()
{
    errors::ErrorManager& em = errorManager();
    if (em.procedureName() == style_.procedure)
        em.setProcedureName(QString());
}

QPushButton* RightsEditor::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void RightsEditor::showRow(int row)
{
    const RightsRow& r = rows_[std::size_t(row)];
    auto put = [this, row](int column, const QString& text) {
        QTableWidgetItem* item = list_->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            list_->setItem(row, column, item);
        }
        item->setText(text);
    };
    put(0, r.name);
    for (int bit = 0; bit < RightBits; ++bit)
        put(bit + 1, r.text(bit));
}

void RightsEditor::toggle(int row, int column)
{
    if (done_ || column < 1 || row < 0 || row >= int(rows_.size()))
        return;
    rows_[std::size_t(row)].toggle(column - 1);
    showRow(row);
}

void RightsEditor::ok()
{
    if (done_ || rows_.empty())
        return;
    if (!storeRights(ctx_.connection(), handle_, key_, rows_)) {
        // Nothing was stored; the operator may try again or cancel.
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("WriteError"));
        errorManager().show(m.text, m.caption, errors::Icon::Exclamation);
        return;
    }
    finish(platform::RequestCompleted);
}

void RightsEditor::cancel()
{
    finish(platform::RequestCancelled);
}

void RightsEditor::closeEvent(QCloseEvent* e)
{
    // Closed by its frame: as Cancel, so the caller hears the window was left.
    if (!done_) {
        done_ = true;
        ctx_.GlobalResponse = platform::RequestCancelled;
        emit finished(platform::RequestCancelled);
    }
    QWidget::closeEvent(e);
}

void RightsEditor::finish(int response)
{
    if (done_)
        return;
    done_ = true;
    ctx_.GlobalResponse = response;
    emit finished(response);
    close();
}

} // namespace security

namespace Win {

QWidget* MySetAccess1(platform::ThreadContext& base, const platform::Parameters& p)
{
    data::Context& ctx = data::dataContext(base);
    return security::RightsEditor::open(ctx, security::RightsEditor::listStyle(), p.value("handle").toInt(),
                                        p.value("key").toString(), p.value("actions").toString());
}

} // namespace Win

namespace tables {

void registerSecurityProcedures(runtime::Runtime& rt)
{
    rt.registerProcedure("Win:MySetAccess1", Win::MySetAccess1);
}

} // namespace tables

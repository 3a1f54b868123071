#include "shared/tagsets/TagSetWindow.h"

#include "data/Context.h"
#include "data/Library.h"
#include "data/tagging/TagSets.h"
#include "platform/picture/Picture.h"
#include "platform/runtime/Runtime.h"
#include "shared/prompts/PromptRules.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

errors::ErrorManager& errors()
{
    return *data::Library::get().errors();
}

// "Tag Set": one description, OK or Cancel. Non-blocking, so the list window
// stays on the event loop; what OK does is the caller's.
QDialog* askDescription(QWidget* parent, const QString& text, std::function<void(const QString&)> onOk)
{
    auto* d = new QDialog(parent);
    d->setObjectName("TagSetEntry");
    d->setWindowTitle(QStringLiteral("Tag Set"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto* edit = new QLineEdit(text, d);
    edit->setObjectName("Description");
    edit->setMaxLength(250);
    auto* label = new QLabel(QStringLiteral("&Description:"), d);
    label->setBuddy(edit);
    auto* ok = new QPushButton(QStringLiteral("&OK"), d);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), d);
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    ok->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(label, edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(d);
    layout->addLayout(form);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(d, &QDialog::accepted, d, [edit, onOk] { onOk(edit->text()); });
    d->setWindowModality(Qt::WindowModal);
    d->show();
    edit->setFocus();
    edit->selectAll();
    return d;
}

class TagSetWindow : public QWidget {
public:
    TagSetWindow(platform::ThreadContext& base, const platform::Parameters& p)
        : base_(base), ctx_(data::dataContext(base)), source_(p.value("Source").toString().toStdString()),
          saving_(p.value("Mode").toString().trimmed().compare("S", Qt::CaseInsensitive) == 0)
    {
        setObjectName("ST:SELECTTAGSET");
        setWindowTitle(QStringLiteral("Select Tag Set"));
        errors().setProcedureName(objectName());
        // The caller's request is not needed: the window serves one purpose.
        base_.GlobalRequest = 0;
        base_.GlobalResponse = 0;
        // Kept open for the window's life, so the data calls reuse one opening.
        ctx_.Access.TagSet_.open();

        list_ = new QTreeWidget(this);
        list_->setObjectName("List");
        list_->setHeaderLabels({QStringLiteral("Last Saved"), QStringLiteral("Count"), QStringLiteral("Description")});
        list_->setRootIsDecorated(false);
        list_->setAllColumnsShowFocus(true);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        choose_ = button(saving_ ? QStringLiteral("&Save") : QStringLiteral("&Load"), "Choose");
        cancel_ = button(QStringLiteral("Cancel"), "Cancel");
        insert_ = button(QStringLiteral("&Insert"), "Insert");
        change_ = button(QStringLiteral("&Change"), "Change");
        delete_ = button(QStringLiteral("&Delete"), "Delete");
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {insert_, change_, delete_})
            buttons->addWidget(b);
        buttons->addStretch();
        buttons->addWidget(choose_);
        buttons->addWidget(cancel_);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(list_);
        layout->addLayout(buttons);

        connect(choose_, &QPushButton::clicked, this, [this] { choose(); });
        connect(cancel_, &QPushButton::clicked, this, [this] { finish(platform::RequestCancelled); });
        connect(insert_, &QPushButton::clicked, this, [this] { insert(); });
        connect(change_, &QPushButton::clicked, this, [this] { change(); });
        connect(delete_, &QPushButton::clicked, this, [this] { remove(); });
        connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
        fill(std::nullopt);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        end();
        QWidget::closeEvent(e);
    }

private:
    QPushButton* button(const QString& text, const char* name)
    {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    }

    // Refills the list, selecting the given set or else the first row.
    void fill(std::optional<files::Int16> select)
    {
        list_->clear();
        const QString datePic = prompts::datePicture();
        QTreeWidgetItem* selected = nullptr;
        for (const data::TagSetRow& r : data::tagSets(ctx_, source_)) {
            auto* item = new QTreeWidgetItem(list_);
            item->setText(0, picture::format(datePic, double(r.Date)).trimmed());
            item->setText(1, picture::format(u"@n7", double(r.COUNT)).trimmed());
            item->setText(2, QString::fromStdString(r.Description).left(80));
            item->setData(0, Qt::UserRole, int(r.TBL));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            if (!selected || (select && r.TBL == *select))
                selected = item;
        }
        if (selected)
            list_->setCurrentItem(selected);
        enableButtons();
    }

    void enableButtons()
    {
        const bool rows = list_->topLevelItemCount() > 0;
        for (QPushButton* b : {choose_, change_, delete_})
            b->setEnabled(rows);
        insert_->setEnabled(saving_);
        if (rows)
            list_->setFocus();
        else if (insert_->isEnabled())
            insert_->setFocus();
        else
            cancel_->setFocus();
    }

    std::optional<files::Int16> selected() const
    {
        const QTreeWidgetItem* item = list_->currentItem();
        if (!item)
            return std::nullopt;
        return files::Int16(item->data(0, Qt::UserRole).toInt());
    }

    void choose()
    {
        const auto n = selected();
        if (!n || !choose_->isEnabled() || !data::fetchTagSet(ctx_, *n))
            return;
        finish(platform::RequestCompleted);
    }

    void insert()
    {
        if (!insert_->isEnabled())
            return;
        data::TagSet_::table().clear(ctx_.TS_);
        askDescription(this, QString(), [this](const QString& d) {
            const files::Int16 n = data::insertTagSet(ctx_, source_, d.toStdString());
            fill(n != 0 ? std::optional(n) : std::nullopt);
        });
    }

    void change()
    {
        const auto n = selected();
        if (!n || !data::fetchTagSet(ctx_, *n))
            return;
        askDescription(this, QString::fromStdString(ctx_.TS_.Description.str()), [this, n](const QString& d) {
            data::changeTagSet(ctx_, *n, d.toStdString());
            fill(n);
        });
    }

    void remove()
    {
        const auto n = selected();
        if (!n || !data::fetchTagSet(ctx_, *n))
            return;
        if (!errors().askYes(QStringLiteral("Are you sure that you want to delete this?"),
                             QStringLiteral("Are you sure?")))
            return;
        // A refused deletion keeps the set, so its row stays.
        if (data::deleteTagSet(ctx_, *n))
            delete list_->currentItem();
        if (!list_->currentItem() && list_->topLevelItemCount() > 0)
            list_->setCurrentItem(list_->topLevelItem(0));
        enableButtons();
    }

    void finish(int response)
    {
        response_ = response;
        close();
    }

    void end()
    {
        if (ended_)
            return;
        ended_ = true;
        ctx_.Access.TagSet_.close();
        list_->clear();
        base_.GlobalRequest = 0;
        base_.GlobalResponse = response_;
        errors().setProcedureName(QString());
    }

    platform::ThreadContext& base_;
    data::Context& ctx_;
    std::string source_;
    bool saving_;
    int response_ = 0;
    bool ended_ = false;
    QTreeWidget* list_ = nullptr;
    QPushButton *choose_ = nullptr, *cancel_ = nullptr, *insert_ = nullptr, *change_ = nullptr, *delete_ = nullptr;
};

} // namespace

namespace ST {

QWidget* SELECTTAGSET(platform::ThreadContext& ctx, const platform::Parameters& p)
{
    return new TagSetWindow(ctx, p);
}

} // namespace ST

namespace routines {

void registerTagSetWindow(runtime::Runtime& rt)
{
    rt.registerProcedure("ST:SELECTTAGSET", ST::SELECTTAGSET);
}

} // namespace routines

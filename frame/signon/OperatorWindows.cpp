#include "frame/signon/OperatorWindows.h"

#include "data/Globals.h"
#include "frame/signon/SignOn.h"
#include "tables/security/SecurityLook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace signon {

namespace {

const QString OperatorFormTitle = QStringLiteral("Update User...");
const QString GroupFormTitle = QStringLiteral("Update User Group...");

struct ListStyle {
    QString procedure, title, help, totalPrompt;
    QStringList columns;
    std::vector<int> widths; // characters
};

ListStyle styleOf(EntryList::Kind kind)
{
    if (kind == EntryList::Kind::Operators)
        return {QStringLiteral("Win:MyBrowseOperator"),
                QStringLiteral("Users..."),
                QStringLiteral("idh_winmybrowseoperators.htm"),
                QStringLiteral("Total Users:"),
                {QStringLiteral("Name"), QStringLiteral("Login"), QStringLiteral("Level"), QStringLiteral("User Group"),
                 QStringLiteral("Work Group")},
                {30, 12, 10, 20, 10}};
    return {QStringLiteral("Win:MyBrowseUserGroup"),           QStringLiteral("User Groups..."),
            QStringLiteral("idh_winmybrowseusergroups.htm"),   QStringLiteral("Total Groups:"),
            {QStringLiteral("Name"), QStringLiteral("Level")}, {30, 10}};
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QHBoxLayout* okCancel(KitDialog& dlg, QPushButton* ok, QPushButton* cancel, QPushButton* help)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, &dlg, &KitDialog::showHelp);
    return row;
}

void tellFailure(const Outcome& o, const QString& caption)
{
    if (!o.done())
        errorManager().show(o.message, caption, errors::Icon::Exclamation, errors::Ok, errors::Ok);
}

} // namespace

// --- The lists -------------------------------------------------------------

EntryList::EntryList(data::Context& ctx, Kind kind, accesskit::Handle h, QWidget* parent)
    : KitDialog(ctx, styleOf(kind).procedure, styleOf(kind).title, parent, styleOf(kind).help), kind_(kind), handle_(h)
{
    const ListStyle style = styleOf(kind);
    auto* layout = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    list_ = new QTableWidget(0, int(style.columns.size()), this);
    list_->setObjectName("List");
    list_->setHorizontalHeaderLabels(style.columns);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    const QFontMetrics fm = list_->fontMetrics();
    const int em = fm.averageCharWidth();
    for (int c = 0; c < int(style.widths.size()); ++c) {
        const int title = list_->horizontalHeader()->fontMetrics().horizontalAdvance(style.columns[c]);
        list_->setColumnWidth(c, std::max(em * style.widths[std::size_t(c)], title) + 2 * em);
    }
    middle->addWidget(list_, 1);
    security::applyScrolling(*list_, *middle, security::readSetupLook(ctx_));
    layout->addLayout(middle, 1);

    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(style.totalPrompt, this));
    total_ = new QLabel(this);
    total_->setObjectName("Total");
    totals->addWidget(total_);
    totals->addStretch();
    layout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    QPushButton* add = addButton("Add", QStringLiteral("&Add"));
    QPushButton* change = addButton("Change", QStringLiteral("&Change"));
    QPushButton* remove = addButton("Delete", QStringLiteral("&Delete"));
    for (QPushButton* b : {add, change, remove})
        buttons->addWidget(b);
    if (kind_ == Kind::Operators) {
        QPushButton* groups = addButton("Groups", QStringLiteral("&Groups"));
        buttons->addWidget(groups);
        connect(groups, &QPushButton::clicked, this, [this] { showGroups(); });
    }
    buttons->addStretch();
    QPushButton* helpButton = addButton("Help", QStringLiteral("&Help"));
    QPushButton* close = addButton("Close", QStringLiteral("&Close"));
    buttons->addWidget(helpButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &EntryList::add);
    connect(change, &QPushButton::clicked, this, &EntryList::change);
    connect(remove, &QPushButton::clicked, this, &EntryList::remove);
    connect(helpButton, &QPushButton::clicked, this, &KitDialog::showHelp);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(em * 110, em * 45);
    fill(0);
}

void EntryList::fill(int select)
{
    const Listing l = listEntries(ctx_.connection(), handle_);
    list_->setRowCount(0);
    logins_.clear();
    auto addRow = [this](const QStringList& cells, const QString& login) {
        const int row = list_->rowCount();
        list_->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            list_->setItem(row, c, new QTableWidgetItem(cells[c]));
        logins_ << login;
    };
    if (kind_ == Kind::Operators) {
        for (const OperatorRow& r : l.operators)
            addRow({r.name, r.login, r.level, r.userGroup, QString::number(r.workGroup)}, r.login);
    } else {
        for (const GroupRow& r : l.groups)
            addRow({r.name, r.level}, r.login);
    }
    total_->setText(QString::number(l.total));
    const bool any = list_->rowCount() > 0;
    if (any)
        list_->selectRow(std::clamp(select, 0, list_->rowCount() - 1));
    button("Change")->setEnabled(any);
    button("Delete")->setEnabled(any);
}

runtime::Task EntryList::runForm(int request, QString login, int select)
{
    const QString caption = kind_ == Kind::Operators ? OperatorFormTitle : GroupFormTitle;
    if (request == platform::DeleteRecord) {
        tellFailure(deleteEntry(ctx_, handle_, login), caption);
        fill(select);
        co_return;
    }
    QPointer<QDialog> form;
    if (kind_ == Kind::Operators)
        form = new OperatorForm(ctx_, handle_, request, login, nullptr);
    else
        form = new GroupForm(ctx_, handle_, request, login, nullptr);
    // Resumed only while the list is open.
    co_await runtime::ask(form, this);
    if (form)
        form->deleteLater();
    fill(select);
}

runtime::Task EntryList::showGroups()
{
    QPointer<QDialog> groups = new EntryList(ctx_, Kind::Groups, handle_, nullptr);
    co_await runtime::ask(groups, this);
    if (groups)
        groups->deleteLater();
}

runtime::Task EntryList::add()
{
    return runForm(platform::InsertRecord, QString(), list_->currentRow());
}

runtime::Task EntryList::change()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= logins_.size())
        return {};
    return runForm(platform::ChangeRecord, logins_[row], row);
}

runtime::Task EntryList::remove()
{
    const int row = list_->currentRow();
    if (row < 0 || row >= logins_.size() || !errorManager().confirmDelete())
        return {};
    return runForm(platform::DeleteRecord, logins_[row], 0);
}

// --- The forms -------------------------------------------------------------

LevelChoice::LevelChoice(QWidget* parent, QGroupBox*& levelBox, QGroupBox*& accessBox)
{
    levelBox = new QGroupBox(QStringLiteral("Level"), parent);
    levelBox->setObjectName("Level");
    auto* lv = new QVBoxLayout(levelBox);
    levels_ = new QButtonGroup(levelBox);
    const std::tuple<const char*, const char*, int> levels[] = {
        {"Supervisor", " Supervisor", accesskit::Supervisor},
        {"Operator", " Operator", accesskit::Operator},
        {"NoAccess", " No Access", accesskit::NoAccess},
    };
    for (const auto& [name, text, value] : levels) {
        QRadioButton* r = radio(levelBox, name, QString::fromLatin1(text));
        levels_->addButton(r, value);
        lv->addWidget(r);
    }
    accessBox = accessBox_ = new QGroupBox(QStringLiteral("Initial Access"), parent);
    accessBox_->setObjectName("InitialAccess");
    auto* av = new QVBoxLayout(accessBox_);
    access_ = new QButtonGroup(accessBox_);
    QRadioButton* none = radio(accessBox_, "InitialNoAccess", QStringLiteral(" No Access"));
    QRadioButton* all = radio(accessBox_, "InitialAllAccess", QStringLiteral(" All Access"));
    access_->addButton(none, 0);
    access_->addButton(all, 1);
    av->addWidget(none);
    av->addWidget(all);
    all->setChecked(true);
    QObject::connect(levels_, &QButtonGroup::idClicked, accessBox_, [this](int) { levelChosen(); });
    setLevel(accesskit::Operator);
}

int LevelChoice::level() const
{
    return levels_->checkedId() < 0 ? accesskit::Operator : levels_->checkedId();
}

void LevelChoice::setLevel(int level)
{
    if (QAbstractButton* b = levels_->button(level))
        b->setChecked(true);
    levelChosen();
}

bool LevelChoice::allAccess() const
{
    return access_->checkedId() != 0;
}

void LevelChoice::levelChosen()
{
    // Only an operator's initial access is a choice: a supervisor has every right, no access none.
    const bool choice = level() == accesskit::Operator;
    accessBox_->setEnabled(choice);
    if (!choice)
        access_->button(1)->setChecked(true);
}

OperatorForm::OperatorForm(data::Context& ctx, accesskit::Handle h, int request, const QString& login, QWidget* parent)
    : KitDialog(ctx, QStringLiteral("Win:MyOperatorForm"), OperatorFormTitle, parent,
                QStringLiteral("idh_winmyoperatorform.htm")),
      handle_(h), request_(request),
      login_(login)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lastName_ = textField(this, "LastName", 20);
    firstName_ = textField(this, "FirstName", 20);
    loginEdit_ = textField(this, "Login", 12);
    password_ = textField(this, "Password", 12, true);
    workGroup_ = new QSpinBox(this);
    workGroup_->setObjectName("WorkGroup");
    workGroup_->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    group_ = new QComboBox(this);
    group_->setObjectName("UserGroup");
    form->addRow(QStringLiteral("Last Name:"), lastName_);
    form->addRow(QStringLiteral("First Name:"), firstName_);
    form->addRow(QStringLiteral("Login Code:"), loginEdit_);
    form->addRow(QStringLiteral("Password:"), password_);
    form->addRow(QStringLiteral("Work Group:"), workGroup_);
    form->addRow(QStringLiteral("User Group:"), group_);
    layout->addLayout(form);
    level_ = std::make_unique<LevelChoice>(this, levelBox_, accessBox_);
    auto* options = new QHBoxLayout;
    options->addWidget(levelBox_);
    options->addWidget(accessBox_);
    layout->addLayout(options);
    layout->addLayout(
        okCancel(*this, addButton("Ok", QStringLiteral("&OK")), addButton("Cancel", QStringLiteral("&Cancel")),
                 addButton("Help", QStringLiteral("&Help"))));

    for (const auto& [name, number] : groupChoices(ctx_.connection(), handle_))
        group_->addItem(name, number);
    loginEdit_->setText(login_);
    if (request_ == platform::ChangeRecord) {
        loginEdit_->setEnabled(false);
        if (QWidget* prompt = form->labelForField(loginEdit_))
            prompt->setEnabled(false);
        accessBox_->hide();
        // An operator changes their own password with Change Password.
        form->setRowVisible(password_, false);
        if (const std::optional<OperatorFields> f = readOperator(ctx_.connection(), handle_, login_)) {
            lastName_->setText(f->lastName);
            firstName_->setText(f->firstName);
            workGroup_->setValue(f->workGroup);
            level_->setLevel(f->level);
            const int at = group_->findData(f->group);
            group_->setCurrentIndex(at < 0 ? 0 : at);
        }
    } else if (kitHasNoOperator(ctx_.connection())) {
        // Whoever sets up the first operator makes a supervisor, who can then keep the others.
        level_->setLevel(accesskit::Supervisor);
    }
}

OperatorFields OperatorForm::fields() const
{
    OperatorFields f;
    f.lastName = lastName_->text();
    f.firstName = firstName_->text();
    f.login = loginEdit_->text();
    if (request_ != platform::ChangeRecord)
        f.password = password_->text();
    f.workGroup = workGroup_->value();
    f.group = group_->currentData().toInt();
    f.level = level_->level();
    f.allAccess = level_->allAccess();
    return f;
}

void OperatorForm::accept()
{
    const OperatorFields f = fields();
    if (request_ != platform::ChangeRecord && f.password.trimmed().isEmpty()) {
        // Stays open for the password: a new operator cannot sign on without one.
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("PasswordNeeded"));
        errorManager().show(m.text, OperatorFormTitle, errors::Icon::Exclamation, errors::Ok, errors::Ok);
        password_->setFocus();
        return;
    }
    const Outcome o = request_ == platform::ChangeRecord ? changeOperator(ctx_, handle_, login_, f)
                                                         : insertOperator(ctx_, handle_, f);
    tellFailure(o, OperatorFormTitle);
    QDialog::accept();
}

GroupForm::GroupForm(data::Context& ctx, accesskit::Handle h, int request, const QString& login, QWidget* parent)
    : KitDialog(ctx, QStringLiteral("Win:MyUserGroupForm"), GroupFormTitle, parent,
                QStringLiteral("idh_winmyusergroupform.htm")),
      handle_(h), request_(request),
      login_(login)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = textField(this, "GroupName", 20);
    form->addRow(QStringLiteral("Enter User Group:"), name_);
    layout->addLayout(form);
    level_ = std::make_unique<LevelChoice>(this, levelBox_, accessBox_);
    auto* options = new QHBoxLayout;
    options->addWidget(levelBox_);
    options->addWidget(accessBox_);
    layout->addLayout(options);
    layout->addLayout(
        okCancel(*this, addButton("Ok", QStringLiteral("&OK")), addButton("Cancel", QStringLiteral("&Cancel")),
                 addButton("Help", QStringLiteral("&Help"))));
    if (request_ == platform::ChangeRecord) {
        accessBox_->hide();
        if (const std::optional<GroupFields> f = readGroup(ctx_.connection(), handle_, login_)) {
            name_->setText(f->name);
            level_->setLevel(f->level);
        }
    }
}

GroupFields GroupForm::fields() const
{
    GroupFields f;
    f.name = name_->text();
    f.level = level_->level();
    f.allAccess = level_->allAccess();
    return f;
}

void GroupForm::accept()
{
    const GroupFields f = fields();
    const Outcome o =
        request_ == platform::ChangeRecord ? changeGroup(ctx_, handle_, login_, f) : insertGroup(ctx_, handle_, f);
    tellFailure(o, GroupFormTitle);
    QDialog::accept();
}

} // namespace signon

namespace Win {

runtime::Task MyBrowseOperator(data::Context& ctx, QWidget* parent, std::function<void()> closed)
{
    const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
    if (accesskit::ds_CurrentLevel(ctx.connection(), h) != accesskit::Supervisor) {
        errors::ErrorManager& em = signon::errorManager();
        const QString previous = em.procedureName();
        em.setProcedureName(QStringLiteral("Win:MyBrowseOperator"));
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("AccessRestricted"));
        em.show(m.text, m.caption, errors::Icon::Hand);
        em.setProcedureName(previous);
        co_return;
    }
    // A window of the frame's own, awaited while the frame stays live.
    QPointer<QDialog> list = new signon::EntryList(ctx, signon::EntryList::Kind::Operators, h, parent);
    co_await runtime::ask(list, nullptr);
    if (list)
        list->deleteLater();
    if (closed)
        closed();
}

} // namespace Win

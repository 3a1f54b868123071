/*
 * Shows the access kit's operators and groups in two lists and edits them in two forms, while the
 * functions of Operators.h do the reading and writing. MyBrowseOperator checks the caller's level
 * and starts the operator list by name; that list's Groups button starts the group list with the
 * same handle. A list turns a Listing into in-memory EntryRow records, and its prompt takes the
 * login from the chosen record to delete the entry or open a form. The form reads the entry again
 * by that login, and its OK passes fields() to the insert or change function.
 */
#include "frame/signon/OperatorWindows.h"

#include "data/Globals.h"
#include "frame/signon/SignOn.h"
#include "platform/files/Table.h"
#include "shared/lists/ListFrame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace signon {

namespace {

// Each title serves both as the form's caption and as the caption of its failure messages,
// including those of a delete, where no form is open.
const QString OperatorFormTitle = QStringLiteral("Update User...");
const QString GroupFormTitle = QStringLiteral("Update User Group...");
// Registration, the start of a list and the refusal message all use these names, so a list is
// found only while they agree.
const QString OperatorList = QStringLiteral("Win:MyBrowseOperator");
const QString GroupList = QStringLiteral("Win:MyBrowseUserGroup");

// A row of the kit's listing, as the lists show it; its id is the entry's number.
#define ENTRYROW_FIELDS(X)                                                                                             \
    X(Text<30>, Name) X(Text<30>, Login) X(Text<20>, Level) X(Text<30>, UserGroup) X(Int32, WorkGroup)

// Carries one kit entry through the list code, which works on records. Login travels in the row
// even where no column shows it, because the prompt finds the entry by it.
struct EntryRow : files::Record {
    // The same macro makes the members here and the field descriptions in table(), so a field
    // added to it reaches both.
    ENTRYROW_FIELDS(FILES_MEMBER)

    static const files::TableDesc& table()
    {
        using Self = EntryRow;
        // Rows made in memory from the kit: a description, never a database table.
        static const auto t =
            files::describe<EntryRow>({"_AccessEntries", "ENT", "", 1, files::Store::Work}, {ENTRYROW_FIELDS(FILES_FIELD)}, {});
        return *t;
    }
};

// Fills a new record made from EntryRow's own table description. The two defaults serve group
// rows, which leave the user group blank and the work group 0.
files::Row entryRow(int number, const QString& name, const QString& login, const QString& level,
                    const QString& userGroup = {}, int workGroup = 0)
{
    auto r = EntryRow::table().create();
    // The cast holds because the record was created from the description of EntryRow.
    auto& e = static_cast<EntryRow&>(*r);
    e._id = number;
    e.Name = name.toStdString();
    e.Login = login.toStdString();
    e.Level = level.toStdString();
    e.UserGroup = userGroup.toStdString();
    e.WorkGroup = workGroup;
    files::Row row;
    row.record = std::move(r);
    return row;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

// Lays the buttons out behind a stretch, which keeps them at the right, and connects them to the
// dialog. OK is the default button, so Enter presses it.
QHBoxLayout* okCancel(KitDialog& dlg, QPushButton* ok, QPushButton* cancel, QPushButton* help)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    ok->setDefault(true);
    // accept is virtual, so naming QDialog's version still runs the override of OperatorForm or
    // GroupForm, which stores the entry before it closes the dialog.
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, &dlg, &KitDialog::showHelp);
    return row;
}

// Shows nothing for an outcome that is done, so callers can pass every result through without
// testing it first.
void tellFailure(const Outcome& o, const QString& caption)
{
    if (!o.done())
        errorManager().show(o.message, caption, errors::Icon::Exclamation, errors::Ok, errors::Ok);
}

} // namespace

// --- The lists -------------------------------------------------------------

namespace {

// Add and Change in the entry's form, whose OK stores; Delete asks first and
// shows only its failure.
runtime::Question promptEntry(data::Context& ctx, bool operators, accesskit::Handle h, QWidget* list, int request,
                              const files::Record& current)
{
    // A new entry has no login yet and the current record is not looked at. Otherwise the record
    // must be an EntryRow, which holds because the list's rows come from entryRow().
    const QString login =
        request == platform::InsertRecord ? QString() : static_cast<const EntryRow&>(current).Login.qstr();
    // A delete needs no form, so the answer is given at once: false when the operator declines or
    // the kit refuses, true when the entry is gone.
    if (request == platform::DeleteRecord) {
        if (!errorManager().confirmDelete())
            return runtime::Question(false);
        const Outcome o = deleteEntry(ctx, h, login);
        tellFailure(o, operators ? OperatorFormTitle : GroupFormTitle);
        return runtime::Question(o.done());
    }
    // The cast gives both branches one type; pointers to the two form classes have no common type
    // that the conditional could find by itself.
    QDialog* form = operators ? static_cast<QDialog*>(new OperatorForm(ctx, h, request, login, nullptr))
                              : new GroupForm(ctx, h, request, login, nullptr);
    return runtime::Question(form, list);
}

// Builds either list from one configuration, with the flag choosing names, columns and rows. The
// callbacks outlive this call, so they hold the handle and the flag by value.
QWidget* entryList(platform::ThreadContext& base, const platform::Parameters& p, bool operators)
{
    data::Context& ctx = data::dataContext(base);
    const accesskit::Handle h = p.value("handle").toInt();
    lists::ListConfig c;
    c.procedure = operators ? OperatorList : GroupList;
    c.caption = operators ? QStringLiteral("Users...") : QStringLiteral("User Groups...");
    c.helpPage = operators ? QStringLiteral("idh_winmybrowseoperators.htm") : QStringLiteral("idh_winmybrowseusergroups.htm");
    c.table = &EntryRow::table();
    // Only a supervisor gets here (Win::MyBrowseOperator checks); the kit guards each change again.
    c.guarded = false;
    c.columns = {window::ListColumn(QStringLiteral("Name"), QStringLiteral("Name"), {}, 30),
                 window::ListColumn(QStringLiteral("Login"), QStringLiteral("Login"), {}, 12),
                 window::ListColumn(QStringLiteral("Level"), QStringLiteral("Level"), {}, 10),
                 window::ListColumn(QStringLiteral("User Group"), QStringLiteral("UserGroup"), {}, 20),
                 window::ListColumn(QStringLiteral("Work Group"), QStringLiteral("WorkGroup"), {}, 10)};
    // Groups keep only columns 0 and 2 of the five above, Name and Level. Changing the order of
    // the columns means changing these indexes too.
    if (!operators)
        c.columns = {c.columns[0], c.columns[2]};
    // Asks the kit again at each call, so the rows follow entries that were added, changed or
    // deleted since the last one.
    c.rows = [h, operators](data::Context& ctx) {
        const Listing l = listEntries(ctx.connection(), h);
        std::vector<files::Row> rows;
        if (operators)
            for (const OperatorRow& r : l.operators)
                rows.push_back(entryRow(r.number, r.name, r.login, r.level, r.userGroup, r.workGroup));
        else
            for (const GroupRow& r : l.groups)
                rows.push_back(entryRow(r.number, r.name, r.login, r.level));
        return rows;
    };
    // The context is held by reference here and must live as long as the list does.
    c.prompt = [&ctx, operators, h](QWidget* list, int request, files::Record& current) {
        return promptEntry(ctx, operators, h, list, request, current);
    };
    const QString totalPrompt = operators ? QStringLiteral("Total Users:") : QStringLiteral("Total Groups:");
    // The total covers operators and groups together: with 4 operators and 2 groups, both lists
    // show 6.
    c.totalsLine = [h, totalPrompt](data::Context& ctx, int) {
        return totalPrompt + u' ' + QString::number(listEntries(ctx.connection(), h).total);
    };
    c.closeText = QStringLiteral("&Close");
    lists::ListFrame* list = lists::ListFrame::open(ctx, std::move(c));
    // The open may give no list, so the button is added only to one that exists. The group list
    // gets the same handle and so works under the same sign-on.
    if (list && operators) {
        QPushButton* groups = list->addOwnButton(QStringLiteral("Groups"), QStringLiteral("&Groups"), QString());
        QObject::connect(groups, &QPushButton::clicked, list,
                         [list, h] { list->callForRow(GroupList, {{QStringLiteral("handle"), h}}); });
    }
    return list;
}

} // namespace

void registerOperatorLists(runtime::Runtime& rt)
{
    rt.registerProcedure(OperatorList, [](platform::ThreadContext& ctx, const platform::Parameters& p) {
        return entryList(ctx, p, true);
    });
    rt.registerProcedure(GroupList, [](platform::ThreadContext& ctx, const platform::Parameters& p) {
        return entryList(ctx, p, false);
    });
}

// --- The forms -------------------------------------------------------------

LevelChoice::LevelChoice(QWidget* parent, QGroupBox*& levelBox, QGroupBox*& accessBox)
{
    // Each button's id is the kit's own level number, so the checked id can be used as the level
    // without a table between them.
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
    // idClicked comes only from the user's clicks, not from setChecked, which is why setLevel
    // calls levelChosen itself. This class is no QObject, so the box serves as the context that
    // ends the connection.
    QObject::connect(levels_, &QButtonGroup::idClicked, accessBox_, [this](int) { levelChosen(); });
    // Comes last because levelChosen uses the access box and its buttons, which must exist by
    // then.
    setLevel(accesskit::Operator);
}

// With no button checked the group reports -1, and Operator is taken. The test relies on the level
// numbers not being negative.
int LevelChoice::level() const
{
    return levels_->checkedId() < 0 ? accesskit::Operator : levels_->checkedId();
}

// A number that has no button leaves the earlier choice in place; the access box is brought into
// line either way.
void LevelChoice::setLevel(int level)
{
    if (QAbstractButton* b = levels_->button(level))
        b->setChecked(true);
    levelChosen();
}

// Id 0 is No Access and 1 is All Access. Only an explicit No Access gives false; nothing checked
// (-1) counts as all access.
bool LevelChoice::allAccess() const
{
    return access_->checkedId() != 0;
}

void LevelChoice::levelChosen()
{
    // Only an operator's initial access is a choice: a supervisor has every right, no access none.
    const bool choice = level() == accesskit::Operator;
    accessBox_->setEnabled(choice);
    // The choice is put back to All Access, so a No Access picked earlier does not survive a
    // switch to another level and back to Operator.
    if (!choice)
        access_->button(1)->setChecked(true);
}

// Builds the same widgets for a new and an existing operator, then fills them in by request. Any
// request but ChangeRecord is treated as an insert.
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
    // A spin box runs from 0 to 99 unless told otherwise and would clamp: a stored 250 would show
    // as 99 and be saved as 99 by OK.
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
    // LevelChoice creates the two boxes and sets both pointers, so it must be made before they are
    // added to the layout.
    level_ = std::make_unique<LevelChoice>(this, levelBox_, accessBox_);
    auto* options = new QHBoxLayout;
    options->addWidget(levelBox_);
    options->addWidget(accessBox_);
    layout->addLayout(options);
    layout->addLayout(
        okCancel(*this, addButton("Ok", QStringLiteral("&OK")), addButton("Cancel", QStringLiteral("&Cancel")),
                 addButton("Help", QStringLiteral("&Help"))));

    // The choices are loaded before the entry is read, because findData below searches them for
    // the operator's group.
    for (const auto& [name, number] : groupChoices(ctx_.connection(), handle_))
        group_->addItem(name, number);
    loginEdit_->setText(login_);
    if (request_ == platform::ChangeRecord) {
        loginEdit_->setEnabled(false);
        if (QWidget* prompt = form->labelForField(loginEdit_))
            prompt->setEnabled(false);
        // Initial access is used only when an entry is created; changeOperator does not pass it
        // on.
        accessBox_->hide();
        // An operator changes their own password with Change Password.
        form->setRowVisible(password_, false);
        if (const std::optional<OperatorFields> f = readOperator(ctx_.connection(), handle_, login_)) {
            lastName_->setText(f->lastName);
            firstName_->setText(f->firstName);
            workGroup_->setValue(f->workGroup);
            level_->setLevel(f->level);
            const int at = group_->findData(f->group);
            // A group that is no longer offered falls back to index 0, which groupChoices keeps
            // for "None".
            group_->setCurrentIndex(at < 0 ? 0 : at);
        }
    } else if (kitHasNoOperator(ctx_.connection())) {
        // Whoever sets up the first operator makes a supervisor, who can then keep the others.
        level_->setLevel(accesskit::Supervisor);
    }
}

// Gathers the widgets into the form the storing functions take. For a change the password stays
// empty, as its row is hidden and changeOperator does not read it.
OperatorFields OperatorForm::fields() const
{
    OperatorFields f;
    f.lastName = lastName_->text();
    f.firstName = firstName_->text();
    f.login = loginEdit_->text();
    if (request_ != platform::ChangeRecord)
        f.password = password_->text();
    f.workGroup = workGroup_->value();
    // The item's data is the group's number in the kit; its position in the box would be a
    // different value.
    f.group = group_->currentData().toInt();
    f.level = level_->level();
    f.allAccess = level_->allAccess();
    return f;
}

void OperatorForm::accept()
{
    const OperatorFields f = fields();
    // A password of blanks alone counts as missing. The test is on a trimmed copy, so a password
    // that passes is stored as typed.
    if (request_ != platform::ChangeRecord && f.password.trimmed().isEmpty()) {
        // Stays open for the password: a new operator cannot sign on without one.
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("PasswordNeeded"));
        errorManager().show(m.text, OperatorFormTitle, errors::Icon::Exclamation, errors::Ok, errors::Ok);
        password_->setFocus();
        return;
    }
    // A change finds the entry by the login the form was opened with.
    const Outcome o = request_ == platform::ChangeRecord ? changeOperator(ctx_, handle_, login_, f)
                                                         : insertOperator(ctx_, handle_, f);
    tellFailure(o, OperatorFormTitle);
    QDialog::accept();
}

// Groups have no login field on the form; login_ is kept from the list row so that a change can
// find the group.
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
        // If the login finds no group, the name stays blank and the level stays at the Operator
        // that LevelChoice starts with.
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

// Starts the operator list for a supervisor and shows the kit's refusal to others. The level is
// asked of the kit each time, for the handle of the present sign-on. closed runs only after a list
// has opened and been destroyed.
runtime::Task MyBrowseOperator(data::Context& ctx, QWidget*, std::function<void()> closed)
{
    const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
    if (accesskit::ds_CurrentLevel(ctx.connection(), h) != accesskit::Supervisor) {
        errors::ErrorManager& em = signon::errorManager();
        const QString previous = em.procedureName();
        // The refusal is shown under the list's name although the list never starts. The earlier
        // name is put back afterwards, so later messages are not shown under it.
        em.setProcedureName(signon::OperatorList);
        const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("AccessRestricted"));
        em.show(m.text, m.caption, errors::Icon::Hand);
        em.setProcedureName(previous);
        co_return;
    }
    // A window of its own; the frame hears when it has gone.
    QWidget* list = runtime::Runtime::get().start(signon::OperatorList, {{QStringLiteral("handle"), h}});
    // The connection keeps its own copy of closed, because this function has ended long before the
    // window goes.
    if (list && closed)
        QObject::connect(list, &QObject::destroyed, [closed] { closed(); });
    co_return;
}

} // namespace Win

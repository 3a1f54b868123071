/*
 * Puts up the windows in which an operator signs on, changes identity or password, and edits
 * rights. The three prompts share one dialog class for layout and password blanking, and each
 * function connects its own action to Ok. The login prompt blocks until it is answered and leaves
 * its values in the globals. The other windows live on the heap and are handed to a
 * runtime::Question, so their functions return while the window is still open. Passwords are
 * checked and stored by accesskit, whose refusals are shown here as messages.
 */
#include "frame/signon/SignOn.h"

#include "data/Context.h"
#include "frame/signon/WindowKit.h"
#include "platform/access/Access.h"
#include "shared/lists/ListFrame.h"
#include "tables/security/RightsEditor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Counted in characters: textField uses it as the longest entry and derives the minimum width from
// it.
constexpr int FieldWidth = 12;

// A window of prompts over "&Ok" and "Cancel", and "&Help" where it has a page.
class PromptDialog : public signon::KitDialog {
public:
    PromptDialog(data::Context& ctx, const QString& procedure, const QString& title, QWidget* parent,
                 const QString& helpPage = {})
        : KitDialog(ctx, procedure, title, parent, helpPage)
    {
        auto* layout = new QVBoxLayout(this);
        form_ = new QFormLayout;
        layout->addLayout(form_);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        ok_ = addButton("Ok", QStringLiteral("&Ok"));
        // Enter clicks Ok from any entry, because addButton takes the automatic default away from
        // the buttons.
        ok_->setDefault(true);
        cancel_ = addButton("Cancel", QStringLiteral("Cancel"));
        buttons->addWidget(ok_);
        buttons->addWidget(cancel_);
        if (!helpPage.isEmpty()) {
            QPushButton* help = addButton("Help", QStringLiteral("&Help"));
            // F1 works in every KitDialog; only this visible button depends on a help page.
            connect(help, &QPushButton::clicked, this, &KitDialog::showHelp);
            buttons->addWidget(help);
        }
        layout->addLayout(buttons);
        connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
        // An awaited window lives on a moment after it closed.
        connect(this, &QDialog::finished, this, &PromptDialog::forget);
    }

    // Appends one row and returns its entry, which the dialog owns. Call it in the order the
    // entries are to be filled in, since the first one gets the focus.
    QLineEdit* field(const char* name, const QString& prompt, bool password)
    {
        QLineEdit* e = signon::textField(this, name, FieldWidth, password);
        form_->addRow(prompt, e);
        // The buttons come first in the Tab order; the window opens in its first entry.
        if (form_->rowCount() == 1)
            e->setFocus();
        return e;
    }

    // Covers a window destroyed without having finished, for example along with its parent. The
    // entries still exist here, as Qt deletes child widgets later, in the base destructor.
    ~PromptDialog() override { forget(); }

    // Blanks the password fields, so the typed text does not outlive the window.
    void forget()
    {
        for (QLineEdit* e : findChildren<QLineEdit*>())
            if (e->echoMode() == QLineEdit::Password)
                e->clear();
    }

    QFormLayout* form_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

} // namespace

namespace Win {

bool MySplashLogin(data::Context& ctx, QWidget* parent)
{
    data::Globals& glo = data::GLO();
    PromptDialog dlg(ctx, QStringLiteral("Win:MySplashLogin"), QStringLiteral("Log In..."), parent);
    QLineEdit* login = dlg.field("Login", QStringLiteral("Login:"), false);
    QLineEdit* password = dlg.field("Password", QStringLiteral("Password:"), true);
    // Values already in the globals are offered again; with a login present the focus moves on to
    // the password.
    login->setText(glo.Login.qstr());
    password->setText(glo.Password.qstr());
    (login->text().isEmpty() ? login : password)->setFocus();
    QObject::connect(dlg.ok_, &QPushButton::clicked, &dlg, [&] {
        // Both entries are read before accept, because accept emits finished and that blanks the
        // password. Cancel leaves the globals untouched.
        glo.Login = login->text();
        glo.Password = password->text();
        dlg.accept();
    });
    return dlg.exec() == QDialog::Accepted;
}

// The lambda keeps a reference to ctx after this function has returned, so the context must
// outlive the window.
runtime::Question MyChangeLogin(data::Context& ctx, QWidget* parent)
{
    auto* dlg = new PromptDialog(ctx, QStringLiteral("Win:MyChangeLogin"), QStringLiteral("Change User Login..."),
                                 parent, QStringLiteral("idh_winmychangelogin.htm"));
    QLineEdit* login = dlg->field("Login", QStringLiteral("User Login:"), false);
    QLineEdit* password = dlg->field("Password", QStringLiteral("Password:"), true);
    QObject::connect(dlg->ok_, &QPushButton::clicked, dlg, [&ctx, dlg, login, password] {
        // Read at the click and not when the window opens, so the handle is the current one.
        const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
        QString typed = password->text();
        // Emptied before the check, so the field is already blank while a refusal message stands
        // over it.
        password->clear();
        const bool changed = accesskit::ds_ChangeLoginEx(ctx.connection(), h, login->text(), typed);
        typed.fill(u' ');
        if (!changed) {
            // Whoever was signed on stays; the frame acts on that operator's rights.
            const accesskit::KitMessage m = accesskit::ds_KitMessage(QStringLiteral("LoginRefused"));
            signon::errorManager().show(m.text, m.caption, errors::Icon::Exclamation);
        }
        // Closes after a refusal too: the answer says that Ok was chosen, not that the operator
        // changed.
        dlg->accept();
    });
    return runtime::Question(dlg, nullptr);
}

runtime::Question MyChangePassword(data::Context& ctx, QWidget* parent)
{
    auto* dlg =
        new PromptDialog(ctx, QStringLiteral("Win:MyChangePassword"), QStringLiteral("Change Password..."), parent,
                         QStringLiteral("idh_winmychangepassword.htm"));
    QLineEdit* oldPassword = dlg->field("OldPassword", QStringLiteral("Old Password:"), true);
    QLineEdit* newPassword = dlg->field("NewPassword", QStringLiteral("New Password:"), true);
    QLineEdit* verify = dlg->field("VerifyPassword", QStringLiteral("Verify Password:"), true);
    QObject::connect(dlg->ok_, &QPushButton::clicked, dlg, [&ctx, dlg, oldPassword, newPassword, verify] {
        const accesskit::Handle h = data::GLO().AppNumBuffer.APPNUM;
        // The old password is checked before the new ones are compared, so with both wrong the
        // operator reads about the old password first.
        const accesskit::PasswordResult r = accesskit::ds_ChangePasswordEx(ctx.connection(), h, oldPassword->text(),
                                                                           newPassword->text(), verify->text());
        if (r == accesskit::PasswordResult::Done) {
            dlg->accept();
            return;
        }
        // The window stays, so the operator can correct the entries.
        const accesskit::KitMessage m = accesskit::ds_KitMessage(accesskit::messageId(r));
        signon::errorManager().show(m.text, m.caption, errors::Icon::Exclamation);
    });
    return runtime::Question(dlg, nullptr);
}

// Wraps the rights editor, a list frame, in a dialog so that it can be awaited like the prompts.
// Without an editor the answer is false at once and no window appears.
runtime::Question MySetAccess(data::Context& ctx, QWidget* parent, std::int32_t handle, const QString& key,
                              const QString& actions)
{
    lists::ListFrame* editor =
        tables::security::openRightsEditor(ctx, tables::security::programStyle(), handle, key, actions);
    if (!editor)
        return runtime::Question(false);
    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("Win:MySetAccess"));
    dlg->setWindowTitle(editor->windowTitle());
    auto* layout = new QVBoxLayout(dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the editor a child of the dialog, so both are destroyed together.
    layout->addWidget(editor);
    QObject::connect(editor, &lists::ListFrame::answered, dlg, [dlg](int response) {
        dlg->done(response == platform::RequestCompleted ? QDialog::Accepted : QDialog::Rejected);
    });
    // The dialog's close box ends the editor as its Cancel does.
    QObject::connect(dlg, &QDialog::finished, editor, [editor] {
        if (!editor->isHidden())
            editor->close();
    });
    dlg->resize(editor->size());
    return runtime::Question(dlg, nullptr);
}

} // namespace Win

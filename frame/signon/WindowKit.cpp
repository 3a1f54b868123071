/*
 * Gives the sign-on windows their common behaviour. Building a dialog puts its procedure name into
 * the error manager, applies the setup colour and connects F1; destroying it puts the former name
 * back.
 */
#include "frame/signon/WindowKit.h"

#include "data/Library.h"
#include "platform/help/Help.h"
#include "tables/security/SecurityLook.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace signon {

errors::ErrorManager& errorManager()
{
    return *data::Library::get().errors();
}

KitDialog::KitDialog(data::Context& ctx, const QString& procedure, const QString& title, QWidget* parent,
                     const QString& helpPage)
    : QDialog(parent), ctx_(ctx), procedure_(procedure), helpPage_(helpPage)
{
    // Must be read before the next line overwrites it; the destructor restores it.
    previous_ = errorManager().procedureName();
    errorManager().setProcedureName(procedure_);
    setObjectName(procedure_);
    setWindowTitle(title);
    setModal(true);
    tables::security::applyColour(*this, tables::security::readSetupLook(ctx_));
    if (!helpPage_.isEmpty())
        help::setPage(this, helpPage_);
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, &KitDialog::showHelp);
}

KitDialog::~KitDialog()
{
    // If another window has set its own name since, that name stays.
    if (errorManager().procedureName() == procedure_)
        errorManager().setProcedureName(previous_);
}

QPushButton* KitDialog::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void KitDialog::tell(const QString& text)
{
    errorManager().show(text, windowTitle(), errors::Icon::Exclamation, errors::Ok, errors::Ok);
}

QPushButton* KitDialog::addButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Otherwise Qt would let a focused button take Enter in place of the default one.
    b->setAutoDefault(false);
    return b;
}

void KitDialog::showHelp()
{
    if (helpPage_.isEmpty())
        help::showContents();
    else
        help::showTopic(helpPage_);
}

QLineEdit* textField(QWidget* parent, const char* name, int width, bool password)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(width);
    if (password) {
        e->setEchoMode(QLineEdit::Password);
        // Nothing typed here may leave the field.
        e->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // Width 12 gives 14 characters at two thirds of an M: with an M of 9 pixels, 9 * 14 * 2 / 3 =
    // 84. Widths above 30 stay enterable but no longer widen the field.
    const int chars = std::min(width, 30) + 2;
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(u'M') * chars * 2 / 3);
    return e;
}

} // namespace signon

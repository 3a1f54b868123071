/*
 * Builds the window that edits the three payment terms of the Invoice buffer. The terms are copied
 * out when it opens, edited in three rows of name and amount, and put back only when Ok finds all
 * three amounts readable. An invoice whose terms are locked gets the same window with its rows
 * disabled.
 */
#include "shared/documents/PaymentTermsWindow.h"

#include "data/Context.h"
#include "data/Globals.h"
#include "data/Library.h"
#include "shared/dialogs/SmallWindow.h"
#include "shared/documents/TermsRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace Win {

QWidget* InvoiceTerm(platform::ThreadContext& base, const platform::Parameters&)
{
    data::Context& ctx = data::dataContext(base);
    const QString money = data::GLO().CurrencyName.qstr();
    auto* w = new dialogs::SmallWindow(ctx, QStringLiteral("Win:InvoiceTerm"), QString());
    w->setWindowTitle(QStringLiteral("Select Terms for Payment..."));
    w->openFile(ctx.Access.Finance);
    w->readSetUp();

    const documents::PaymentTerms shown = documents::openingTerms(ctx.INV);
    auto* group = new QGroupBox(QStringLiteral("Enter Payment Terms"), w);
    group->setObjectName("TermsGroup");
    auto* grid = new QGridLayout(group);
    struct Row {
        QLineEdit* name;
        std::unique_ptr<dialogs::NumberEntry> amount;
    };
    // Shared because the onOk function needs the rows after this call has returned, and
    // std::function must be able to copy its captures, which the unique_ptr in Row would prevent
    // if held directly.
    auto rows = std::make_shared<std::array<Row, 3>>();
    const char* names[3] = {"TERMNAME1", "TERMNAME2", "TERMNAME3"};
    const char* amounts[3] = {"THIRTYDAYS", "SIXTYDAYS", "NINETYDAYS"};
    for (int i = 0; i < 3; ++i) {
        Row& r = (*rows)[std::size_t(i)];
        r.name = new QLineEdit(group);
        r.name->setObjectName(names[i]);
        r.name->setMaxLength(10);
        r.name->setText(shown.name[std::size_t(i)].qstr());
        auto* amount = new QLineEdit(group);
        amount->setObjectName(amounts[i]);
        amount->setAlignment(Qt::AlignRight);
        r.amount = std::make_unique<dialogs::NumberEntry>(amount, money);
        r.amount->show(shown.amount[std::size_t(i)]);
        grid->addWidget(r.name, i, 0);
        grid->addWidget(amount, i, 1);
        // Watched name first, then amount, so Enter goes across a row before moving down to the
        // next.
        w->watchEntry(r.name);
        w->watchEntry(amount);
    }
    const bool locked = documents::termsLocked(ctx.INV);
    group->setEnabled(!locked);

    auto* layout = new QVBoxLayout(w);
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(w->buttonRow(QStringLiteral("OK"), QStringLiteral("&Cancel"), false));

    // The context is held by reference and must outlive the window; the other captures are copies.
    w->onOk = [&ctx, rows, shown, locked] {
        // The terms of a paid invoice are only shown: its amounts stay as they were.
        if (locked)
            return true;
        // Edits are gathered in a copy, so a bad amount in the third row leaves the invoice
        // untouched even though the first two were read.
        documents::PaymentTerms t = shown;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const Row& r = (*rows)[i];
            const std::optional<double> v = r.amount->value();
            if (!v) {
                data::Library::get().errors()->show(r.amount->fault(), errors::caption::Whoops);
                // Focus goes to the first amount that failed, and false keeps the window open for
                // correcting it.
                r.amount->edit()->setFocus();
                return false;
            }
            t.name[i] = r.name->text();
            t.amount[i] = *v;
        }
        documents::putTerms(ctx.INV, t);
        return true;
    };
    return w;
}

} // namespace Win

/*
 * Shows a one-line prompt filled with the current picture and hands back what the user typed. OK
 * leads to accept(), which lets the dialog close only when the text begins with "@", while Cancel
 * rejects it at once. The caller reads picture() after the dialog has ended and before deleting
 * it.
 */
#include "exchange/PictureWindow.h"

#include "data/Library.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace exchange {

IMPORTEXPORT_ASKPICTURE::IMPORTEXPORT_ASKPICTURE(const QString& current, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EnterPicture"));
    setWindowTitle(QStringLiteral("Enter Picture..."));
    auto* col = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Picture:"), this));
    entry_ = new QLineEdit(current.trimmed(), this);
    entry_->setObjectName(QStringLiteral("PICTURE"));
    // Set after the text, so a current picture longer than 30 characters is cut to fit.
    entry_->setMaxLength(30);
    row->addWidget(entry_);
    col->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    col->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &IMPORTEXPORT_ASKPICTURE::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    entry_->selectAll();
    entry_->setFocus();
}

QString IMPORTEXPORT_ASKPICTURE::picture() const
{
    // Blank means not accepted, since accept() refuses a text without "@".
    return result() == QDialog::Accepted ? entry_->text().trimmed() : QString();
}

void IMPORTEXPORT_ASKPICTURE::accept()
{
    // Only the first character after trimming is tested: " @n12.2" passes, while "n12.2" or a
    // blank entry keeps the dialog open.
    if (!entry_->text().trimmed().startsWith(QLatin1Char('@'))) {
        data::Library::get().errors()->show(QStringLiteral("Pictures must begin with \"@\""),
                                            QStringLiteral("Invalid Picture!"), errors::Icon::Information);
        entry_->selectAll();
        entry_->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace exchange

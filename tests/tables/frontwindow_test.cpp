// The window the operator works in stays in front in the frame's area,
// whatever other windows are open there and whatever the windows it calls
// do as they open and close.

#include "data/Context.h"
#include "data/Globals.h"
#include "platform/runtime/Runtime.h"
#include "shared/lists/ListFrame.h"
#include "tables/invoices/InvoiceForm.h"
#include "tests/support/MdiFrame.h"
#include "tests/support/Operator.h"
#include "tests/tables/TablesProgram.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {

using testing_support::click;
using testing_support::settle;
using testing_support::type;

struct Program : testing_support::TablesProgram {
    testing_support::MdiFrame f;
    QMdiArea* area = f.area;

    Program()
    {
        runtime::Runtime::get().setHost(&f.host);
        EXPECT_TRUE(f.shown());
    }
    ~Program()
    {
        closeWindows();
        runtime::Runtime::get().setHost(nullptr);
    }

    QWidget* inFront() const
    {
        QMdiSubWindow* sub = area->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    QString front() const { return inFront() ? inFront()->objectName() : QStringLiteral("<none>"); }
    // The windows from the bottom of the area's pile to its top.
    std::string pile() const
    {
        QStringList out;
        for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
            if (sub->widget() && sub->isVisible())
                out << sub->widget()->objectName();
        return out.join(" < ").toStdString();
    }
    QWidget* shown(const char* procedure) const
    {
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == QLatin1String(procedure) && sub->isVisible())
                return sub->widget();
        return nullptr;
    }

    void serialisedItem(const char* no, std::initializer_list<const char*> serials)
    {
        data::Context c(tw.world());
        ASSERT_EQ(c.Access.Stock.open(), files::Level::Benign);
        c.STO.StockNo = no;
        c.STO.Description = std::string("Item ") + no;
        c.STO.AmountInStock = double(serials.size());
        c.STO.Retail = 25;
        c.STO.SerialNoHistory = 1;
        ASSERT_EQ(c.Access.Stock.insert(), files::Level::Benign);
        ASSERT_EQ(c.Access.SerialNo.open(), files::Level::Benign);
        for (const char* s : serials) {
            c.Access.SerialNo.table().clear(c.SEN);
            c.SEN.STOCKNO = no;
            c.SEN.SERIALNO = s;
            c.SEN.Counter = 1;
            ASSERT_EQ(c.Access.SerialNo.insert(), files::Level::Benign);
        }
    }
};

} // namespace

// A serialised item typed on an invoice line and left, or chosen from the
// item lookup, opens the serial chooser; as it closes, the line form is in
// front again and the pile under it as it was: neither the invoice list it
// was reached from nor the inventory list open beside it comes up.
TEST(FrontWindow, theLineFormAndThePileUnderItStayAfterTheSerialChooser)
{
    for (const bool fromLookup : {false, true}) {
        SCOPED_TRACE(fromLookup ? "chosen from the lookup" : "typed");
        Program p;
        p.customer([](data::Customer& c) {
            c.CustomerNo = "C1";
            c.Customer_ = "Alice";
        });
        ASSERT_NO_FATAL_FAILURE(p.serialisedItem("CAM", {"S-1", "S-2"}));
        ASSERT_TRUE(p.open("Brw:Inventory"));
        lists::ListFrame* invoices = p.open("Brw:Invoice");
        ASSERT_TRUE(invoices);
        settle();
        click(invoices->button("Insert"));
        auto* form = qobject_cast<tables::InvoiceForm*>(p.shown("Upd:Invoice"));
        ASSERT_TRUE(form);
        type(form, "CUSTOMERNO", "C1");
        click(form->lines()->button("INSERT"));
        QWidget* line = p.shown("Upd:InvoiceDescription");
        ASSERT_TRUE(line);
        const std::string pile = p.pile();
        ASSERT_EQ(pile, "Brw:Inventory < Brw:Invoice < Upd:Invoice < Upd:InvoiceDescription");

        if (fromLookup) {
            click(line, "ITEMBUTTON");
            auto* lookup = qobject_cast<lists::ListFrame*>(p.shown("Brw:GetInventory"));
            ASSERT_TRUE(lookup);
            type(lookup, "Locator", QStringLiteral("CAM"));
            click(lookup->button("Select"));
        } else {
            type(line, "STOCKNO", "CAM");
        }
        auto* chooser = qobject_cast<lists::ListFrame*>(p.shown("Brw:GetInventorySerialNo"));
        ASSERT_TRUE(chooser) << "the stock number goes on to the chooser";
        EXPECT_EQ(p.front(), "Brw:GetInventorySerialNo");
        click(chooser->button("Tag"));
        click(chooser->button("Close"));
        ASSERT_FALSE(p.shown("Brw:GetInventorySerialNo"));
        EXPECT_EQ(p.front(), "Upd:InvoiceDescription");
        EXPECT_EQ(p.pile(), pile);
        EXPECT_TRUE(line->isAncestorOf(QApplication::focusWidget())) << "the operator types on in the line form";
    }
}

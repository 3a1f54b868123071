/*
 * Checks that one registration call makes the library's windows known to the runtime under the
 * names they are started by.
 */
#include "platform/runtime/Runtime.h"
#include "shared/Procedures.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

// The program registers the library once; every window another library starts by name must be there.
TEST(RoutinesLibrary, registersEveryWindowItOffers)
{
    testing_support::TestWorld tw;
    runtime::Runtime& rt = runtime::Runtime::get();
    routines::registerProcedures(rt);
    // Windows are looked up by text, so a renamed or dropped registration fails here, with the
    // missing name in the message.
    for (const char* name : {"Upd:ShippingMethod", "Win:AskforDay", "Win:AskforColumnRow", "ST:SELECTTAGSET",
                             "Win:ChangeShippingAddressInvoice", "Win:ChangeShippingAddressCreditMemo",
                             "Win:ChangeShippingAddressPurchaseOrder", "Win:InvoiceTerm", "Win:ShippingMethodInvoice",
                             "Win:ShippingMethodPurchaseOrder", "Win:ViewLargerImage", "Win:EofYInvoiceNewNo"})
        EXPECT_TRUE(rt.hasProcedure(QString::fromLatin1(name))) << name;
}

/*
 * Reads the windows' background colour from the setup record, 0 when the read fails, and paints it
 * on a window.
 */
#include "tables/security/SecurityLook.h"

#include "data/SettingsRecord.h"
#include "platform/window/Form.h"

namespace tables::security {

SetupLook readSetupLook(data::Context& ctx)
{
    SetupLook look;
    if (data::readSetUp(ctx))
        look.colour = ctx.SET.COLOR;
    return look;
}

void applyColour(QWidget& w, const SetupLook& look)
{
    window::setBackground(w, look.colour);
}

} // namespace tables::security

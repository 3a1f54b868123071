#pragma once

#include <QString>

namespace runtime {
class Runtime;
}

namespace tables {

// Sends a cash drawer's control text to a port, a device or a file and says
// how it went: 0 written, 1 not opened, 2 written short, 3 not closed, 4 the
// file's end not reached. Port names: "COMn" and "LPTn" are /dev/ttyS(n-1)
// and /dev/lp(n-1); a name under /dev/ is a device (never created, never
// positioned); anything else is a file in the working folder, appended to.
int writeControlText(const QString& text, const QString& port, bool addLineEnd = true);

// The device or file a port name writes to; empty when the name is blank or
// would write outside the working folder.
QString portPath(const QString& port);

// Registers "WriteToPort": parameters "control" and "port", the result in
// GlobalResponse.
void registerDrawerRoutine(runtime::Runtime& rt);

} // namespace tables

// Planted: the platform core, which the stand-alone programs link, reaching its window half.
#include "platform/files/Table.h"
#include "platform/window/Form.h"

// Tests are no layer: they may include anything.
#include "frame/MainFrame.h"

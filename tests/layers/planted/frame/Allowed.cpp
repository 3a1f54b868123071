// Allowed: the frame may include every layer below it, and rules sit with data.
#include "tables/Procedures.h"
#include "data/rules/StockTools.h"
#include <QWidget>

// Planted: the data layer reaching up into the windows of tables.
#include "data/Context.h"
#include "tables/stock/InventoryForm.h"

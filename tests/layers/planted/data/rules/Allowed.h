// Allowed: rules are the data layer.
#include "data/Context.h"
#include "platform/files/Posting.h"

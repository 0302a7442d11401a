#include "common/crash_handler.h"
#include "remotegate/records.h"
#include "recorder/core.h"
#include <remotegate/angled.h>

#include "recorder/core.h"
#include "bench/y/other.h"

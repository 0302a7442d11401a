#include "remotegate/records.h"

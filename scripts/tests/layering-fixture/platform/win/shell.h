#pragma once
#include "common/crash_handler.h"
#include "platform/win/profile.h"

#pragma once
#include "platform/win/profile.h"
#include "recorder/core.h"

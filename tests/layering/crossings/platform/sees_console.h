#pragma once
#include <string>

#include "console/console.h"
#include "platform/ports.h"

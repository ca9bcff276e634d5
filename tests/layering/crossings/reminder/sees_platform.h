#pragma once
#include "console/console.h"
#  include  "platform/system/drive.h"
#include "reminder/field_parser.h"

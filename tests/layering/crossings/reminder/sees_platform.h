#pragma once
#include "console/console.h"
#  include  "platform/drive.h"
#include "reminder/field_parser.h"

// The graphics engine's printer-driver interface and the spooler calls the
// renderer makes.
#pragma once

#include "platform/gdi/engine/winddi.h"
#include "platform/spooler/winspool.h"

// The broadcast that tells the machine's programs their devices changed.
#pragma once

#include "platform/kernel/types.h"

// wParam of WM_DEVICECHANGE when a device was added to or removed from the tree.
#define DBT_DEVNODES_CHANGED 0x0007

// The Windows interfaces of the platform layer, one header for the deliverables.
#pragma once

#include "platform/kernel/types.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"
#include "platform/gdi/gdi.h"

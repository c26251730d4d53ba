// The Windows interfaces of the platform layer, one header for the deliverables.
#pragma once

#include "platform/kernel/types.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/strings.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/profile.h"
#include "platform/registry/registry.h"
#include "platform/resources/resources.h"
#include "platform/kernel/files.h"

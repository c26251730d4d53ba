// The class library the programs are written against, one header.
#pragma once

#include "platform/win32.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/gdi_objects.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/list.h"
#include "platform/mfc/module_state.h"
#include "platform/mfc/object.h"
#include "platform/mfc/string_map.h"
#include "platform/mfc/win_app.h"
#include "platform/mfc/wide_string.h"

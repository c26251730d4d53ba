// The spooler's DEVMODE conversions that need no printer: into the caller's
// own layout and into the old 3.51 layout.
#pragma once

#include "ui/devmode/driver_devmode.h"

// The old layout: 192 public bytes and 112 private ones.
inline constexpr LONG kOldLayoutSize = 304;

// CDM_CONVERT converts into the output's layout, CDM_CONVERT351 into the old
// layout; *count is the output's size in bytes and gets the bytes written
// (or, for the old layout, needed). FALSE with the last error set on failure;
// FALSE without touching the last error for any other mode.
BOOL ConvertCallerDevmode(const DEVMODEW* input, DEVMODEW* output, LONG* count, DWORD mode);

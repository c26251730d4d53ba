// Taking settings over from DEVMODEs of every origin (this driver's, older
// layouts, other drivers') into the driver's record, and copying a record
// out into a caller's layout.
#pragma once

#include <cstddef>

#include "ui/devmode/driver_devmode.h"

// A DEVMODE must at least reach past its four version words.
inline constexpr std::size_t kMinDevmodeSize = offsetof(DEVMODEW, dmFields);

// The spec version a DEVMODE's size stands for; the record's own word for
// other sizes; 0 without a DEVMODE.
WORD GetDevmodeSpecVersion(const DEVMODEW* devmode);

// Takes the public settings this driver supports over from `source`; 0 when
// the source names no device.
INT MergePublicDevmode(DriverDevmode* target, const DEVMODEW* source);

// Merges a 220-byte DEVMODE, with its private block when it is this
// driver's, into the record. 1 without a source; 0, with the record
// untouched, for a source that cannot be merged.
INT ValidateAndMergeDevmode(DriverDevmode* target, const DEVMODEW* source);

// Copies `source` into `target` in the target's layout (its own version
// words, or the source's when the target has no driver version). Answers
// the bytes taken over, 0 on failure.
DWORD ConvertDevmode(DEVMODEW* target, const DEVMODEW* source);

// The bytes ConvertDevmode writes into `target`: its layout's dmSize plus
// dmDriverExtra.
DWORD ConvertedDevmodeSize(const DEVMODEW* target, const DEVMODEW* source);

// Writes the record into the caller's output DEVMODE, in the smaller of the
// caller's and the driver's layouts. 1 or 0.
INT WriteOutputDevmode(const DriverDevmode* source, const DEVMODEW* input, DEVMODEW* output);

// The machine's clock. Every wait, sleep and time-out of the layer goes
// through it, so that a machine whose time scale is 0.01 runs a 9-second
// delay in 90 ms. Nothing in the layer sleeps on the host clock directly.
#pragma once

#include <chrono>

#include "platform/kernel/types.h"

namespace korla::clock {

// Host time that a span of machine milliseconds takes.
KORLA_EXPORT std::chrono::nanoseconds ToHost(std::uint64_t machineMs);
// Machine milliseconds since an arbitrary start shared by all processes.
KORLA_EXPORT std::uint64_t NowMs();
// Sleeps a span of machine time.
KORLA_EXPORT void SleepMs(std::uint64_t machineMs);
// The pause between two looks of an observer: a span of machine time, but no
// more than the same span of host time, so that an observer keeps looking on a
// machine whose clock runs slow.
KORLA_EXPORT void PollPauseMs(std::uint64_t machineMs);
// The host deadline of a machine time-out, or time_point::max() for INFINITE.
KORLA_EXPORT std::chrono::steady_clock::time_point Deadline(DWORD machineMs);
// A bound against a peer that stopped answering: `machineMs` of machine time,
// but never fewer host milliseconds, so a machine whose clock runs fast does
// not give a busy host a fraction of the time. INFINITE stays INFINITE.
KORLA_EXPORT DWORD AtLeastHostMs(DWORD machineMs);

}  // namespace korla::clock

WINAPI_EXPORT void WINAPI Sleep(DWORD milliseconds);
WINAPI_EXPORT DWORD WINAPI GetTickCount();
WINAPI_EXPORT ULONGLONG WINAPI GetTickCount64();

#include "platform/kernel/clock.h"

#include <algorithm>
#include <thread>

#include "platform/kernel/machine.h"

namespace korla::clock {
namespace {
double Scale() { return machine::GetFacts().timeScale; }
}  // namespace

std::chrono::nanoseconds ToHost(std::uint64_t machineMs) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(machineMs) * 1e6 * Scale()));
}

std::uint64_t NowMs() {
  const auto host = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration<double, std::milli>(host).count() / Scale());
}

void SleepMs(std::uint64_t machineMs) {
  if (machineMs == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(ToHost(machineMs));
}

void PollPauseMs(std::uint64_t machineMs) {
  std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(ToHost(machineMs), std::chrono::milliseconds(machineMs)));
}

std::chrono::steady_clock::time_point Deadline(DWORD machineMs) {
  if (machineMs == INFINITE) return std::chrono::steady_clock::time_point::max();
  return std::chrono::steady_clock::now() + ToHost(machineMs);
}

DWORD AtLeastHostMs(DWORD machineMs) {
  const double scale = Scale();
  if (machineMs == INFINITE || scale >= 1) return machineMs;
  return static_cast<DWORD>(std::min(static_cast<double>(INFINITE - 1), machineMs / scale));
}

}  // namespace korla::clock

WINAPI_EXPORT void WINAPI Sleep(DWORD milliseconds) {
  if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  korla::clock::SleepMs(milliseconds);
}

WINAPI_EXPORT DWORD WINAPI GetTickCount() { return static_cast<DWORD>(korla::clock::NowMs()); }
WINAPI_EXPORT ULONGLONG WINAPI GetTickCount64() { return korla::clock::NowMs(); }

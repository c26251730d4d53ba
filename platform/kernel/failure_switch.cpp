#include "platform/kernel/failure_switch.h"

#include <cstdlib>

namespace korla::kernel {

FailureSwitch::FailureSwitch(const char* environmentVariable) {
  if (const char* env = std::getenv(environmentVariable); env && *env) {
    char* end = nullptr;
    const long succeeding = std::strtol(env, &end, 10);
    const long failing = *end == ',' ? std::strtol(end + 1, nullptr, 10) : kFailForever;
    Set(succeeding, failing);
  }
}

void FailureSwitch::Set(long succeeding, long failing) {
  std::lock_guard lock(mutex_);
  active_ = succeeding >= 0;
  succeeding_ = succeeding;
  failing_ = failing;
}

bool FailureSwitch::Allow() {
  std::lock_guard lock(mutex_);
  if (!active_) return true;
  if (succeeding_ > 0) {
    --succeeding_;
    return true;
  }
  if (failing_ != kFailForever && --failing_ <= 0) active_ = false;
  return false;
}

}  // namespace korla::kernel

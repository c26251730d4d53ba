// A test switch that makes a kind of resource request fail: after
// `succeeding` more requests succeed, the next `failing` ones (kFailForever:
// all) fail; Set(-1) turns it off. A process reads the first setting from an
// environment variable "succeeding[,failing]", so a test can make its child
// processes fail too.
#pragma once

#include <mutex>

#include "platform/kernel/types.h"

namespace korla::kernel {

inline constexpr long kFailForever = -1;

class KORLA_EXPORT FailureSwitch {
 public:
  explicit FailureSwitch(const char* environmentVariable);
  void Set(long succeeding, long failing);
  // Counts one request; false when it is to fail.
  bool Allow();

 private:
  std::mutex mutex_;
  bool active_ = false;
  long succeeding_ = 0;
  long failing_ = kFailForever;
};

}  // namespace korla::kernel

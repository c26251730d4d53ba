// Serialises the read-change-write of the settings file across processes,
// so that two processes saving at once do not lose each other's changes.
#pragma once

#include "platform/kernel/types.h"

namespace korla::ui {

class SettingsFileLock {
 public:
  SettingsFileLock();
  ~SettingsFileLock();
  SettingsFileLock(const SettingsFileLock&) = delete;
  SettingsFileLock& operator=(const SettingsFileLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

}  // namespace korla::ui

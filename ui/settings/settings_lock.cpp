#include "ui/settings/settings_lock.h"

#include "platform/win32.h"

namespace korla::ui {

SettingsFileLock::SettingsFileLock() {
  mutex_ = CreateMutexW(nullptr, FALSE, u"Local\\KORLA_KVT30_settings");
  if (!mutex_) return;
  // An abandoned mutex is owned all the same; the file holds the last complete write.
  DWORD result = WaitForSingleObject(mutex_, INFINITE);
  owned_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

SettingsFileLock::~SettingsFileLock() {
  if (owned_) ReleaseMutex(mutex_);
  if (mutex_) CloseHandle(mutex_);
}

}  // namespace korla::ui

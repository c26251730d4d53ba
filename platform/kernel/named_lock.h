// The part of a named mutex that other processes of the machine see: lock
// files in the machine's runtime folder. Every process holding the name keeps
// a shared lock on its ".ref" file (so the name exists while any process holds
// it); the owner keeps an exclusive lock on its ".own" file, which also holds
// the owner's process id until the owner releases it. The kernel drops both
// locks when a process dies.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace korla::kernel {

class NamedLock {
 public:
  // Joins the name; *existed tells whether another process held it. With
  // mustExist, fails (nullopt) when nobody held it.
  static std::optional<NamedLock> Join(std::u16string_view name, bool mustExist, bool* existed);
  NamedLock(NamedLock&& other) noexcept;
  NamedLock& operator=(NamedLock&&) = delete;
  ~NamedLock();

  // Takes ownership without waiting; *abandoned when the last owner died owning it.
  bool TryOwn(bool* abandoned);
  void Disown();

 private:
  NamedLock(int ref, int own) : ref_(ref), own_(own) {}
  int ref_;
  int own_;
};

// Checks a kernel object name: "Global\" and "Local\" prefixes are dropped, a
// further backslash fails with ERROR_PATH_NOT_FOUND.
std::optional<std::u16string> ObjectName(std::u16string_view name, DWORD* error);

}  // namespace korla::kernel

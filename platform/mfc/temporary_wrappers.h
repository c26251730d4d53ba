// Temporary wrappers for handles the caller does not own: one per handle and
// class, kept for the life of the thread, detached before they are freed so
// that the handle itself is never deleted.
#pragma once

#include <map>
#include <memory>

namespace korla::mfc {

template <class Wrapper, class Handle>
Wrapper* TemporaryWrapper(Handle handle) {
  if (!handle) return nullptr;
  struct Detaching {
    void operator()(Wrapper* w) const {
      w->Detach();
      delete w;
    }
  };
  thread_local std::map<const void*, std::unique_ptr<Wrapper, Detaching>> wrappers;
  auto& slot = wrappers[handle];
  if (!slot) {
    slot.reset(new Wrapper);
    slot->Attach(handle);
  }
  return slot.get();
}

}  // namespace korla::mfc

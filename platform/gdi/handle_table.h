// A process-wide table of the objects behind handles, safe across threads.
// Handles count up by four from `first`, so tables that start at different
// remainders never give the same value.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/kernel/types.h"

namespace korla::gdi {

template <typename Object>
class HandleTable {
 public:
  explicit HandleTable(UINT_PTR first) : next_(first) {}

  UINT_PTR Insert(std::shared_ptr<Object> object) {
    std::lock_guard lock(mutex_);
    UINT_PTR value = next_;
    next_ += 4;
    objects_[value] = std::move(object);
    return value;
  }
  std::shared_ptr<Object> Lookup(UINT_PTR value) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(value);
    return it == objects_.end() ? nullptr : it->second;
  }
  bool Remove(UINT_PTR value) {
    std::lock_guard lock(mutex_);
    return objects_.erase(value) > 0;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<UINT_PTR, std::shared_ptr<Object>> objects_;
  UINT_PTR next_;
};

}  // namespace korla::gdi

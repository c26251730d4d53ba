// Blocks that travel in a posted message's wParam and that the receiver
// frees: the receiver takes only blocks this process issued for that
// message, so a pointer forged by another process (or posted twice) is
// ignored instead of freed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32.h"

namespace korla::wardlet {

template <typename T>
class IssuedBlocks {
 public:
  // A zeroed block of `count` elements, known until taken.
  T* Issue(std::size_t count) {
    auto block = std::make_unique<T[]>(count);
    T* pointer = block.get();
    std::lock_guard lock(lock_);
    blocks_.emplace(pointer, Issued{std::move(block), count});
    return pointer;
  }
  // The block wParam names, when this process issued it with `count`
  // elements; nullptr otherwise. The caller owns it from here on.
  std::unique_ptr<T[]> Take(WPARAM wParam, std::size_t count) {
    std::lock_guard lock(lock_);
    const auto found = blocks_.find(reinterpret_cast<T*>(wParam));
    if (found == blocks_.end() || found->second.count != count) return nullptr;
    auto block = std::move(found->second.block);
    blocks_.erase(found);
    return block;
  }
  // Posts a copy of `count` elements of `data` in wParam; the copy is freed
  // again when the post fails.
  bool Post(HWND window, UINT message, const T* data, std::size_t count, LPARAM lParam) {
    T* copy = Issue(count);
    std::copy_n(data, count, copy);
    if (PostMessageW(window, message, reinterpret_cast<WPARAM>(copy), lParam)) return true;
    Take(reinterpret_cast<WPARAM>(copy), count);
    return false;
  }

 private:
  struct Issued {
    std::unique_ptr<T[]> block;
    std::size_t count;
  };
  std::mutex lock_;
  std::unordered_map<const T*, Issued> blocks_;
};

}  // namespace korla::wardlet

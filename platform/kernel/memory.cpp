/*
 * Provides the Win32 heap, global/local and COM task-memory calls on top of the C allocator. Every
 * allocation and resize first asks a failure switch, which FailAllocationsAfter configures. Each
 * heap maps its live blocks to their requested sizes, and a set of live heaps checks every heap
 * handle before the heap is used. Global and local blocks share one table keyed by handle: a fixed
 * block's key is its own address, while a moveable block's key is a separately allocated byte.
 */
#include "platform/kernel/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/kernel/errors.h"
#include "platform/kernel/failure_switch.h"

namespace korla::kernel {
namespace {

// --- the failure switch ---

FailureSwitch& Switch() {
  // never destroyed: allocations may outlive static destructors
  static auto* s = new FailureSwitch("KORLA_FAIL_ALLOCATIONS");
  return *s;
}

// Asked before the C allocator is called, so a refused request never reaches malloc or realloc.
bool AllocationAllowed() { return Switch().Allow(); }

// --- heaps ---

struct Heap {
  std::mutex mutex;
  // Maps each block's address to the byte count the caller asked for, which is 0 for a zero-byte
  // request even though one byte was allocated.
  std::unordered_map<void*, SIZE_T> blocks;
};

struct Heaps {
  std::mutex mutex;
  // Membership here is the only check that a HANDLE really is a heap; unknown or destroyed handles
  // are not found.
  std::set<Heap*> live;
  Heap* process = nullptr;
};

Heaps& AllHeaps() {
  // A static initialised by a lambda is built once, even with concurrent first calls. The process
  // heap is registered in live so that FindHeap accepts it.
  static Heaps* h = [] {
    auto* heaps = new Heaps;
    heaps->process = new Heap;
    heaps->live.insert(heaps->process);
    return heaps;
  }();
  return *h;
}

Heap* FindHeap(HANDLE handle) {
  auto& heaps = AllHeaps();
  std::lock_guard lock(heaps.mutex);
  auto* heap = static_cast<Heap*>(handle);
  // The cast pointer serves only as a set key and is returned only when the set holds it.
  return heaps.live.count(heap) ? heap : nullptr;
}

void* Allocate(SIZE_T bytes, bool zero) {
  if (!AllocationAllowed()) return nullptr;
  // A zero-byte request gets one byte, so the caller receives a non-null pointer.
  const SIZE_T n = bytes ? bytes : 1;
  return zero ? std::calloc(1, n) : std::malloc(n);
}

// Grows or shrinks a block; the new tail is zeroed when asked.
void* Resize(void* memory, SIZE_T oldSize, SIZE_T bytes, bool zero) {
  if (!AllocationAllowed()) return nullptr;
  // If realloc fails, the original block stays allocated, so callers keep their old entry
  // unchanged.
  void* moved = std::realloc(memory, bytes ? bytes : 1);
  // Only the grown tail is zeroed: growing from 16 to 40 bytes clears bytes 16 to 39.
  if (moved && zero && bytes > oldSize) std::memset(static_cast<char*>(moved) + oldSize, 0, bytes - oldSize);
  return moved;
}

// --- global and local memory ---

// A GMEM_FIXED block's handle is its address; a moveable block has a handle
// of its own and gives its address through GlobalLock.
struct GlobalBlock {
  void* data;
  SIZE_T size;
  bool moveable;
  // Counted only for moveable blocks; GlobalLock leaves it at 0 for fixed ones.
  int locks;
};

struct GlobalTable {
  std::mutex mutex;
  std::unordered_map<HGLOBAL, GlobalBlock> blocks;
};

GlobalTable& Globals() {
  static auto* t = new GlobalTable;
  return *t;
}

// Runs f(table, entry) on the block of a handle under the table's lock, or
// returns `failed` with ERROR_INVALID_HANDLE when the handle has none.
template <class R, class F>
R WithBlock(HGLOBAL handle, R failed, F f) {
  auto& t = Globals();
  std::lock_guard lock(t.mutex);
  auto it = t.blocks.find(handle);
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failed;
  }
  return f(t, it);
}

}  // namespace

void FailAllocationsAfter(long succeeding, long failing) { Switch().Set(succeeding, failing); }

}  // namespace korla::kernel

using namespace korla::kernel;

WINAPI_EXPORT HANDLE WINAPI GetProcessHeap() { return AllHeaps().process; }

WINAPI_EXPORT HANDLE WINAPI HeapCreate(DWORD, SIZE_T, SIZE_T) {
  auto& heaps = AllHeaps();
  auto* heap = new Heap;
  std::lock_guard lock(heaps.mutex);
  heaps.live.insert(heap);
  return heap;
}

WINAPI_EXPORT BOOL WINAPI HeapDestroy(HANDLE handle) {
  auto& heaps = AllHeaps();
  auto* heap = static_cast<Heap*>(handle);
  {
    std::lock_guard lock(heaps.mutex);
    // The process heap cannot be destroyed. erase returns 0 for an unknown or already destroyed
    // heap, so a second destroy is refused.
    if (heap == heaps.process || !heaps.live.erase(heap)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Destroying a heap frees every block still recorded in it.
  for (auto& [block, size] : heap->blocks) std::free(block);
  delete heap;
  return TRUE;
}

WINAPI_EXPORT LPVOID WINAPI HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  Heap* heap = FindHeap(handle);
  if (!heap) return nullptr;
  void* block = Allocate(bytes, flags & HEAP_ZERO_MEMORY);
  if (!block) return nullptr;
  std::lock_guard lock(heap->mutex);
  // The requested size is recorded, not the one-byte floor, so HeapSize reports 0 for a zero-byte
  // block.
  heap->blocks[block] = bytes;
  return block;
}

WINAPI_EXPORT LPVOID WINAPI HeapReAlloc(HANDLE handle, DWORD flags, LPVOID memory, SIZE_T bytes) {
  Heap* heap = FindHeap(handle);
  if (!heap) return nullptr;
  std::lock_guard lock(heap->mutex);
  auto it = heap->blocks.find(memory);
  if (it == heap->blocks.end()) return nullptr;
  // A shrink always succeeds in place. Growth is refused when HEAP_REALLOC_IN_PLACE_ONLY is set.
  // Example: on a 100-byte block, 60 returns the same pointer with size 60, while 200 without the
  // flag reallocates and re-keys the entry.
  if (bytes <= it->second || !(flags & HEAP_REALLOC_IN_PLACE_ONLY)) {
    if (bytes <= it->second) {  // shrinking keeps the block where it is
      it->second = bytes;
      return memory;
    }
    void* moved = Resize(memory, it->second, bytes, flags & HEAP_ZERO_MEMORY);
    if (!moved) return nullptr;
    // The entry is replaced only after Resize succeeds, so on failure the old block stays recorded
    // and usable.
    heap->blocks.erase(it);
    heap->blocks[moved] = bytes;
    return moved;
  }
  return nullptr;
}

WINAPI_EXPORT BOOL WINAPI HeapFree(HANDLE handle, DWORD, LPVOID memory) {
  // Freeing null succeeds without looking up the heap.
  if (!memory) return TRUE;
  Heap* heap = FindHeap(handle);
  if (heap) {
    std::lock_guard lock(heap->mutex);
    if (heap->blocks.erase(memory)) {
      std::free(memory);
      return TRUE;
    }
  }
  // An unknown heap, or a block that is not in this heap, leaves the memory untouched.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

WINAPI_EXPORT SIZE_T WINAPI HeapSize(HANDLE handle, DWORD, LPCVOID memory) {
  Heap* heap = FindHeap(handle);
  if (heap) {
    std::lock_guard lock(heap->mutex);
    auto it = heap->blocks.find(const_cast<void*>(memory));
    if (it != heap->blocks.end()) return it->second;
  }
  // Failure is signalled by all bits set, with no last error set.
  return static_cast<SIZE_T>(-1);
}

WINAPI_EXPORT HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  void* data = Allocate(bytes, flags & GMEM_ZEROINIT);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool moveable = flags & GMEM_MOVEABLE;
  // A moveable handle is a fresh one-byte allocation; while both are live, its address cannot
  // equal any data block's key.
  HGLOBAL handle = moveable ? static_cast<HGLOBAL>(new char) : data;
  auto& t = Globals();
  std::lock_guard lock(t.mutex);
  t.blocks[handle] = GlobalBlock{data, bytes, moveable, 0};
  return handle;
}

WINAPI_EXPORT HGLOBAL WINAPI GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  return WithBlock<HGLOBAL>(handle, nullptr, [&](GlobalTable& t, auto it) -> HGLOBAL {
    GlobalBlock& block = it->second;
    // Shrinking keeps both the data and the handle; only the recorded size changes.
    if (bytes <= block.size) {
      block.size = bytes;
      return handle;
    }
    // A fixed or locked block moves only when the caller allows it.
    const bool mayMove = (block.moveable && block.locks == 0) || (flags & GMEM_MOVEABLE);
    void* moved = mayMove ? Resize(block.data, block.size, bytes, flags & GMEM_ZEROINIT) : nullptr;
    if (!moved) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    block.data = moved;
    block.size = bytes;
    // A fixed block's handle is its address, so its entry is re-keyed to the new address. The
    // entry is copied first because erase invalidates the reference to it.
    if (block.moveable) return handle;
    GlobalBlock copy = block;
    t.blocks.erase(it);
    t.blocks[moved] = copy;
    return moved;
  });
}

WINAPI_EXPORT LPVOID WINAPI GlobalLock(HGLOBAL handle) {
  return WithBlock<LPVOID>(handle, nullptr, [&](GlobalTable&, auto it) -> LPVOID {
    if (it->second.moveable) ++it->second.locks;
    return it->second.data;
  });
}

WINAPI_EXPORT BOOL WINAPI GlobalUnlock(HGLOBAL handle) {
  return WithBlock<BOOL>(handle, FALSE, [&](GlobalTable&, auto it) -> BOOL {
    // Returns TRUE while locks remain. Example: with two locks, the first unlock returns TRUE and
    // the second returns FALSE with NO_ERROR, as does unlocking a fixed block.
    if (it->second.moveable && it->second.locks > 0 && --it->second.locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
  });
}

WINAPI_EXPORT SIZE_T WINAPI GlobalSize(HGLOBAL handle) {
  return WithBlock<SIZE_T>(handle, 0, [&](GlobalTable&, auto it) -> SIZE_T { return it->second.size; });
}

WINAPI_EXPORT HGLOBAL WINAPI GlobalFree(HGLOBAL handle) {
  if (!handle) return nullptr;
  // Returns null on success and the handle itself on failure.
  return WithBlock<HGLOBAL>(handle, handle, [&](GlobalTable& t, auto it) -> HGLOBAL {
    std::free(it->second.data);
    if (it->second.moveable) delete static_cast<char*>(handle);
    t.blocks.erase(it);
    return nullptr;
  });
}

// Local calls share the global table, so a handle from either family is accepted by the other.
WINAPI_EXPORT HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
WINAPI_EXPORT HLOCAL WINAPI LocalFree(HLOCAL handle) { return GlobalFree(handle); }

WINAPI_EXPORT LPVOID WINAPI CoTaskMemAlloc(SIZE_T bytes) {
  // These blocks are not recorded anywhere; they take the same one-byte floor and the same failure
  // switch as heap blocks.
  return AllocationAllowed() ? std::malloc(bytes ? bytes : 1) : nullptr;
}

WINAPI_EXPORT void WINAPI CoTaskMemFree(LPVOID memory) { std::free(memory); }

/*
 * Keeps the process's windows in one table keyed by handle, beside a list of top-level windows
 * that runs topmost first. All of it is guarded by TableLock(), and each function named Locked
 * expects that lock to be held already. Window handles come from a counter file shared by every
 * process on the machine, in blocks of 256. An owner file records each block's process id, so
 * ProcessOfHandle can map a handle back to the process that made it. The geometry helpers turn
 * styles into frame and client insets and clamp positions. They then convert rectangles to the
 * screen through the parent chain, including right-to-left parents.
 */
#include "platform/user/window_table.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "platform/kernel/machine.h"
#include "platform/user/channel.h"

namespace korla::user {
namespace {

// windows holds the only table references to each Window; topLevel holds the z-order of windows
// that have no parent.
struct Table {
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevel;
};

Table& TheTable() {
  // Never deleted, so no destructor runs at exit and the table stays usable during static
  // destruction.
  static auto* table = new Table;
  return *table;
}

constexpr std::uint64_t kHandleBlock = 256;

// Takes the next block of handle numbers from the machine-wide counter file.
std::uint64_t TakeHandleBlock() {
  auto dir = machine::RuntimeDir() / "user";
  std::filesystem::create_directories(dir);
  // Every process opens the same file. The exclusive flock makes each read-then-write of the
  // counter whole, so no two processes get the same block.
  int fd = ::open((dir / "handle-counter").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  ::flock(fd, LOCK_EX);
  std::uint64_t next = 0;
  // A new, empty file gives a short read, and its counter starts at 0.
  if (::pread(fd, &next, sizeof next, 0) != sizeof next) next = 0;
  // If the counter reads 512, this process takes 512 to 767 and stores 768 for the next taker.
  std::uint64_t after = next + kHandleBlock;
  bool written = ::pwrite(fd, &after, sizeof after, 0) == sizeof after;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  if (!written) return 0;
  // Which process a handle belongs to: one process id per block.
  int owners = ::open((dir / "handle-owners").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (owners >= 0) {
    auto pid = static_cast<std::uint32_t>(::getpid());
    // One 4-byte process id per block: the block starting at 512 is block 2, so its id goes at
    // byte offset 8.
    [[maybe_unused]] auto ignored = ::pwrite(owners, &pid, sizeof pid, static_cast<off_t>(next / kHandleBlock * sizeof pid));
    ::close(owners);
  }
  return next;
}

}  // namespace

// Leaked on purpose for the same reason as the table: it stays valid for calls made during exit.
std::mutex& TableLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::shared_ptr<Window> FindWindowLocked(HWND handle) {
  auto& windows = TheTable().windows;
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : it->second;
}

std::vector<HWND>& TopLevelWindowsLocked() { return TheTable().topLevel; }

// A window whose parent is no longer in the table falls back to the top-level list.
std::vector<HWND>& SiblingsLocked(const Window& window) {
  if (window.parent) {
    if (auto parent = FindWindowLocked(window.parent)) return parent->children;
  }
  return TheTable().topLevel;
}

void AddWindowLocked(std::shared_ptr<Window> window) {
  auto& siblings = SiblingsLocked(*window);
  // A new top-level window goes in front, on top of the z-order. A new child is appended, which
  // puts it at the bottom of its topmost-first siblings.
  siblings.insert(window->parent ? siblings.end() : siblings.begin(), window->handle);
  TheTable().windows[window->handle] = std::move(window);
}

void RemoveWindowLocked(HWND handle) {
  auto window = FindWindowLocked(handle);
  if (!window) return;
  auto& siblings = SiblingsLocked(*window);
  // Removes only this window's entry; the handles in its own children list stay as they are.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  TheTable().windows.erase(handle);
}

// Scans the whole map, so the result is in no particular order.
std::vector<std::shared_ptr<Window>> WindowsOfThreadLocked(DWORD threadId) {
  std::vector<std::shared_ptr<Window>> result;
  for (auto& [handle, window] : TheTable().windows)
    if (window->threadId == threadId) result.push_back(window);
  return result;
}

// A block is used until it runs out, or until machine::Generation() differs from the value it was
// taken under. A stale block is never used after that value changes.
HWND NewWindowHandle() {
  static std::mutex lock;
  static std::uint64_t next = 0, end = 0, generation = 0;
  std::lock_guard guard(lock);
  if (next == end || generation != machine::Generation()) {
    generation = machine::Generation();
    next = TakeHandleBlock();
    end = next + kHandleBlock;
  }
  // Handles are 0x10000 + 2n, all even: number 3 becomes 0x10006.
  return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10000 + 2 * next++));
}

// Reverses the numbering: 0x10006 gives number 3 and block 3 / 256 = 0, whose process id is at
// offset 0. Odd values or values below 0x10000 give 0, as does a missing or short file.
DWORD ProcessOfHandle(HWND window) {
  auto value = reinterpret_cast<ULONG_PTR>(window);
  if (value < 0x10000 || (value & 1)) return 0;
  std::uint64_t block = (value - 0x10000) / 2 / kHandleBlock;
  int fd = ::open((machine::RuntimeDir() / "user" / "handle-owners").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::uint32_t pid = 0;
  if (::pread(fd, &pid, sizeof pid, static_cast<off_t>(block * sizeof pid)) != sizeof pid) pid = 0;
  ::close(fd);
  return pid;
}

std::shared_ptr<Window> FindWindowLockedOrError(HWND handle) {
  auto window = FindWindowLocked(handle);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

std::shared_ptr<Window> WindowOrError(HWND handle) {
  std::lock_guard guard(TableLock());
  return FindWindowLockedOrError(handle);
}

DWORD ThreadOf(HWND handle) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  return window ? window->threadId : 0;
}

RECT FrameInsets(DWORD style, DWORD exStyle) {
  // The classic frame: sizing frame 4, dialog frame 3, border 1, client edge
  // 2, caption 18 plus its dividing line.
  int frame = 0;
  // The checks go from widest to narrowest frame, so only one kind counts. A WS_CAPTION window
  // without WS_THICKFRAME gets 3, because WS_CAPTION includes WS_DLGFRAME.
  if (style & WS_THICKFRAME)
    frame = 4;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    frame = 3;
  else if (style & WS_BORDER)
    frame = 1;
  if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
  if (exStyle & WS_EX_STATICEDGE) frame += 1;
  // A caption needs both of WS_CAPTION's bits; WS_BORDER alone leaves none.
  int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
  return RECT{frame, frame + caption, frame, frame};
}

RECT WindowRectOf(int x, int y, int width, int height) {
  constexpr int kMost = 32767, kLeast = -32768;
  // x = 40000 becomes 32767, and with width 100 right becomes 32867, well inside int.
  x = std::clamp(x, kLeast, kMost);
  y = std::clamp(y, kLeast, kMost);
  width = std::clamp(width, 0, kMost);
  height = std::clamp(height, 0, kMost);
  return RECT{x, y, x + width, y + height};
}

RECT ClientInsets(DWORD style, DWORD exStyle) {
  RECT insets = FrameInsets(style, exStyle);
  // Scroll bars inside the edges.
  if (style & WS_VSCROLL) ((exStyle & WS_EX_LEFTSCROLLBAR) ? insets.left : insets.right) += kScrollBarWidth;
  if (style & WS_HSCROLL) insets.bottom += kScrollBarWidth;
  return insets;
}

RECT ScreenRectLocked(const Window& window) {
  // Recurses through ClientScreenRectLocked up the parent chain. A parent missing from the table
  // ends the chain, and the rect is then taken as screen coordinates.
  auto parent = window.parent ? FindWindowLocked(window.parent) : nullptr;
  if (!parent) return window.rect;
  RECT client = ClientScreenRectLocked(*parent);
  const RECT& r = window.rect;
  // If the parent's client area spans 100 to 300 and the child's rect is 10 to 40, the child lands
  // at 260 to 290 on the screen.
  if (Mirrored(*parent)) return RECT{client.right - r.right, client.top + r.top, client.right - r.left, client.top + r.bottom};
  return RECT{client.left + r.left, client.top + r.top, client.left + r.right, client.top + r.bottom};
}

RECT ClientScreenRectLocked(const Window& window) {
  RECT r = ScreenRectLocked(window);
  RECT insets = ClientInsets(window.style, window.exStyle);
  // A mirrored window has its frame's left parts on the right.
  if (Mirrored(window)) std::swap(insets.left, insets.right);
  // The max keeps the client area from turning inside out: a window 5 wide with 4-pixel frames
  // gets an empty client area at left + 4.
  return RECT{r.left + insets.left, r.top + insets.top, std::max(r.right - insets.right, r.left + insets.left),
              std::max(r.bottom - insets.bottom, r.top + insets.top)};
}

RECT ClientScreenRect(HWND handle) {
  std::lock_guard guard(TableLock());
  auto window = FindWindowLocked(handle);
  return window ? ClientScreenRectLocked(*window) : RECT{};
}

POINT ClientPointLocked(const Window& window, POINT screen) {
  RECT client = ClientScreenRectLocked(window);
  // In a mirrored window x counts leftwards from the client's right edge: screen x 290 with client
  // right 300 gives 10.
  return POINT{Mirrored(window) ? client.right - screen.x : screen.x - client.left, screen.y - client.top};
}

}  // namespace korla::user

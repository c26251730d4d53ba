// The clipboard functions. The contents live in the machine's store; this
// process keeps which of its threads has the clipboard open and the memory
// blocks it has given out or been given, which stay the clipboard's until
// the contents change.
#include "platform/user/clipboard.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard_store.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

// This process's side of the clipboard: generation is the machine generation it belongs to,
// openLock a descriptor from TryTakeClipboardOpenLock, and blocks maps each format to the handle
// given out or taken in for the contents of sequence.
struct Clipboard {
  std::uint64_t generation = 0;
  int openLock = -1;  // held while a thread of this process has it open
  DWORD openThread = 0;
  HWND openWindow = nullptr;
  bool emptiedWithoutWindow = false;
  std::uint64_t sequence = 0;  // of the contents the blocks below belong to
  std::map<UINT, HGLOBAL> blocks;
};

void FreeBlocks(Clipboard& clipboard) {
  for (auto [format, block] : clipboard.blocks) GlobalFree(block);
  clipboard.blocks.clear();
}

// The process's side of the clipboard under its lock, forgotten when the
// machine changed.
struct Locked {
  std::unique_lock<std::mutex> lock;
  Clipboard& clipboard;
};

// One mutex and one state, allocated once and never freed. When the machine's generation has
// changed, the held open lock is closed and every block freed, so a clipboard opened against an
// earlier machine counts as closed.
Locked Lock() {
  static auto* mutex = new std::mutex;
  static auto* clipboard = new Clipboard;
  std::unique_lock lock(*mutex);
  if (clipboard->generation != machine::Generation()) {
    if (clipboard->openLock >= 0) ::close(clipboard->openLock);
    FreeBlocks(*clipboard);
    *clipboard = {};
    clipboard->generation = machine::Generation();
  }
  return Locked{std::move(lock), *clipboard};
}

bool OpenedHere(const Clipboard& clipboard) {
  // Only the thread that opened it passes; other threads of this process get
  // ERROR_CLIPBOARD_NOT_OPEN too.
  if (clipboard.openLock >= 0 && clipboard.openThread == GetCurrentThreadId()) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// The blocks given out belong to the contents of one sequence.
void Follow(Clipboard& clipboard, std::uint64_t sequence) {
  // Blocks of older contents are freed as soon as a newer sequence is seen.
  if (clipboard.sequence == sequence) return;
  FreeBlocks(clipboard);
  clipboard.sequence = sequence;
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT; }

UINT CodePageOf(UINT format) { return format == CF_OEMTEXT ? CP_OEMCP : CP_ACP; }

// A text format's data up to its first terminating zero, in UTF-16.
std::u16string TextOf(UINT format, const std::vector<BYTE>& data) {
  // An odd trailing byte is dropped and the text ends at the first zero: 7 bytes "h\0i\0\0\0x"
  // give 3 units and then "hi".
  if (format == CF_UNICODETEXT) {
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    return text.substr(0, text.find(u'\0'));
  }
  std::string narrow(data.begin(), data.end());
  narrow = narrow.substr(0, narrow.find('\0'));
  if (narrow.empty()) return {};
  std::u16string text(narrow.size(), u'\0');
  int length = MultiByteToWideChar(CodePageOf(format), 0, narrow.data(), static_cast<int>(narrow.size()), text.data(),
                                   static_cast<int>(text.size()));
  // A failed conversion returns 0 and yields empty text.
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

// A text format made from another one there, with its terminating zero.
std::optional<std::vector<BYTE>> Synthesize(const ClipboardContents& contents, UINT format) {
  if (!IsText(format)) return std::nullopt;
  // The first text format present is used, even if its text is empty; the result always carries a
  // terminating zero.
  for (UINT source : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}) {
    const std::vector<BYTE>* data = contents.Find(source);
    if (!data) continue;
    std::u16string text = TextOf(source, *data);
    if (format == CF_UNICODETEXT) {
      std::vector<BYTE> out((text.size() + 1) * 2, 0);
      std::memcpy(out.data(), text.data(), text.size() * 2);
      return out;
    }
    // The first call only measures; the buffer is one byte longer for the zero, e.g. "hi" measures
    // 2 and gives 3 bytes.
    int size = WideCharToMultiByte(CodePageOf(format), 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::vector<BYTE> out(static_cast<std::size_t>(std::max(size, 0)) + 1, 0);
    WideCharToMultiByte(CodePageOf(format), 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<LPSTR>(out.data()),
                        size, nullptr, nullptr);
    return out;
  }
  return std::nullopt;
}

HGLOBAL BlockOf(const std::vector<BYTE>& data) {
  // A block of exactly the data's size; empty data is neither locked nor copied.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, data.size());
  if (!block) return nullptr;
  if (!data.empty()) {
    std::memcpy(GlobalLock(block), data.data(), data.size());
    GlobalUnlock(block);
  }
  return block;
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

BOOL WINAPI OpenClipboard(HWND window) {
  if (window && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto [lock, clipboard] = Lock();
  // A second open by the same thread only changes the window and keeps the emptied state; another
  // thread of this process is refused without touching the machine's lock.
  if (clipboard.openLock >= 0) {
    if (clipboard.openThread != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    clipboard.openWindow = window;
    return TRUE;
  }
  // A negative descriptor means another holder has the clipboard open.
  clipboard.openLock = TryTakeClipboardOpenLock();
  if (clipboard.openLock < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  clipboard.openThread = GetCurrentThreadId();
  clipboard.openWindow = window;
  clipboard.emptiedWithoutWindow = false;
  return TRUE;
}

BOOL WINAPI CloseClipboard() {
  auto [lock, clipboard] = Lock();
  if (!OpenedHere(clipboard)) return FALSE;
  ::close(clipboard.openLock);
  clipboard.openLock = -1;
  clipboard.openThread = 0;
  clipboard.openWindow = nullptr;
  return TRUE;
}

BOOL WINAPI EmptyClipboard() {
  auto [lock, clipboard] = Lock();
  if (!OpenedHere(clipboard)) return FALSE;
  // The store returns the new sequence, or nothing when it refuses; Follow then frees the blocks
  // of the previous contents.
  auto sequence = EmptyStoredClipboard();
  if (!sequence) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Follow(clipboard, *sequence);
  // Emptied without a window, the clipboard has no owner to put data there.
  clipboard.emptiedWithoutWindow = !clipboard.openWindow;
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
  auto [lock, clipboard] = Lock();
  if (!OpenedHere(clipboard)) return nullptr;
  if (clipboard.emptiedWithoutWindow) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (!format || !data) {  // no rendering on request: the data must be given
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // GlobalSize returns 0 both for an empty block and on failure, so the error is cleared first to
  // tell them apart.
  SetLastError(0);
  SIZE_T size = GlobalSize(data);
  if (!size && GetLastError()) return nullptr;
  std::vector<BYTE> bytes(size);
  if (size) {
    std::memcpy(bytes.data(), GlobalLock(data), size);
    GlobalUnlock(data);
  }
  auto change = StoreClipboardFormat(format, std::move(bytes));
  if (!change) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // If others changed the contents since, the blocks of those older contents are freed first.
  Follow(clipboard, change->before);
  // The other blocks stay valid, except text made from the text replaced.
  for (auto it = clipboard.blocks.begin(); it != clipboard.blocks.end();) {
    // A block of the same format is replaced, and storing any text format drops every other text
    // block, since they may have been made from the text replaced. The caller's own handle is
    // never freed here.
    bool stale = it->first == format || (IsText(format) && IsText(it->first));
    if (stale && it->second != data) GlobalFree(it->second);
    it = stale ? clipboard.blocks.erase(it) : std::next(it);
  }
  // The caller's handle now belongs to the clipboard and is freed when the contents change.
  clipboard.blocks[format] = data;
  clipboard.sequence = change->after;
  return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
  auto [lock, clipboard] = Lock();
  if (!OpenedHere(clipboard)) return nullptr;
  ClipboardContents contents = ReadClipboard();
  Follow(clipboard, contents.sequence);
  // Repeat calls on unchanged contents return the same handle; an absent format returns null
  // without setting an error.
  if (auto given = clipboard.blocks.find(format); given != clipboard.blocks.end()) return given->second;
  std::optional<std::vector<BYTE>> made;
  const std::vector<BYTE>* data = contents.Find(format);
  if (!data && (made = Synthesize(contents, format))) data = &*made;
  if (!data) return nullptr;
  HGLOBAL block = BlockOf(*data);
  if (block) clipboard.blocks[format] = block;
  return block;
}

// Needs no open clipboard; any text format counts as available when any text format is stored.
BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  ClipboardContents contents = ReadClipboard();
  if (contents.Find(format)) return TRUE;
  if (!IsText(format)) return FALSE;
  return contents.Find(CF_UNICODETEXT) || contents.Find(CF_TEXT) || contents.Find(CF_OEMTEXT);
}

namespace korla::user {

// Returns nullopt when the clipboard cannot be opened or holds no text, and an empty string for
// empty text. The block stays in the clipboard's blocks and is not freed here.
std::optional<std::u16string> ClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return std::nullopt;
  std::optional<std::u16string> text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    const auto* data = static_cast<const char16_t*>(GlobalLock(block));
    std::u16string_view all(data, GlobalSize(block) / sizeof(char16_t));
    text = std::u16string(all.substr(0, all.find(u'\0')));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

}  // namespace korla::user

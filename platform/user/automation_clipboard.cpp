// The automation's view of the machine's clipboard, for tests and tools.
#include <unistd.h>

#include <cstring>

#include "platform/kernel/memory.h"
#include "platform/user/automation.h"
#include "platform/user/clipboard.h"
#include "platform/user/clipboard_store.h"

namespace korla::automation {

std::optional<std::u16string> ClipboardText() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::u16string> text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    std::u16string all(GlobalSize(block) / sizeof(char16_t), u'\0');
    std::memcpy(all.data(), GlobalLock(block), all.size() * sizeof(char16_t));
    GlobalUnlock(block);
    text = all.substr(0, all.find(u'\0'));
  }
  CloseClipboard();
  return text;
}

bool SetClipboardText(std::u16string_view text) {
  // Put there as a program of its own would, while nobody has it open.
  int lock = user::TryTakeClipboardOpenLock();
  if (lock < 0) return false;
  std::vector<BYTE> data((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(data.data(), text.data(), text.size() * sizeof(char16_t));
  bool done = user::EmptyStoredClipboard() && user::StoreClipboardFormat(CF_UNICODETEXT, std::move(data));
  ::close(lock);
  return done;
}

}  // namespace korla::automation

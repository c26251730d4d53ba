// The automation's view of the machine's clipboard, for tests and tools.
#include <unistd.h>

#include <cstring>

#include "platform/user/automation.h"
#include "platform/user/clipboard.h"
#include "platform/user/clipboard_store.h"

namespace korla::automation {

std::optional<std::u16string> ClipboardText() { return user::ClipboardText(nullptr); }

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

// Arbitrary bytes as the machine's clipboard file, read through the clipboard
// calls a program makes: whether a format is there, its data, and text made
// from text of another format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/kernel/memory.h"
#include "platform/testing/host_file.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/clipboard.h"

namespace {
// The text formats, each also made from the others, and a registered one.
constexpr UINT kFormats[] = {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT, 0xC001};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const korla::testing::TempMachine machine;
  korla::testing::WriteHostFile(korla::machine::RuntimeDir() / "user" / "clipboard", {reinterpret_cast<const char*>(data), size});
  for (const UINT format : kFormats) (void)IsClipboardFormatAvailable(format);
  if (!OpenClipboard(nullptr)) std::abort();
  for (const UINT format : kFormats) {
    if (HANDLE block = GetClipboardData(format)) (void)GlobalSize(block);
  }
  CloseClipboard();
  return 0;
}

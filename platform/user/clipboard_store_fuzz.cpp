// Arbitrary bytes as the machine's clipboard file, read through the clipboard
// calls a program makes: whether a format is there, its data, and text made
// from text of another format.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

namespace {
std::filesystem::path clipboardFile;
// The text formats, each also made from the others, and a registered one.
constexpr UINT kFormats[] = {CF_TEXT, CF_UNICODETEXT, CF_OEMTEXT, 0xC001};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "korla-fuzz-XXXXXX").string();
  if (!::mkdtemp(folder.data())) std::abort();
  korla::machine::Create(folder, {});
  ::setenv("KORLA_MACHINE", folder.c_str(), 1);
  korla::machine::Reload();
  clipboardFile = korla::machine::RuntimeDir() / "user" / "clipboard";
  std::filesystem::create_directories(clipboardFile.parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(clipboardFile, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (const UINT format : kFormats) (void)IsClipboardFormatAvailable(format);
  if (!OpenClipboard(nullptr)) std::abort();
  for (const UINT format : kFormats) {
    if (HANDLE block = GetClipboardData(format)) {
      (void)GlobalSize(block);
    }
  }
  CloseClipboard();
  return 0;
}

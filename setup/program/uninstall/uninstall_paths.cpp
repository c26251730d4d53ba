/*
 * Builds the text of a batch that deletes the program until it is gone and then deletes itself. A
 * path is refused unless it converts to the ANSI code page and back unchanged.
 */
#include "setup/program/uninstall/uninstall_paths.h"

#include "platform/win32.h"

namespace setup {
namespace {

// The text in the ANSI code page, nullopt when it does not come back the same.
std::optional<std::string> ToAnsiExactly(std::u16string_view text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  // The first call only sizes the bytes; the second converts them and flags any character replaced
  // by the default one.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  BOOL defaulted = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), size, nullptr, &defaulted) != size || defaulted)
    return std::nullopt;
  // The round trip also catches characters mapped to a look-alike without that flag; any change in
  // length or text fails.
  std::u16string back(text.size() + 1, u'\0');
  const int backLength = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, back.data(), static_cast<int>(back.size()));
  if (backLength != length || std::u16string_view(back.data(), text.size()) != text) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> SelfDeleteBatchText(std::u16string_view program, std::u16string_view batch) {
  const std::optional<std::string> programBytes = ToAnsiExactly(program);
  const std::optional<std::string> batchBytes = ToAnsiExactly(batch);
  // An empty path converts to an empty string, so it is refused here explicitly.
  if (program.empty() || batch.empty() || !programBytes || !batchBytes) return std::nullopt;
  return ":pepeat \n del \"" + *programBytes + "\" \n if exist \"" + *programBytes + "\" goto pepeat \n del \"" + *batchBytes + "\"";
}

}  // namespace setup

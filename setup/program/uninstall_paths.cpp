/*
 * Checks the texts the uninstaller turns into paths and builds the text of its self-deleting
 * batch. IsDescendantText is the check that both DeleteTreeBelow and JoinedFolderChain apply
 * before they use a configured text. DeleteTreeBelow then removes the tree and may climb back up,
 * removing empty parents, but stops at the base. SelfDeleteBatchText quotes both paths into the
 * batch, but only when ToAnsiExactly carries each of them through the ANSI code page unchanged.
 */
#include "setup/program/uninstall_paths.h"

#include <vector>

#include "platform/win32.h"
#include "setup/operations/folder_removal.h"
#include "setup/operations/package_paths.h"

namespace setup {
namespace {

// The longest joined chain, in characters, that JoinedFolderChain returns; a longer chain gives
// "".
constexpr std::size_t kChainCapacity = 511;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsPlainPart(std::u16string_view part) {
  // A part made only of dots and blanks, such as "." or "..", does not name a folder below, so it
  // is refused before the drive-colon and wildcard check.
  if (part.find_first_not_of(u". ") == std::u16string_view::npos) return false;
  return part.find_first_of(u":*?\"<>|") == std::u16string_view::npos;
}

// The text in the ANSI code page, nullopt when it does not come back the same.
std::optional<std::string> ToAnsiExactly(std::u16string_view text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  // A first call with no buffer returns the byte count that the second call must fill.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  BOOL defaulted = FALSE;
  // A reported default character means the code page lacks some character of the text.
  if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, bytes.data(), size, nullptr, &defaulted) != size || defaulted)
    return std::nullopt;
  // One character longer than the text, so that a longer result still converts and then fails on
  // the length check rather than on the buffer size.
  std::u16string back(text.size() + 1, u'\0');
  const int backLength = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, back.data(), static_cast<int>(back.size()));
  // The round trip must give the text back exactly, which catches any character that was changed
  // without being reported.
  if (backLength != length || std::u16string_view(back.data(), text.size()) != text) return std::nullopt;
  return bytes;
}

}  // namespace

bool IsDescendantText(std::u16string_view text) {
  // A text must start with a separator: "\A\B" passes, while "A\B" and "" fail. Empty parts from
  // doubled or trailing separators are skipped, so "\A\\B\" passes, but "\" alone has no part and
  // fails.
  if (text.empty() || !IsSeparator(text.front())) return false;
  bool anyPart = false;
  std::size_t start = 0;
  // The bound includes size(), so that the part after the last separator is checked too.
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::u16string_view part = text.substr(start, end - start);
    if (!part.empty()) {
      if (!IsPlainPart(part)) return false;
      anyPart = true;
    }
    start = end + 1;
  }
  return anyPart;
}

void DeleteTreeBelow(std::u16string_view base, std::u16string_view text, bool emptyParents) {
  // With an empty base, the text alone would be used as a path from the drive's root.
  if (base.empty() || !IsDescendantText(text)) return;
  const std::u16string path = std::u16string(base) + std::u16string(text);
  if (!Fits(path)) return;
  DeleteFolderTree(path.c_str());
  if (!emptyParents) return;
  // The parents the text added, while empty; never the base or above it,
  // though a fresh system folder such as Program Files may be empty.
  std::u16string parent = path;
  // For example, base "C:\P" and text "\A\B" try "C:\P\A\B" and then "C:\P\A", and stop once the
  // length falls back to the base's.
  while (parent.size() > base.size()) {
    if (PathIsDirectoryEmptyW(parent.c_str())) RemoveDirectoryW(parent.c_str());
    else if (GetFileAttributesW(parent.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    const std::size_t slash = parent.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return;
    parent.resize(slash);
  }
}

std::u16string JoinedFolderChain() {
  std::u16string chain;
  for (const std::u16string& text : FolderChain()) {
    // A single text that fails the check voids the whole chain.
    if (!IsDescendantText(text)) return u"";
    chain += text;
  }
  // A cut chain would name another folder.
  return chain.size() <= kChainCapacity ? chain : u"";
}

std::optional<std::string> SelfDeleteBatchText(std::u16string_view program, std::u16string_view batch) {
  const std::optional<std::string> programBytes = ToAnsiExactly(program);
  const std::optional<std::string> batchBytes = ToAnsiExactly(batch);
  // Conversion runs before the emptiness test, but either failure gives nullopt.
  if (program.empty() || batch.empty() || !programBytes || !batchBytes) return std::nullopt;
  return ":pepeat \n del \"" + *programBytes + "\" \n if exist \"" + *programBytes + "\" goto pepeat \n del \"" + *batchBytes + "\"";
}

}  // namespace setup

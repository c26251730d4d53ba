#include "platform/shell/path_functions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/kernel/text.h"

namespace {

// Drops "." segments and resolves ".." against the segment before it; a ".."
// with nothing before it is dropped, as the shell does.
std::u16string Canonical(std::u16string_view path) {
  std::u16string_view root;
  if (path.size() >= 2 && path[1] == u':') root = path.substr(0, path.size() > 2 && path[2] == u'\\' ? 3 : 2);
  else if (path.starts_with(u"\\\\")) root = path.substr(0, 2);
  else if (path.starts_with(u"\\")) root = path.substr(0, 1);
  std::u16string_view rest = path.substr(root.size());
  std::vector<std::u16string_view> parts;
  bool droppedLeading = false;
  for (std::size_t pos = 0; pos <= rest.size();) {
    const std::size_t end = std::min(rest.find(u'\\', pos), rest.size());
    const std::u16string_view part = rest.substr(pos, end - pos);
    pos = end + 1;
    if (part == u".") {
      droppedLeading |= parts.empty();
    } else if (part == u"..") {
      if (parts.empty()) droppedLeading = true;
      else parts.pop_back();
    } else if (!part.empty() || end == rest.size()) {
      parts.push_back(part);
    }
  }
  std::u16string out(root);
  if (root.empty() && droppedLeading) out += u'\\';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += u'\\';
    out += parts[i];
  }
  return out;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI PathFileExistsW(LPCWSTR path) {
  return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

WINAPI_EXPORT BOOL WINAPI PathIsDirectoryEmptyW(LPCWSTR path) {
  if (!path) return FALSE;
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
  std::u16string pattern(korla::text::View(path));
  if (!pattern.ends_with(u'\\')) pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return TRUE;
  bool empty = true;
  do {
    const std::u16string_view name = korla::text::View(found.cFileName);
    empty = name == u"." || name == u"..";
  } while (empty && FindNextFileW(find, &found));
  FindClose(find);
  return empty;
}

WINAPI_EXPORT BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more) return FALSE;
  std::u16string_view tail = korla::text::View(more);
  const bool tailIsFull = tail.size() >= 2 && tail[1] == u':';
  while (!tailIsFull && tail.starts_with(u'\\') && !tail.starts_with(u"\\\\")) tail.remove_prefix(1);
  std::u16string joined;
  if (tailIsFull) {
    joined = tail;
  } else {
    joined = korla::text::View(path);
    if (!joined.empty() && !joined.ends_with(u'\\') && !tail.empty()) joined += u'\\';
    joined += tail;
  }
  const std::u16string result = Canonical(joined);
  if (result.size() >= MAX_PATH) return FALSE;
  std::copy(result.begin(), result.end(), path);
  path[result.size()] = 0;
  return TRUE;
}

WINAPI_EXPORT LPWSTR WINAPI PathAddBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  const std::size_t length = korla::text::Length(path);
  if (length == 0 || path[length - 1] == u'\\') return path + length;
  if (length + 1 >= MAX_PATH) return nullptr;
  path[length] = u'\\';
  path[length + 1] = 0;
  return path + length + 1;
}

/*
 * Keeps a registry record of the files the install copied outside the product's own folders, one
 * REG_DWORD value per file under HKLM, SOFTWARE, the folder chain and "Installed files".
 * CopyRecordedFile decides before copying whether the target is the product's and records it
 * after. IsRecordedFile looks a path up. ForgetRemovedFile drops an entry once the file is gone
 * and prunes keys left empty. Every value name goes through ComparablePath, so different spellings
 * of one path meet on one entry.
 */
#include "setup/operations/installed_files.h"

#include <algorithm>
#include <optional>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/package_copy.h"
#include "setup/operations/package_paths.h"

namespace setup {

namespace {

constexpr std::u16string_view kRecordKeyName = u"Installed files";

// HKLM\SOFTWARE, the folder chain, "Installed files"; nullopt without a chain.
std::optional<std::u16string> RecordKeyPath() {
  const std::u16string chain = JoinedFolderChain();
  if (chain.empty()) return std::nullopt;
  return u"SOFTWARE" + chain + u"\\" + std::u16string(kRecordKeyName);
}

bool ExistsAt(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Deletes the key when it holds neither values nor subkeys.
bool DeleteKeyIfEmpty(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // Starting at 1 keeps the key if the query leaves the counts unset.
  DWORD subkeys = 1, values = 1;
  const LSTATUS read = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                                        nullptr, nullptr);
  RegCloseKey(key);
  // The key is closed before the delete. A failed query, or any value or subkey, keeps it.
  return read == ERROR_SUCCESS && subkeys == 0 && values == 0 && RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace

bool NamesProductFolder(std::u16string_view path) {
  const std::u16string comparable = ComparablePath(path), name = ComparablePath(kProductFolderName);
  // Each backslash-separated part is compared whole: C:\X\KORLA\a.dll matches, C:\KORLAX does not.
  for (std::size_t start = 0; start < comparable.size();) {
    const std::size_t end = std::min(comparable.find(u'\\', start), comparable.size());
    if (std::u16string_view(comparable).substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

// Only the folder, up to and including the last backslash, is checked, so a file itself named
// KORLA does not count. With no backslash, npos plus one gives 0 and an empty folder.
bool LiesInProductFolder(std::u16string_view file) { return NamesProductFolder(file.substr(0, file.rfind(u'\\') + 1)); }

std::u16string ComparablePath(std::u16string_view path) {
  std::u16string out;
  for (char16_t c : path) {
    if (c == u'\\' && !out.empty() && out.back() == u'\\') continue;
    out += korla::text::ToUpper(c);
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

void CopyRecordedFile(const std::u16string& source, const std::u16string& target) {
  // This is decided before the copy, because afterwards the target always exists and a file the
  // machine already held could no longer be told apart.
  const bool ours = !LiesInProductFolder(target) && (!ExistsAt(target) || IsRecordedFile(target));
  CopyWithRetry(source, target);
  const std::optional<std::u16string> keyPath = RecordKeyPath();
  // A copy that left no file, or a target that is not the product's, leaves the record alone.
  if (!ours || !keyPath || !ExistsAt(target)) return;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath->c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  const DWORD one = 1;
  // The value's data is never read; the name alone, in ComparablePath spelling, is the record.
  RegSetValueExW(key, ComparablePath(target).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
}

bool IsRecordedFile(std::u16string_view path) {
  const std::optional<std::u16string> keyPath = RecordKeyPath();
  if (!keyPath) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath->c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  const bool recorded = RegQueryValueExW(key, ComparablePath(path).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return recorded;
}

void ForgetRemovedFile(std::u16string_view path) {
  const std::optional<std::u16string> keyPath = RecordKeyPath();
  // A file that still exists keeps its entry.
  if (!keyPath || ExistsAt(std::u16string(path))) return;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath->c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, ComparablePath(path).c_str());
  RegCloseKey(key);
  // The record's key, then the chain's keys, while each is left empty.
  for (std::u16string level = *keyPath; DeleteKeyIfEmpty(level);) {
    const std::size_t slash = level.rfind(u'\\');
    if (slash == std::u16string::npos || level.substr(0, slash) == u"SOFTWARE") break;
    level.resize(slash);
  }
}

}  // namespace setup

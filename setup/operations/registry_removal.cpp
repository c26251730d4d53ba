/*
 * Deletes registry keys by walking their subkeys with OpenedKey. DeleteRegistryTree empties a key
 * and keeps it; DeleteRegistryKeyRecursive removes a key with its whole subtree through a caller's
 * 520-character path buffer. The device-class removals read each subkey's "DriverDesc" and delete
 * exact matches. The configured forms take the model list, the scanner description or the folder
 * chain from SetupCFG.xml and pass it on. RegDeleteKeyW refuses a key that still has subkeys, so
 * each walker either empties the children first or leaves such keys in place.
 */
#include "setup/operations/registry_removal.h"

#include <algorithm>
#include <optional>

#include "setup/operations/config_paths.h"
#include "setup/operations/config_texts.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/registry_key.h"
#include "setup/operations/setup_config.h"

namespace setup {

namespace {

constexpr REGSAM kWalkRights = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr std::size_t kTreePathChars = 259;
// 519 characters plus the terminator fill the 520-character buffer of DeleteRegistryKeyRecursive.
constexpr std::size_t kRecursivePathChars = 519;
constexpr std::size_t kClassSubkeyPathChars = 129;
constexpr std::size_t kBrandKeyChars = 127;
constexpr std::size_t kScannerDescriptionChars = 259;

// Null when the key does not open, or when the value is missing, is not text or is longer than
// `bytes` allows.
std::optional<std::u16string> DriverDesc(HKEY root, const std::u16string& path, REGSAM rights, DWORD bytes) {
  OpenedKey key(root, path, rights);
  return key.get() ? key.Text(u"DriverDesc", bytes) : std::nullopt;
}

}  // namespace

void DeleteRegistryTree(HKEY root, PCWSTR path) {
  const std::u16string base = path;
  OpenedKey key(root, base, kWalkRights);
  if (!key.get()) return;
  for (DWORD index = 0;;) {
    const auto name = key.Subkey(index);
    if (!name) break;
    const std::u16string child = base + u"\\" + *name;
    // A path beyond the walk's buffer is passed over, not cut.
    if (child.size() > kTreePathChars) {
      ++index;
      continue;
    }
    // A child with at least one subkey is emptied first, because RegDeleteKeyW refuses a key that
    // still has subkeys.
    if (OpenedKey(root, child, kWalkRights).Subkey(0)) DeleteRegistryTree(root, child.c_str());
    // A successful delete moves the next subkey into the same index, so the index only advances
    // past a key that stays. The loop ends when enumeration at the index fails.
    if (RegDeleteKeyW(key.get(), name->c_str()) != ERROR_SUCCESS) ++index;
  }
}

bool DeleteRegistryKeyRecursive(HKEY root, WCHAR path[520]) {
  // A leaf key goes at once; only a key with subkeys, or a missing key, reaches the walk below.
  if (RegDeleteKeyW(root, path) == ERROR_SUCCESS) return true;
  HKEY key = nullptr;
  const LSTATUS opened = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
  // A key that is not there counts as deleted; any other open failure gives false.
  if (opened != ERROR_SUCCESS) return opened == ERROR_FILE_NOT_FOUND;
  std::size_t length = std::u16string_view(path).size();
  const std::size_t restore = length;
  // Example: "SOFTWARE\Three" (14 characters) becomes "SOFTWARE\Three\" with length 15, and each
  // child name is written after it. restore keeps 14, so the caller's string comes back unchanged.
  if (length == 0 || path[length - 1] != u'\\') {
    if (length + 1 > kRecursivePathChars) {
      RegCloseKey(key);
      return false;
    }
    path[length++] = u'\\';
    path[length] = 0;
  }
  for (;;) {
    WCHAR name[260];
    DWORD chars = 260;
    // Always index 0: each successful recursive call removes that subkey and the next one moves
    // up. A subkey that cannot go ends the loop instead of being tried again forever.
    if (RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (length + chars > kRecursivePathChars) break;  // too deep for the buffer: the key stays
    // chars excludes the terminator, so chars + 1 copies the name together with its zero.
    std::copy_n(name, chars + 1, path + length);
    if (!DeleteRegistryKeyRecursive(root, path)) break;
  }
  path[restore] = 0;
  RegCloseKey(key);
  // Fails, and so gives false, when any child was left behind.
  return RegDeleteKeyW(root, path) == ERROR_SUCCESS;
}

void DeleteKeyIfDriverDescMatches(PCWSTR path, PCWSTR description) {
  const std::u16string keyPath = path;
  const auto desc = DriverDesc(HKEY_LOCAL_MACHINE, keyPath, KEY_ALL_ACCESS, 512);
  // A DriverDesc over 512 bytes with its terminator is not read and so never matches.
  if (!desc || *desc != description || keyPath.size() > kRecursivePathChars) return;
  // Zeroed so a terminator follows the copied path; the recursive walker extends and restores it
  // in place.
  WCHAR copy[520] = {};
  std::copy(keyPath.begin(), keyPath.end(), copy);
  DeleteRegistryKeyRecursive(HKEY_LOCAL_MACHINE, copy);
}

DWORD DeletePrinterClassKeysOf(const std::vector<std::u16string>& models) {
  // Deleting after the walk keeps the enumeration's indexes stable.
  std::vector<std::u16string> doomed;
  {
    OpenedKey classKey(HKEY_LOCAL_MACHINE, kPrinterClassKey, kWalkRights);
    if (!classKey.get()) return 3;
    const DWORD count = classKey.SubkeyCount();
    for (DWORD index = 0; index < count; ++index) {
      const auto name = classKey.Subkey(index);
      if (!name) continue;
      const std::u16string path = std::u16string(kPrinterClassKey) + u"\\" + *name;
      // Subkeys whose full path is over 129 characters are passed over.
      if (path.size() > kClassSubkeyPathChars) continue;
      // Only 256 bytes: a description of more than 127 characters is not read and never matches.
      const auto desc = DriverDesc(HKEY_LOCAL_MACHINE, path, kWalkRights, 256);
      if (!desc) continue;
      for (const auto& model : models)
        if (*desc == model) doomed.push_back(*name);
    }
  }
  // Reopened after the first handle closed. The delete results are ignored, so a matching key that
  // has subkeys stays and the result is still 0.
  OpenedKey classKey(HKEY_LOCAL_MACHINE, kPrinterClassKey, kWalkRights);
  for (const auto& name : doomed)
    if (classKey.get()) RegDeleteKeyW(classKey.get(), name.c_str());
  return 0;
}

void DeleteScannerKeysOf(PCWSTR classKey, const std::u16string& scannerDescription) {
  // Without this, an empty description would match every key whose DriverDesc is empty.
  if (scannerDescription.empty()) return;
  std::vector<std::u16string> names;
  {
    OpenedKey key(HKEY_LOCAL_MACHINE, classKey, KEY_ALL_ACCESS);
    if (!key.get()) return;
    // Names are gathered before any deletion, so removing keys cannot shift the enumeration; each
    // name may have at most 254 characters.
    const DWORD count = key.SubkeyCount();
    for (DWORD index = 0; index < count; ++index)
      if (const auto name = key.Subkey(index, 254)) names.push_back(*name);
  }
  for (const auto& name : names)
    DeleteKeyIfDriverDescMatches((std::u16string(classKey) + u"\\" + name).c_str(), scannerDescription.c_str());
}

DWORD DeletePrinterClassKeys() {
  ConfigList entries;
  // The getter's result is ignored: an unanswered path leaves entries empty, so no description
  // matches.
  GetConfigList(paths::kModelInfo, "type", entries);
  return DeletePrinterClassKeysOf(TextsOf(entries));
}

void DeleteScannerRegistryKeys(PCWSTR classKey, PCWSTR model) {
  WCHAR description[kScannerDescriptionChars + 1] = {};
  // Without a model, or without an Element carrying an attribute equal to it, nothing is deleted.
  // An empty description stops in DeleteScannerKeysOf.
  if (!model || !GetConfigTextById(u"/SERTUP_INFO/SCANNERMENT/Element", model, description)) return;
  DeleteScannerKeysOf(classKey, description);
}

DWORD DeleteProductRegistryKeys(PCWSTR base) {
  const std::vector<std::u16string> chain = FolderChain();
  // No chain means nothing to remove, which counts as success.
  if (chain.empty()) return 0;
  // A chain text names a key without its leading backslash.
  auto keyName = [](std::u16string_view text) { return std::u16string(text.starts_with(u'\\') ? text.substr(1) : text); };
  const std::u16string brand = keyName(chain[0]);
  const std::u16string brandPath = std::u16string(base) + u"\\" + brand;
  // The brand key's full path must fit in 127 characters.
  if (brandPath.size() > kBrandKeyChars) return 3;
  {
    OpenedKey brandKey(HKEY_LOCAL_MACHINE, brandPath, kWalkRights);
    if (!brandKey.get()) return 3;
    if (brand.empty()) return 3;
    // RegDeleteKeyW removes the product key only when it has no subkeys; its result is ignored.
    if (chain.size() > 1 && !keyName(chain[1]).empty()) RegDeleteKeyW(brandKey.get(), keyName(chain[1]).c_str());
  }
  // When the brand key no longer opens, there is nothing left to delete.
  if (!OpenedKey(HKEY_LOCAL_MACHINE, brandPath, kWalkRights).get()) return 0;
  OpenedKey baseKey(HKEY_LOCAL_MACHINE, base, kWalkRights);
  // RegDeleteKeyW refuses the brand key while any subkey remains, so it goes only when no other
  // product is left below it.
  if (baseKey.get()) RegDeleteKeyW(baseKey.get(), brand.c_str());
  return 0;
}

}  // namespace setup

/*
 * Writes the product key under HKLM\Software from the run's language, suffix, address and time
 * stamp, and reads the stored language back. Each registry step goes through WithKey, which opens
 * the key anew, runs one step and closes it. The first step that fails makes the writer return 3,
 * and values already written stay. The order is fixed: create the key, write the run's values and
 * the Printer and Scanner parts, add the Wow6432Node copy on 64-bit Windows, then Scantool and
 * Type.
 */
#include "setup/operations/product_registry.h"

#include <functional>
#include <string>

#include "platform/kernel/text.h"
#include "platform/win32.h"
#include "setup/operations/config_paths.h"
#include "setup/operations/package_paths.h"
#include "setup/operations/registry_values.h"
#include "setup/operations/setup_config.h"
#include "setup/operations/system_operations.h"

namespace {

// Every open asks for read, set-value and create-subkey rights, which are enough for both the
// SetText and the CreateSubkey steps.
constexpr REGSAM kReadWrite = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Opens the key anew, does one step on it and closes it.
bool WithKey(const std::u16string& path, const std::function<bool(HKEY)>& step) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, kReadWrite, &key) != ERROR_SUCCESS) return false;
  const bool done = step(key);
  RegCloseKey(key);
  return done;
}

// Only makes sure the subkey exists; the handle is closed at once and no value goes into it.
bool CreateSubkey(HKEY key, LPCWSTR name) {
  HKEY subkey = nullptr;
  if (RegCreateKeyExW(key, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &subkey, nullptr) != ERROR_SUCCESS) return false;
  RegCloseKey(subkey);
  return true;
}

// True when CreateMachineKey hands back a key; that handle is closed straight away.
bool CreateKey(const std::u16string& path) {
  HKEY key = setup::CreateMachineKey(path, KEY_READ);
  if (!key) return false;
  RegCloseKey(key);
  return true;
}

// A null argument becomes an empty string, so a null key name still builds a path and a null value
// is written as empty text.
std::u16string Text(LPCWSTR text) { return text ? text : u""; }

}  // namespace

DWORD WriteProductRegistry(LPCWSTR keyName, LPCWSTR languageName, LPCWSTR suffix, LPCWSTR ipText, LPCWSTR ipTimeText) {
  // The Type comes from the configuration entry whose ID is the key name. A name with no such
  // entry gives empty text, and the result is cut to 259 characters.
  std::u16string type = setup::ConfigTextById(setup::paths::kKeyType, Text(keyName));
  if (type.size() > 259) type.resize(259);
  WCHAR programFiles[MAX_PATH] = {};
  // The result is not checked, so if the lookup fails the three folder values are written as empty
  // text.
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);

  const std::u16string key = u"Software\\" + Text(keyName);
  const auto set = [](LPCWSTR name, std::u16string text) { return [=](HKEY k) { return setup::SetText(k, name, text); }; };
  const auto subkey = [](LPCWSTR name) { return [=](HKEY k) { return CreateSubkey(k, name); }; };
  const std::u16string language = Text(languageName);
  const std::u16string suffixText = Text(suffix);
  // The key is created before any value, so a failure here returns 3 with nothing written.
  if (!CreateKey(key)) return 3;
  // Each value named Printer, Scanner or Scantool goes on the product key itself, just after the
  // subkey of the same name is created under it.
  const std::function<bool(HKEY)> steps[] = {
      set(u"Language", language), set(u"Suffix", suffixText), set(u"IP", Text(ipText)), set(u"IP TIME", Text(ipTimeText)),
      subkey(u"Printer"),         set(u"Printer", programFiles), subkey(u"Scanner"),    set(u"Scanner", programFiles),
  };
  for (const auto& step : steps)
    if (!WithKey(key, step)) return 3;
  // The 32-bit view gets only Language and Suffix, and only on 64-bit Windows.
  if (Is64BitWindows()) {
    const std::u16string wowKey = u"SOFTWARE\\Wow6432Node\\" + Text(keyName);
    if (!CreateKey(wowKey) || !WithKey(wowKey, set(u"Language", language)) || !WithKey(wowKey, set(u"Suffix", suffixText))) return 3;
  }
  const std::function<bool(HKEY)> lastSteps[] = {subkey(u"Scantool"), set(u"Scantool", programFiles), set(u"Type", type)};
  for (const auto& step : lastSteps)
    if (!WithKey(key, step)) return 3;
  return 0;
}

DWORD ReadStoredLanguage(LPWSTR languageName) {
  ConfigList models;
  GetConfigList(setup::paths::kModelInfo, "type", models);
  for (const ConfigEntry& model : models) {
    // Key paths are cut to 127 characters before they are opened.
    std::u16string path = u"Software\\" + std::u16string(model.szText);
    if (path.size() > 127) path.resize(127);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, kReadWrite, &key) != ERROR_SUCCESS) continue;
    WCHAR language[129] = {};  // 256 bytes for the value and a terminator after them
    DWORD size = 256;
    if (RegQueryValueExW(key, u"Language", nullptr, nullptr, reinterpret_cast<LPBYTE>(language), &size) == ERROR_SUCCESS) {
      // At most 128 characters go to the caller, whose buffer must hold that many.
      korla::text::CopyTruncated(language, languageName, 128);
    }
    RegCloseKey(key);
    // The search stops at the first model whose key opens, even when it has no Language value; the
    // output then stays unchanged and later models are not tried.
    return 0;
  }
  // Reached when no model's key opens, which includes an empty model list.
  return 3;
}

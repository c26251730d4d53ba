#include "ui/lang/language_setting.h"

#include <algorithm>
#include <mutex>

#include "platform/win32.h"
#include "ui/devmode/fixed_text.h"

namespace korla::ui {
namespace {

std::mutex g_nameLock;
std::u16string g_driverName;

}  // namespace

std::u16string DriverNameForLanguage() {
  std::lock_guard lock(g_nameLock);
  return g_driverName;
}

void SetDriverNameForLanguage(std::u16string_view driverName) {
  std::lock_guard lock(g_nameLock);
  g_driverName = driverName.substr(0, 255);
}

void ReadLanguageSetting(WCHAR (&name)[kLanguageNameChars]) {
  std::u16string key = u"Software";
  std::u16string driver = DriverNameForLanguage();
  if (!driver.empty()) key += u"\\" + driver;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
  WCHAR value[kLanguageNameChars] = {};
  DWORD size = sizeof value;
  DWORD type = 0;
  if (RegQueryValueExW(handle, u"Language", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS) {
    value[std::min<DWORD>(size / sizeof(WCHAR), kLanguageNameChars - 1)] = 0;
    CopyToField(name, FieldText(value));
  }
  RegCloseKey(handle);
}

}  // namespace korla::ui

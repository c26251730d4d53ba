#include "platform/user/desktop_settings.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/machine.h"
#include "platform/registry/registry.h"
#include "platform/user/metrics.h"

namespace korla::user::desktop {
namespace {

constexpr const char16_t* kWindowMetricsKey = u"Control Panel\\Desktop\\WindowMetrics";
constexpr const char16_t* kMinAnimate = u"MinAnimate";

std::filesystem::path WorkAreaFile() { return machine::RuntimeDir() / "user" / "work-area"; }

}  // namespace

void WriteSettingsLine(const std::filesystem::path& file, std::initializer_list<LONG> numbers) {
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  auto partial = file;
  partial += ".new";
  std::string line;
  for (LONG n : numbers) line += (line.empty() ? "" : " ") + std::to_string(n);
  std::ofstream(partial, std::ios::trunc) << line << '\n';
  std::filesystem::rename(partial, file, ignored);
}

RECT Screen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

RECT WorkArea() {
  RECT area = Screen();
  area.bottom -= kTaskbarThickness;
  std::ifstream in(WorkAreaFile());
  RECT stored{};
  if (in >> stored.left >> stored.top >> stored.right >> stored.bottom) area = stored;
  return area;
}

void SetWorkArea(const RECT& area) { WriteSettingsLine(WorkAreaFile(), {area.left, area.top, area.right, area.bottom}); }

bool MinimizeAnimation() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kWindowMetricsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return true;
  WCHAR value[8] = {};
  DWORD type = 0, size = sizeof value - sizeof(WCHAR);
  LSTATUS status = RegQueryValueExW(key, kMinAnimate, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
  RegCloseKey(key);
  // Windows reads the text as a number: "0" is off, anything else on.
  return status != ERROR_SUCCESS || type != REG_SZ || !(value[0] == u'0' && value[1] == 0);
}

bool SetMinimizeAnimation(bool on) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kWindowMetricsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const char16_t* text = on ? u"1" : u"0";
  LSTATUS status = RegSetValueExW(key, kMinAnimate, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 2 * sizeof(WCHAR));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace korla::user::desktop

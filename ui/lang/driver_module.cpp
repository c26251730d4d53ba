#include "ui/lang/driver_module.h"

#include <atomic>

#include "platform/win32.h"

namespace korla::ui {
namespace {

std::atomic<HMODULE> g_module{nullptr};

}  // namespace

HMODULE DriverModuleHandle() { return g_module; }
void SetDriverModuleHandle(HMODULE module) { g_module = module; }

std::u16string DriverModuleFolder() {
  WCHAR path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(DriverModuleHandle(), path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::u16string folder(path, length);
  std::size_t cut = folder.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut + 1);
}

}  // namespace korla::ui

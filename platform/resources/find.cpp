// FindResourceW and its companions over the modules' resource images.
#include "platform/kernel/errors.h"
#include "platform/kernel/machine.h"
#include "platform/kernel/module.h"
#include "platform/resources/module_image.h"
#include "platform/resources/resources.h"

namespace korla::resources {
namespace {

std::optional<Resource> Find(HMODULE module, LPCWSTR type, LPCWSTR name, LANGID language, bool exact) {
  const auto typeKey = ResourceKey::FromWindows(type);
  const auto nameKey = ResourceKey::FromWindows(name);
  if (!typeKey || !nameKey) {
    SetLastError(!typeKey ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
  }
  const auto image = ModuleImage(module);
  if (!image) return std::nullopt;
  DWORD error = ERROR_SUCCESS;
  auto found = image->Find(*typeKey, *nameKey, language, exact, &error);
  if (!found) SetLastError(error);
  return found;
}

}  // namespace

std::optional<Image> ModuleImage(HMODULE module) {
  const std::span<const std::byte> bytes = modules::ResourceImage(module);
  if (bytes.empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  auto image = Image::Open(bytes);
  if (!image) SetLastError(ERROR_BAD_FORMAT);
  return image;
}

std::optional<Resource> FindInModule(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return Find(module, type, name, machine::GetFacts().uiLanguage, false);
}

std::span<const std::byte> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const auto found = FindInModule(module, name, type);
  return found ? found->data : std::span<const std::byte>();
}

std::span<const std::byte> DialogTemplate(HMODULE module, LPCWSTR name) { return ResourceBytes(module, name, RT_DIALOG); }
std::span<const std::byte> MenuTemplate(HMODULE module, LPCWSTR name) { return ResourceBytes(module, name, RT_MENU); }
std::span<const std::byte> FindBitmapBits(HMODULE module, LPCWSTR name) { return ResourceBytes(module, name, RT_BITMAP); }
std::span<const std::byte> IconFile(HMODULE module, LPCWSTR name) { return ResourceBytes(module, name, RT_GROUP_ICON); }

}  // namespace korla::resources

using namespace korla::resources;

WINAPI_EXPORT HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  const auto found = FindInModule(module, name, type);
  return found ? reinterpret_cast<HRSRC>(const_cast<std::byte*>(found->handle)) : nullptr;
}

WINAPI_EXPORT HRSRC WINAPI FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  if (language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) return FindResourceW(module, name, type);
  const auto found = Find(module, type, name, language, true);
  return found ? reinterpret_cast<HRSRC>(const_cast<std::byte*>(found->handle)) : nullptr;
}

namespace {
// The resource behind a handle of FindResourceW, checked against the module.
std::optional<Resource> ResourceOf(HMODULE module, HRSRC handle) {
  const auto image = ModuleImage(module);
  if (!image) return std::nullopt;
  auto resource = image->FromHandle(handle);
  if (!resource) SetLastError(ERROR_INVALID_HANDLE);
  return resource;
}
}  // namespace

WINAPI_EXPORT HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
  const auto found = ResourceOf(module, resource);
  return found ? const_cast<std::byte*>(found->data.data()) : nullptr;
}

WINAPI_EXPORT DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
  const auto found = ResourceOf(module, resource);
  return found ? static_cast<DWORD>(found->data.size()) : 0;
}

// Resource data stays mapped as long as its module is loaded.
WINAPI_EXPORT LPVOID WINAPI LockResource(HGLOBAL data) { return data; }
WINAPI_EXPORT BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

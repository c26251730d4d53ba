// The OEM INF copies in the machine's INF folder, and StringFromGUID2.
#include <cstring>

#include "platform/devices/fail.h"
#include "platform/devices/device_tree.h"
#include "platform/devices/driver_store.h"
#include "platform/devices/setupapi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"

using namespace korla;
using namespace korla::devices;

// Copies the INF into the INF folder under an OEM name and reports the full path of the copy.
// requiredSize counts characters including the NUL, and destinationComponent points at the
// file-name part inside destination.
WINAPI_EXPORT BOOL WINAPI SetupCopyOEMInfW(PCWSTR sourceInf, PCWSTR, DWORD mediaType, DWORD copyStyle, PWSTR destination,
                                           DWORD destinationSize, PDWORD requiredSize, PWSTR* destinationComponent) {
  if (!sourceInf || mediaType > SPOST_PATH) return Fail(ERROR_INVALID_PARAMETER);
  bool existed = false;
  DWORD error = ERROR_SUCCESS;
  auto name = CopyOemInf(text::View(sourceInf), &existed, &error);
  if (!name) return Fail(error);
  const std::u16string path = OemInfPath(*name);
  if (requiredSize) *requiredSize = static_cast<DWORD>(path.size() + 1);
  if (destination) {
    // The path plus its NUL must fit, so a 30-character path needs a destinationSize of 31.
    if (destinationSize <= path.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(destination, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    if (destinationComponent) *destinationComponent = destination + (path.size() - name->size());
  }
  // The NOOVERWRITE failure comes after the path is written, so the caller still learns the name
  // of the existing copy.
  if (existed && (copyStyle & SP_COPY_NOOVERWRITE)) return Fail(ERROR_FILE_EXISTS);
  if (copyStyle & SP_COPY_DELETESOURCE) DeleteFileW(sourceInf);
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI SetupUninstallOEMInfW(PCWSTR infFileName, DWORD flags, PVOID) {
  const std::u16string_view name = text::View(infFileName);
  // Only a bare file name is accepted; a path separator or a drive colon is refused.
  if (name.empty() || name.find_first_of(u"\\/:") != std::u16string_view::npos) return Fail(ERROR_INVALID_PARAMETER);
  if (flags & ~SUOI_FORCEDELETE) return Fail(ERROR_INVALID_FLAGS);
  // Without FORCEDELETE, an INF that devices still use is kept.
  if (!(flags & SUOI_FORCEDELETE) && !DevicesUsingInf(name).empty()) return Fail(ERROR_INF_IN_USE_BY_DEVICES);
  const DWORD error = DeleteOemInf(name);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

WINAPI_EXPORT int WINAPI StringFromGUID2(REFGUID guid, WCHAR* buffer, int size) {
  const std::u16string textForm = GuidText(guid);
  // Returns the character count including the NUL, or 0 when the buffer is missing or too small.
  if (!buffer || size <= static_cast<int>(textForm.size())) return 0;
  std::memcpy(buffer, textForm.c_str(), (textForm.size() + 1) * sizeof(WCHAR));
  return static_cast<int>(textForm.size() + 1);
}

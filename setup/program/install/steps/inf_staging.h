// An INF of the install folder staged in the system's INF store.
#pragma once

#include <optional>
#include <string>

#include "platform/win32.h"

namespace setup {

inline constexpr DWORD kCopyDeleteSource = 0x1;  // SP_COPY_DELETESOURCE: the store takes the file over
inline constexpr DWORD kCopyNewer = 0x4;         // SP_COPY_NEWER

// SetupCopyOEMInfW of the INF with the copy style; the store's name of it, or
// nullopt when it was not staged.
std::optional<std::u16string> StageInf(const std::u16string& infPath, DWORD copyStyle);

}  // namespace setup

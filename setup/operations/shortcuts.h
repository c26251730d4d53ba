// The installation's shortcuts: up to five in the product's folder of the
// all-users Start menu, and the scan application's on the user's desktop.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/types.h"

// 0 when every step ran, 3 when it stopped early: no "Shell Folders" key, no
// link object, or no push-scan program or scan application configured.
DWORD CreateProgramShortcuts(LPCWSTR modelName, LPCWSTR programFilesFolder, LPCWSTR languageName);
// "<desktop>\<name> <model>.lnk" to the scan application in `folder` (which
// ends with a backslash), started there with the model as its argument.
bool CreateDesktopShortcut(LPCWSTR name, LPCWSTR folder, LPCWSTR modelName);

namespace setup {

// The Start-menu base for a "Common Programs" value: the value itself when
// Windows lies at the root of drive C, else the value moved to the drive of
// the Windows folder.
std::u16string StartMenuBase(std::u16string_view windowsFolder, std::u16string_view commonPrograms);

}  // namespace setup

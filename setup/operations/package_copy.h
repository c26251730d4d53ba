// Putting the package's files in place: folder trees, the configured files
// (uninstaller folder, COPYFILES lists, help file), SetupCFG.xml beside the
// uninstaller, the print processor, and whole folder paths.
#pragma once

#include <string>

#include "platform/kernel/types.h"

// Copies the tree below sourceRoot to targetRoot (which exists). rootLength
// is the source root's length in bytes plus one: an entry's relative path
// starts at character (rootLength + 1) / 2 of its source path. Links in the
// source are not followed. 0, or 2 when a root is missing or the source root
// cannot be listed.
DWORD CopyFolderTree(LPCWSTR sourceRoot, LPCWSTR targetRoot, DWORD rootLength);
// CopyFolderTree; when it gives 2, shows "Fail to copy files." owned by the
// window (right to left for "Arabic") and ends the process with exit code 1
// once it is confirmed, or returns 3 when it is not.
DWORD CopyFolderOrExit(HWND owner, LPCWSTR sourceFolder, LPCWSTR targetFolder, DWORD rootLength, LPCWSTR languageName);
// The uninstaller folder with the uninstaller, its icon and language DLL, the
// COPYFILES groups of the system's copy style, and the language's help file
// in the driver directory's "3" folder. 0, or 3 without a module handle.
DWORD CopyConfiguredFiles(LPCWSTR languageName);
// SetupCFG.xml of the program folder into the uninstaller folder.
void CopySetupConfig();
// The print processor DLL (DLL_NORMAL "Pro") from the driver directory to the
// print-processor directory.
void CopyPrintProcessorFiles();
// Creates every missing level of a drive-absolute path.
void CreateDirectoryTree(LPCWSTR path);

namespace setup {

// Copies over an existing target; when that fails (a read-only file of an
// earlier installation), the target gets normal attributes and the copy is
// tried once more. Paths too long for their buffers are not used.
void CopyWithRetry(const std::u16string& source, const std::u16string& target);
// Creates a missing folder, when its path fits, with normal attributes.
void CreateNormalFolder(const std::u16string& folder);
// The Windows folder without its last level: "C:" for C:\Windows.
std::u16string SystemDriveBase();

}  // namespace setup

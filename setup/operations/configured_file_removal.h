// Removal of what the installer put on disk by the configuration: the
// product folder in every user profile, the files of the COPYFILES lists and
// the TWAIN data-source files.
#pragma once

#include <string>

#include "platform/win32.h"

namespace setup {

// Removes the product folder (the folder chain) below the roaming
// application data of every profile in the profile list, service accounts
// left out, and its empty parents below the roaming folder. A chain that
// does not name a folder below it removes nothing.
void RemoveUserProfileFolders();
// The same with the current user's application-data folder given: its last
// part "Roaming" means the profiles keep it in "AppData\Roaming", anything
// else in "Application Data". Each profile's folder is its own
// ProfileImagePath (local paths only).
void RemoveUserProfileFoldersFor(const std::u16string& appData);
// Deletes the files one COPYFILES list copied: for each group of the copy
// style's list of the kind ("/Common" or "/x64"), the system drive, the
// group's folder and each of its source files' names; pauses (machine
// milliseconds) after each file and each group.
void DeleteCopyGroupFiles(PCWSTR copyStyle, PCWSTR groupKind, DWORD pauseAfterFileMs, DWORD pauseAfterGroupMs);
// The common list of the current copy style, each deletion written to the debugger.
void DeleteCopiedFiles();
// Deletes every TWAIN source file name below every TWAIN destination folder.
void DeleteTwainFiles();

}  // namespace setup

// Removal of folder trees and their empty parents. The paths come from the
// configuration, so a tree is only removed below the machine's own folders,
// never one of them or what holds them.
#pragma once

#include <string>

#include "platform/win32.h"

namespace setup {

// Removes the folder with everything below it; read-only entries too, links
// as links (never what they lead to). 2 when the path does not exist or is
// not one that may be removed (see IsRemovableFolder), spelt as given or
// where the links on its way lead; else 0.
DWORD DeleteFolderTree(PCWSTR folder);
// Removes the folder and each parent above it while it is empty, up to the
// drive. 3 for an empty path, else 0.
DWORD RemoveEmptyFolders(PCWSTR path);
// Whether a tree may be removed: an absolute local path ("X:\..." without
// "." or ".." parts) that is neither a drive root nor one of the machine's
// own folders (Windows, System32, Program Files, profiles, application data,
// the printer-driver folder and its version folders, Start menu, desktop) or
// a folder holding one of them.
bool IsRemovableFolder(std::u16string_view folder);
// Removes base + text with everything below it (DeleteFolderTree), then,
// when asked, its empty parents below the base (the base itself stays,
// empty or not); nothing for a text that is not a descendant text
// (IsDescendantText) or a path of 1024 characters or more.
void DeleteTreeBelow(std::u16string_view base, std::u16string_view text, bool emptyParents);

}  // namespace setup

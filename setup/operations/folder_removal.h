// Removal of folder trees and their empty parents. The paths come from the
// configuration, so a folder goes only where the product may have made it:
// never one the machine keeps, nor one holding such a folder.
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
// drive; a folder that may not be removed stays. 3 for an empty path, else 0.
DWORD RemoveEmptyFolders(PCWSTR path);
// Whether a tree may be removed: an absolute local path ("X:\..." without
// "." or ".." parts, nor parts the system would trim) that is not a drive
// root and neither is nor holds a folder the machine keeps:
// - Windows, System32, the printer-driver folder and its version folders,
//   and in the Windows folder anything outside the product's named folder
//   (KORLA, wherever it lies there);
// - Program Files (both) and their shared Common Files folders;
// - the common application-data, Start-menu, desktop and documents folders;
// - the folder of the profiles, every profile in it, and in every profile
//   the folders the current user's profile keeps (application data, roaming
//   and local, Start menu, desktop, documents).
// Paths compare as the file system matches names (korla::text::ToUpper).
bool IsRemovableFolder(std::u16string_view folder);
// Whether a configured file may be deleted: a path as IsRemovableFolder
// wants it that neither names nor holds a folder the machine keeps, in the
// Windows folder (where the package copies its files) or in a folder that
// may be removed.
bool IsRemovableFile(std::u16string_view file);
// Deletes the file when it may be deleted (IsRemovableFile) and the install
// recorded it as put there (IsRecordedFile), both as spelt and where the
// links on its way lead; a file gone leaves the record. Whether it was deleted.
bool DeleteGuardedFile(PCWSTR file);
// Removes base + text with everything below it (DeleteFolderTree), then,
// when asked, its empty parents below the base that may be removed (the
// base itself stays, empty or not); nothing for a text that is not a descendant text
// (IsDescendantText) or a path of 1024 characters or more.
void DeleteTreeBelow(std::u16string_view base, std::u16string_view text, bool emptyParents);

}  // namespace setup

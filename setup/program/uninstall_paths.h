// Paths the uninstaller removes and writes: configured folder texts appended
// to a machine folder, and the self-deleting batch file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

namespace setup {

// Whether a configured text names a folder strictly below whatever it is
// appended to: a backslash, then parts without "." or ".." (nor parts of
// dots and blanks only), drive colons or wildcards, at least one of them.
bool IsDescendantText(std::u16string_view text);
// Removes base + text with everything below it (through the guarded
// DeleteFolderTree), then, when asked, its empty parents below the base
// (the base itself stays, empty or not); nothing for a text
// that is not a descendant or a path of 1024 characters or more.
void DeleteTreeBelow(std::u16string_view base, std::u16string_view text, bool emptyParents);
// The product's folder chain joined, "" when one of its texts is not a
// descendant text (a chain that climbs names no product folder).
std::u16string JoinedFolderChain();

// The bytes of DelSelf.bat in the ANSI code page: it deletes the program,
// loops while the program is still there, then deletes itself. nullopt when
// a path does not survive the code page (its batch would loop for ever).
std::optional<std::string> SelfDeleteBatchText(std::u16string_view program, std::u16string_view batch);

}  // namespace setup

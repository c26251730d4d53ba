// The folders and names the setup operations build their paths from: the
// program folder, the product's folder chain, the uninstaller folder, and
// configured names with "%Systembit%" replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace setup {

// Paths are built for buffers of this many characters, terminator included;
// a path that does not fit is not used at all (a cut path names another file).
inline constexpr std::size_t kPathCapacity = 1024;
inline bool Fits(std::u16string_view path, std::size_t capacity = kPathCapacity) { return path.size() < capacity; }

// The running program's folder with its last backslash; empty when the
// module's path cannot be read.
std::u16string ProgramFolder();
std::u16string SystemFolder();
std::u16string WindowsFolder();
// The spooler's driver and print-processor folders of the running
// environment; empty when the spooler does not answer.
std::u16string DriverDirectory();
std::u16string PrintProcessorDirectory();

// A single configured text, "" when the element is missing.
std::u16string ConfigText(LPCWSTR xpath);
// The text of the element keyed by `key`, "" when none is.
std::u16string ConfigTextById(LPCWSTR xpath, std::u16string_view key);
// Every "%Systembit%" replaced by "x64".
std::u16string ReplaceSystembit(std::u16string text);

// The product's folder chain: the texts of CreateFolder/Folder/Dir in order,
// each beginning with a backslash.
std::vector<std::u16string> FolderChain();
// Whether a configured text names a folder strictly below whatever it is
// appended to: a backslash, then parts without "." or ".." (nor parts of
// dots and blanks only), drive colons or wildcards, at least one of them.
bool IsDescendantText(std::u16string_view text);
// The folder chain joined, "" when one of its texts is not a descendant text
// (a chain that climbs names no product folder) or the whole does not fit
// the 511 characters the removals build their paths in.
std::u16string JoinedFolderChain();
// A folder and one more level, with one backslash between them.
std::u16string JoinLevel(std::u16string_view folder, std::u16string_view level);
// The system folder, each chain text after a backslash, a backslash and the
// uninstaller name (CreateFolder/uisname).
std::u16string UninstallerFolder();

// The name, as the file system spells it, of the file a path names; nullopt
// when there is none.
std::optional<std::u16string> FoundFileName(std::u16string_view path);
// The part after the last backslash (the whole text without one).
std::u16string_view FileNamePart(std::u16string_view path);

}  // namespace setup

// Host calls on the files of the machine's drives.
//
// Each takes a host path that MapPath gave and has the host kernel resolve it
// beneath a descriptor of the machine's drives folder (openat2 with
// RESOLVE_BENEATH and RESOLVE_NO_MAGICLINKS, then the *at calls on the
// folder found). A link met on the way cannot lead out, whenever it was made
// or moved: such a call fails with EACCES, and so does a path that is not
// inside the drives. Each returns what its host call returns, with errno set.
#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

namespace korla::machine {

// A host path of the drives as a path below the drives folder ("c/Windows");
// nothing for a path outside.
KORLA_EXPORT std::optional<std::filesystem::path> PathInDrives(const std::filesystem::path& host);

KORLA_EXPORT int OpenInDrives(const std::filesystem::path& host, int flags, mode_t mode = 0);
// stat that follows a final link, and one that does not.
KORLA_EXPORT int StatInDrives(const std::filesystem::path& host, struct stat* st);
KORLA_EXPORT int LstatInDrives(const std::filesystem::path& host, struct stat* st);
KORLA_EXPORT int StatvfsInDrives(const std::filesystem::path& host, struct statvfs* st);
KORLA_EXPORT int ChmodInDrives(const std::filesystem::path& host, mode_t mode);
KORLA_EXPORT int MkdirInDrives(const std::filesystem::path& host, mode_t mode);
// Removes a file or a link (never what it leads to), or an empty folder.
KORLA_EXPORT int UnlinkInDrives(const std::filesystem::path& host);
KORLA_EXPORT int RmdirInDrives(const std::filesystem::path& host);
// renameat2: flags as RENAME_NOREPLACE.
KORLA_EXPORT int RenameInDrives(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags = 0);
KORLA_EXPORT int SymlinkInDrives(const std::string& target, const std::filesystem::path& link);

// Where a path leads, every link on it resolved, while it stays inside the
// drives; nothing for a path that does not exist or leads out (errno says).
KORLA_EXPORT std::optional<std::filesystem::path> RealPathInDrives(const std::filesystem::path& host);

struct DriveEntry {
  std::string name;
  struct stat st;  // the entry itself, a link not followed
};
// The entries of a folder, "." and ".." left out.
KORLA_EXPORT std::optional<std::vector<DriveEntry>> ListInDrives(const std::filesystem::path& folder);

// A whole file's bytes (nothing, EFBIG, for a file larger than the limit),
// and a whole file written anew.
KORLA_EXPORT std::optional<std::string> ReadFileInDrives(const std::filesystem::path& host,
                                                         std::size_t limit = static_cast<std::size_t>(-1));
KORLA_EXPORT bool WriteFileInDrives(const std::filesystem::path& host, std::string_view bytes);
// Makes a folder and the folders above it that are missing.
KORLA_EXPORT bool CreateFoldersInDrives(const std::filesystem::path& host);
// Removes a file, a link or a folder with everything in it; links inside are
// removed, never followed. True when nothing is left.
KORLA_EXPORT bool RemoveTreeInDrives(const std::filesystem::path& host);

}  // namespace korla::machine

// Windows share modes between opens of a file, in this and other processes.
//
// Each open holds shared open-file-description locks on marker bytes far
// beyond any file data: one per kind of access it has and one per kind of
// access it refuses to share. A new open conflicts when someone refuses what
// it asks for, or when it refuses what someone has. The kernel drops the
// locks when the last descriptor of an open goes away, even when a process
// dies. They are advisory and do not touch the file's bytes.
#pragma once

#include <filesystem>

#include "platform/kernel/types.h"

namespace korla::kernel::files {

enum class Access { kRead = 0, kWrite = 1, kDelete = 2 };

struct ShareRequest {
  bool read = false, write = false, del = false;
  DWORD share = 0;  // FILE_SHARE_*
};

// Checks the request against the other opens of the file and, when it fits,
// marks `fd` (open for reading) with it. False with ERROR_SHARING_VIOLATION.
bool ClaimShare(int fd, const ShareRequest& request);
// Whether an open of the file refuses to share `access` (to a delete, a
// rename or a write by name); false for a file that is not there.
bool RefusedByAnOpen(const std::filesystem::path& host, Access access);

}  // namespace korla::kernel::files

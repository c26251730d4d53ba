// The machine's clipboard: one for every process of the machine, kept in its
// runtime folder. The contents change under a lock file. A process one of
// whose threads has the clipboard open holds a second lock file, which the
// kernel drops when the process dies.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::user {

struct ClipboardContents {
  std::uint64_t sequence = 0;  // changes with every change of the contents
  std::vector<std::pair<UINT, std::vector<BYTE>>> formats;  // in the order they were put
  const std::vector<BYTE>* Find(UINT format) const;
};

ClipboardContents ReadClipboard();
// Empties the clipboard; the new sequence, or nullopt when it cannot be written.
std::optional<std::uint64_t> EmptyStoredClipboard();
// The sequence of the contents a change found, and the new one.
struct ClipboardChange {
  std::uint64_t before = 0;
  std::uint64_t after = 0;
};
// Puts the data of one format in place of what that format had; nullopt when
// it cannot be written.
std::optional<ClipboardChange> StoreClipboardFormat(UINT format, std::vector<BYTE> data);

// Takes the lock of an open clipboard when no other process holds it: a file
// descriptor to close on closing the clipboard, or -1.
int TryTakeClipboardOpenLock();

}  // namespace korla::user

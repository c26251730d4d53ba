// The message channel of a process: a Unix datagram socket in the machine's
// runtime folder (user/ports/<pid>), served by a thread of the process. Other
// processes of the machine send it requests about this process's windows; it
// answers each on a thread of its own, so a request may wait for a window's
// thread without holding up the others.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/user/user_types.h"
#include "platform/user/wire.h"

namespace korla::user {

enum class Request : std::uint32_t {
  kTopLevelWindows = 1,
  kWindowInfo,
  kSend,
  kPost,
  kShowWindow,
  kSetWindowPos,
  kSetForeground,
  kGetProp,
  kAutomation,
  kPointer,
};

// Serves one request of another process: reads its body from `in`, writes
// the answer to `out`. Runs on a thread made for the request.
void ServeRequest(Request kind, WireReader& in, WireWriter& out);

// Opens this process's channel on the current machine, once.
void OpenChannel();

// Sends a request to another process and waits up to `timeout` machine
// milliseconds for the answer, handling messages sent to this thread
// meanwhile. nullopt when the process is gone or did not answer in time.
std::optional<std::vector<char>> CallProcess(DWORD processId, Request kind, const WireWriter& body, DWORD timeout);

// The processes of the machine, other than this one, that have a channel.
std::vector<DWORD> ProcessesWithChannels();

// The process that made a window handle, from the machine's handle table;
// 0 when unknown.
DWORD ProcessOfHandle(HWND window);

}  // namespace korla::user

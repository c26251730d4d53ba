// The message channel of a process: a Unix datagram socket in the machine's
// runtime folder (user/ports/<pid>), served by a thread of the process. Other
// processes of the machine send it requests about this process's windows.
// The serving thread answers queries and posts itself; a request that may
// wait for a window's thread is answered on a thread of its own, so that it
// does not hold up the others; a bounded number run at once, fewer for one
// sender, so that a sender whose requests wait without end leaves room for
// the others; a request beyond them is refused with an empty answer.
//
// The sender of a datagram is the process the socket names (its credentials),
// never what the datagram says; a reply counts only from the process asked,
// and a caller stops waiting when that process ends. An answer too long for
// a datagram (a picture) travels in a sealed memory file passed with it.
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
// the answer to `out`. What it returns, if anything, runs once the answer is
// on its way (a post queues its message then, so that a receiver that acts
// on it and ends has answered first).
std::function<void()> ServeRequest(Request kind, WireReader& in, WireWriter& out);

// Requests that read or change only this process's tables, answered by the
// serving thread itself; the others get a thread each.
bool AnsweredAtOnce(Request kind);

// Opens this process's channel on the current machine, once.
void OpenChannel();

// Sends a request to another process and waits up to `timeout` machine
// milliseconds for the answer, handling messages sent to this thread
// meanwhile. nullopt when the process is gone, ended before answering or did
// not answer in time; `endedServing`, when given, tells whether it ended
// after it had taken the request (the request may have ended it).
std::optional<std::vector<char>> CallProcess(DWORD processId, Request kind, const WireWriter& body, DWORD timeout,
                                             bool* endedServing = nullptr);

// The processes of the machine, other than this one, that have a channel.
std::vector<DWORD> ProcessesWithChannels();

// The process that made a window handle, from the machine's handle table;
// 0 when unknown.
DWORD ProcessOfHandle(HWND window);

}  // namespace korla::user

// The message filter of a process: the window messages that processes of a
// lower integrity level may send or post to its windows. The machine has one
// integrity level, so every message passes anyway; each process's filter is
// kept in the machine's runtime folder, so that a test or a tool sees what a
// program let through.
#pragma once

#include <vector>

#include "platform/user/user_types.h"

#define MSGFLT_ADD 1
#define MSGFLT_REMOVE 2

// Adds the message to the calling process's filter or takes it out; FALSE
// with ERROR_INVALID_PARAMETER for another flag.
WINAPI_EXPORT BOOL WINAPI ChangeWindowMessageFilter(UINT message, DWORD flag);

namespace korla::user {

// The messages that a running process let through its filter, ascending;
// none for a process that never changed its filter or has ended.
KORLA_EXPORT std::vector<UINT> MessagesLetThrough(DWORD processId);

}  // namespace korla::user

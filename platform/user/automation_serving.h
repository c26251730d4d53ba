// The automation's requests between processes: an action on another
// program's window runs in that program, as the local action would.
#pragma once

#include "platform/user/user_types.h"
#include "platform/user/wire.h"

namespace korla::user {

void ServeAutomation(WireReader& in, WireWriter& out);

}  // namespace korla::user

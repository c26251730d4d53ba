// Which messages may travel to a window of another process. A pointer means
// nothing in another process, so a message whose parameters carry one crosses
// only where the channel carries what it points to (the texts of WM_SETTEXT,
// WM_GETTEXT and WM_SETTINGCHANGE); the others cross when their parameters are
// plain values. Both sides ask: the sender to fail as Windows does, the
// receiver because a datagram may come from anyone.
#pragma once

#include "platform/user/user_types.h"

namespace korla::user {

enum class Crossing {
  kValues,  // wParam and lParam travel as they are
  kText,    // the channel carries the text lParam points to
  kRefused,
};

Crossing CrossingOf(UINT message, LPARAM lParam);

// The longest text the channel carries in one answer (WM_GETTEXT's buffer).
inline constexpr std::size_t kMaxRemoteText = 256 * 1024;

}  // namespace korla::user

// What the automation's files share: looking up controls and their threads,
// and the requests that carry an action to the process that owns the window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/clock.h"
#include "platform/user/automation.h"
#include "platform/user/mouse.h"
#include "platform/user/window.h"
#include "platform/user/wire.h"

namespace korla::automation {

inline DWORD ThreadOf(HWND window) { return GetWindowThreadProcessId(window, nullptr); }
std::u16string ClassOf(HWND window);
std::u16string TextOf(HWND window);
// A control of the window by its id, also inside its pages (the child
// dialogs of a property sheet); a visible one before a hidden one.
HWND ControlOf(HWND window, int id);

enum class Op : std::uint32_t {
  kReadControls = 1,
  kReadControl,
  kSetText,
  kClick,
  kCheck,
  kPressKey,
  kType,
  kReadMessageBox,
  kSettle,
  kPicture,
  kChooseItem,
  kToolTip,
  kReadMenu,
  kChooseMenuItem,
  kChooseMenuPath,
  kSubMenuWindow,
  kMoveMouse,
  kClickAt,
  kDoubleClickAt,
  kDrag,
  kHover,
  kScroll,
  kReadSystemMenu,
  kClickCloseBox,
  kChooseItems,
  kClickItem,
};

// Several texts travel as one, each ended by a zero character.
std::u16string JoinTexts(const std::vector<std::u16string>& texts);
std::vector<std::u16string> SplitTexts(const std::u16string& joined);

void WriteControl(user::WireWriter& out, const Control& control);
Control ReadControlFrom(user::WireReader& in);
void WriteMenuEntry(user::WireWriter& out, const MenuEntry& entry);
MenuEntry ReadMenuEntry(user::WireReader& in);

// The answer of the process that owns a window to an automation request;
// none when the window is ours or that process did not answer. When it ended
// while acting, the action is what ended it (an OK, a Close): `programEnded`.
struct Forwarded : std::optional<std::vector<char>> {
  bool programEnded = false;
};

// Runs an automation request in the process that owns the window. `position`
// is where a scroll bar's thumb is to go.
Forwarded Forward(HWND window, Op op, int id = 0, std::uint32_t state = 0, std::u16string_view text = {},
                  DWORD timeout = kDefaultTimeout, int position = 0);
// An action's answer: done, or done and the program ended.
bool ForwardedOk(const Forwarded& reply);

// The bound of a message automation sends to a window, never shorter on the
// host's clock; SettleThread floors the settling that follows itself.
inline DWORD ActionTimeout() { return clock::AtLeastHostMs(kDefaultTimeout); }

// A point travels to another process packed as a Windows LPARAM packs it.
inline std::uint32_t Packed(POINT point) { return static_cast<std::uint32_t>(MAKELONG(point.x, point.y)); }
inline POINT Unpacked(std::uint32_t value) { return POINT{GET_X_LPARAM(value), GET_Y_LPARAM(value)}; }

}  // namespace korla::automation

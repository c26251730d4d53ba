// The automation interface: tests and tools find windows of every process of
// the machine, read their controls and act on them as a person would. Each
// action is posted to the window's thread and waits until that thread has
// handled it (or has gone into a modal loop because of it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/user_types.h"

namespace korla::automation {

struct Window {
  HWND handle = nullptr;
  DWORD processId = 0;
  std::u16string className;
  std::u16string text;
  bool visible = false;  // shown with a size: seen by a person (Seen)
  bool enabled = false;
};

struct Control {
  HWND handle = nullptr;
  int id = 0;
  std::u16string className;
  std::u16string text;
  DWORD style = 0;
  bool visible = false;
  bool enabled = false;
  bool focused = false;
  UINT check = 0;                    // buttons: BST_*
  std::vector<std::u16string> items;  // list and combo boxes, tabs, list view rows
  int selection = -1;                 // index of the chosen item, or -1
  HANDLE picture = nullptr;           // statics and buttons: the bitmap or icon shown (a handle of the control's process)
  int horizontalScroll = 0;           // positions of its scroll bars
  int verticalScroll = 0;
  RECT rect{};                        // where it is, in the client coordinates of the window it was read from
  int low = 0, high = 0, position = 0;         // progress bars and trackbars: range and position
  std::vector<int> selected;                   // list views: every selected row
  std::vector<UINT> checks;                    // list views with check boxes: each row's BST_CHECKED or BST_UNCHECKED
  std::vector<std::vector<std::u16string>> cells;  // list views: each row's cells, its item first
};

struct MenuEntry {
  std::u16string text;
  UINT id = 0;
  bool enabled = false;
  bool checked = false;
  bool isDefault = false;
  bool separator = false;
};

struct MessageBoxContent {
  std::u16string text;
  std::u16string caption;
  UINT flags = 0;
};

// Machine milliseconds the actions and waits allow by default.
inline constexpr DWORD kDefaultTimeout = 10000;
// Machine milliseconds a test gives another process or thread to show or
// settle a window: only a guard against a hang, as a busy machine may take
// many times the usual time; never fewer host milliseconds, whatever the
// machine clock's pace.
KORLA_EXPORT DWORD HangGuard();

// Whether a person sees a top-level window: it is shown and has a size (a
// window shown at 0 by 0, as a monitor kept in the tray is, shows nothing).
KORLA_EXPORT bool Seen(HWND window);
// Top-level windows of every process of the machine, topmost first.
KORLA_EXPORT std::vector<Window> ListWindows();
// The controls of a window (its descendants), in tab order.
KORLA_EXPORT std::vector<Control> ReadControls(HWND window);
KORLA_EXPORT std::optional<Control> ReadControl(HWND window, int id);

// Waits on the machine's clock for a top-level window of this class and title
// (nullptr: any) that a person sees, or for a condition; nullptr / false on
// time-out.
// A window waited for without a time-out is one that is to come: the wait
// lasts as long as the hang guard, so that a window a busy machine shows late
// is still there to be worked rather than left open by a test gone on.
KORLA_EXPORT HWND WaitForWindow(LPCWSTR className, LPCWSTR title, DWORD timeout = HangGuard());
KORLA_EXPORT bool WaitFor(const std::function<bool()>& condition, DWORD timeout = kDefaultTimeout);

KORLA_EXPORT bool SetText(HWND window, int id, std::u16string_view text);
// Clicks a control with the mouse, in its middle (a link control on its
// first link): fails for a disabled or hidden control.
KORLA_EXPORT bool Click(HWND window, int id);
// Clicks a check box or radio button until it shows `state`.
KORLA_EXPORT bool Check(HWND window, int id, UINT state);
// Chooses an item by its text as a person would: a tab of a tab control, an
// item of a list box or combo box; false for other controls.
KORLA_EXPORT bool ChooseItem(HWND window, int id, std::u16string_view item);
// Selects several rows of a list view by their texts as a person would: a
// click on the first, Ctrl and a click on each of the others. False when one
// is not there, or for more than one row of a list without multiple selection.
KORLA_EXPORT bool ChooseItems(HWND window, int id, const std::vector<std::u16string>& items);
// Keys held down while another is pressed.
inline constexpr UINT kShift = 1;
inline constexpr UINT kControl = 2;

// Clicks one row of a list view by its text as a person would, with Shift
// and Ctrl held as `held` says: Ctrl adds or takes away the row, Shift selects
// the rows from the last one clicked without it (in a list with multiple
// selection). False when the row is not there or the list is disabled.
KORLA_EXPORT bool ClickItem(HWND window, int id, std::u16string_view item, UINT held = 0);

// Presses and releases a key in the window's thread's focus window, with
// Shift and Ctrl held as `held` says (kShift, kControl): Ctrl+C is
// PressKey(window, 'C', kControl).
KORLA_EXPORT bool PressKey(HWND window, WORD key, UINT held = 0);
// Types characters into the window's thread's focus window.
KORLA_EXPORT bool Type(HWND window, std::u16string_view text);

// The mouse, moved as a person moves it. Points are in the client
// coordinates of `window`: the pointer goes to that point of the screen, and
// the window under it (or the window that captured the mouse) gets the
// messages. Each waits until they have been handled; false when `window` is
// not there.
enum class MouseButton { kLeft, kRight };
KORLA_EXPORT bool MoveMouse(HWND window, POINT point);
KORLA_EXPORT bool ClickAt(HWND window, POINT point, MouseButton button = MouseButton::kLeft);
KORLA_EXPORT bool DoubleClickAt(HWND window, POINT point);
// Presses the left button at `from`, moves the pointer to `to` in steps and
// releases it there.
KORLA_EXPORT bool Drag(HWND window, POINT from, POINT to);
// Moves the pointer to the point and lets it rest there, on the machine's
// clock, until the window under it has had its hover time.
KORLA_EXPORT bool Hover(HWND window, POINT point);
// The cursor the pointer shows (compare with LoadCursorW(nullptr, IDC_HAND));
// nullptr when it is hidden.
KORLA_EXPORT HCURSOR ReadCursor();

// Clicks a part of a control's scroll bar (SB_VERT or SB_HORZ) with the
// mouse, as a person would: an arrow (SB_LINEUP, SB_LINEDOWN), the track
// beside the thumb (SB_PAGEUP, SB_PAGEDOWN), or the thumb dragged to where
// `position` shows it (SB_THUMBPOSITION; the nearest a pixel reaches when
// positions outnumber the track's pixels); SB_TOP and SB_BOTTOM as the bar's
// menu offers them. The control gets the WM_VSCROLL or WM_HSCROLL messages
// the bar sends. Fails for a hidden or disabled control, a bar not shown,
// disabled or of no use, an arrow that is disabled, and a track with no room
// on that side of the thumb.
KORLA_EXPORT bool Scroll(HWND window, int id, int bar, WORD code, int position = 0);

// The machine's clipboard as text (CF_UNICODETEXT): nullopt when it holds
// no text or another window has it open. Setting it empties it first, as a
// program copying text would.
KORLA_EXPORT std::optional<std::u16string> ClipboardText();
KORLA_EXPORT bool SetClipboardText(std::u16string_view text);

// The items of a pop-up menu being tracked (a window of the class "#32768",
// found with WaitForWindow(u"#32768", nullptr)).
KORLA_EXPORT std::vector<MenuEntry> ReadMenu(HWND menuWindow);
// Clicks the item of that text ('&' marks ignored); false for a grayed item,
// a separator or a text not there. An item that opens a sub-menu opens it
// beside the menu, in a window SubMenuWindow gives.
KORLA_EXPORT bool ChooseMenuItem(HWND menuWindow, std::u16string_view text);
// Follows item texts through sub-menus: each but the last opens its sub-menu,
// in which the next is looked for; the last is clicked.
KORLA_EXPORT bool ChooseMenuPath(HWND menuWindow, const std::vector<std::u16string>& path);
// The window of the sub-menu open beside a menu window, or nullptr.
KORLA_EXPORT HWND SubMenuWindow(HWND menuWindow);

// The items of a window's window menu (system menu) with their states: its
// own copy when the program made one, else the standard one; empty for a
// window without one.
KORLA_EXPORT std::vector<MenuEntry> ReadSystemMenu(HWND window);
// Clicks the close box on the window's caption; false when the caption shows
// none or it is grey (Close grayed in the window menu).
KORLA_EXPORT bool ClickCloseBox(HWND window);

// The tip a person sees when hovering over a control: asked of the tool tips
// that have a tool for it; nullopt when none is active there.
KORLA_EXPORT std::optional<std::u16string> ReadToolTip(HWND window, int id);

KORLA_EXPORT std::optional<MessageBoxContent> ReadMessageBox(HWND box);
KORLA_EXPORT bool AnswerMessageBox(HWND box, int buttonId);

// A picture of the window and its controls as they look now, drawn by the
// window's own program and handed back as the bytes of a PNG file: the
// program never writes a file for it.
enum class PictureOutcome : std::uint32_t {
  kNotTaken,  // no such window, or its program did not answer
  kTaken,
  kNoSize,  // the window is there but has no width or no height
};
struct Picture {
  PictureOutcome outcome = PictureOutcome::kNotTaken;
  std::vector<std::uint8_t> png;  // when taken
};
KORLA_EXPORT Picture TakePicture(HWND window);
// Takes the picture and writes it to a file of the caller's (a relative path
// is the caller's); false when none was taken or the file cannot be written.
KORLA_EXPORT bool SavePicture(HWND window, const std::filesystem::path& path);

// Waits until the window's thread has handled everything posted to it so far.
KORLA_EXPORT bool Settle(HWND window, DWORD timeout = kDefaultTimeout);

}  // namespace korla::automation

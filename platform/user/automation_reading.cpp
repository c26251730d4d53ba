// What the automation reads of windows: the top-level windows of every
// process, a window's controls with their state, items and place, the tip a
// tool tip shows and a message box's text.
#include <algorithm>

#include "platform/kernel/text.h"
#include "platform/user/automation_internal.h"
#include "platform/user/common_controls.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/header.h"
#include "platform/user/list_controls.h"
#include "platform/user/list_view.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/remote_messages.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/tool_tip.h"
#include "platform/user/window.h"
#include "platform/user/window_table.h"

namespace korla::automation {
namespace {

HANDLE PictureOf(HWND handle, const std::u16string& className, DWORD style) {
  if (text::EqualsNoCase(className, u"Static") && ((style & SS_TYPEMASK) == SS_BITMAP || (style & SS_TYPEMASK) == SS_ICON)) {
    UINT type = (style & SS_TYPEMASK) == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    return reinterpret_cast<HANDLE>(SendMessageW(handle, STM_GETIMAGE, type, 0));
  }
  if (text::EqualsNoCase(className, u"Button") && (style & (BS_BITMAP | BS_ICON)))
    return reinterpret_cast<HANDLE>(SendMessageW(handle, BM_GETIMAGE, (style & BS_ICON) ? IMAGE_ICON : IMAGE_BITMAP, 0));
  return nullptr;
}

std::u16string CellText(HWND list, int row, int column) {
  WCHAR buffer[256] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 256;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

// A list view's rows: their items and cells, which are selected and checked.
void ReadListView(HWND list, Control& control) {
  auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  auto header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  int columns = std::max(1, header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1);
  bool checkBoxes = SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES;
  for (int i = 0; i < count; ++i) {
    std::vector<std::u16string> row;
    for (int column = 0; column < columns; ++column) row.push_back(CellText(list, i, column));
    control.items.push_back(row.front());
    control.cells.push_back(std::move(row));
    if (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED) control.selected.push_back(i);
    if (checkBoxes)
      control.checks.push_back((SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) >> 12) == 2
                                   ? BST_CHECKED
                                   : BST_UNCHECKED);
  }
  control.selection = control.selected.empty() ? -1 : control.selected.front();
}

// A control as seen from `window`, one of its ancestors.
Control Describe(HWND window, HWND handle) {
  Control control;
  control.handle = handle;
  GetClientRect(handle, &control.rect);
  MapWindowPoints(handle, window, reinterpret_cast<LPPOINT>(&control.rect), 2);
  control.id = GetDlgCtrlID(handle);
  control.className = ClassOf(handle);
  control.text = TextOf(handle);
  control.style = static_cast<DWORD>(GetWindowLongW(handle, GWL_STYLE));
  control.visible = IsWindowVisible(handle);
  control.enabled = IsWindowEnabled(handle);
  HWND focus = user::FocusOfThread(GetWindowThreadProcessId(handle, nullptr));
  // A drop-down combo box has the focus while its field does.
  control.focused = focus == handle || (focus && text::EqualsNoCase(control.className, u"ComboBox") && GetParent(focus) == handle);
  control.horizontalScroll = GetScrollPos(handle, SB_HORZ);
  control.verticalScroll = GetScrollPos(handle, SB_VERT);
  if (text::EqualsNoCase(control.className, u"Button")) control.check = static_cast<UINT>(SendMessageW(handle, BM_GETCHECK, 0, 0));
  control.picture = PictureOf(handle, control.className, control.style);
  if (text::EqualsNoCase(control.className, WC_TABCONTROLW)) {
    auto count = static_cast<int>(SendMessageW(handle, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR buffer[256] = {};
      TCITEMW item{TCIF_TEXT, 0, 0, buffer, 256, 0, 0};
      SendMessageW(handle, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      control.items.emplace_back(buffer);
    }
    control.selection = static_cast<int>(SendMessageW(handle, TCM_GETCURSEL, 0, 0));
  }
  if (text::EqualsNoCase(control.className, WC_LISTVIEWW)) ReadListView(handle, control);
  if (text::EqualsNoCase(control.className, PROGRESS_CLASSW)) {
    control.low = static_cast<int>(SendMessageW(handle, PBM_GETRANGE, TRUE, 0));
    control.high = static_cast<int>(SendMessageW(handle, PBM_GETRANGE, FALSE, 0));
    control.position = static_cast<int>(SendMessageW(handle, PBM_GETPOS, 0, 0));
  }
  if (text::EqualsNoCase(control.className, TRACKBAR_CLASSW)) {
    control.low = static_cast<int>(SendMessageW(handle, TBM_GETRANGEMIN, 0, 0));
    control.high = static_cast<int>(SendMessageW(handle, TBM_GETRANGEMAX, 0, 0));
    control.position = static_cast<int>(SendMessageW(handle, TBM_GETPOS, 0, 0));
  }
  bool list = text::EqualsNoCase(control.className, u"ListBox"), combo = text::EqualsNoCase(control.className, u"ComboBox");
  if (list || combo) {
    auto count = static_cast<int>(SendMessageW(handle, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
    // An owner-drawn control without strings holds only data: its items read as empty texts.
    DWORD ownerDraw = list ? LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE : CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE;
    bool strings = !(control.style & ownerDraw) || (control.style & (list ? LBS_HASSTRINGS : CBS_HASSTRINGS));
    for (int i = 0; i < count && !strings; ++i) control.items.emplace_back();
    for (int i = 0; i < count && strings; ++i) {
      auto length = SendMessageW(handle, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      std::u16string item(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, u'\0');
      SendMessageW(handle, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
      item.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
      control.items.push_back(std::move(item));
    }
    control.selection = static_cast<int>(SendMessageW(handle, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
  }
  return control;
}

}  // namespace

std::u16string ClassOf(HWND window) {
  WCHAR name[256];
  int length = GetClassNameW(window, name, 256);
  return std::u16string(name, static_cast<std::size_t>(length));
}

std::u16string TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, ActionTimeout(), &length)) return {};
  // The length is the window's own word: the text read is at most what one answer carries.
  std::u16string text(std::min<DWORD_PTR>(length, user::kMaxRemoteText) + 1, u'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                      ActionTimeout(), &copied);
  text.resize(std::min<DWORD_PTR>(copied, text.size() - 1));
  return text;
}

HWND ControlOf(HWND window, int id) {
  struct Search {
    int id;
    HWND visible = nullptr;
    HWND hidden = nullptr;
  } search{id};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) {
        auto* s = reinterpret_cast<Search*>(param);
        if (GetDlgCtrlID(child) != s->id) return TRUE;
        (IsWindowVisible(child) ? s->visible : s->hidden) = child;
        return s->visible ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.visible ? search.visible : search.hidden;
}

std::vector<Window> ListWindows() {
  std::vector<Window> windows;
  EnumWindows(
      [](HWND handle, LPARAM param) {
        Window window;
        window.handle = handle;
        GetWindowThreadProcessId(handle, &window.processId);
        window.className = ClassOf(handle);
        window.text = TextOf(handle);
        window.visible = Seen(handle);
        window.enabled = IsWindowEnabled(handle);
        reinterpret_cast<std::vector<Window>*>(param)->push_back(std::move(window));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::vector<Control> ReadControls(HWND window) {
  if (auto reply = Forward(window, Op::kReadControls)) {
    user::WireReader in(reply->data(), reply->size());
    std::vector<Control> controls;
    for (std::uint32_t count = in.Count(); count > 0 && in.ok(); --count) controls.push_back(ReadControlFrom(in));
    return controls;
  }
  std::vector<HWND> handles;
  EnumChildWindows(
      window, [](HWND handle, LPARAM param) { reinterpret_cast<std::vector<HWND>*>(param)->push_back(handle); return TRUE; },
      reinterpret_cast<LPARAM>(&handles));
  std::vector<Control> controls;
  for (HWND handle : handles) controls.push_back(Describe(window, handle));
  return controls;
}

std::optional<Control> ReadControl(HWND window, int id) {
  if (auto reply = Forward(window, Op::kReadControl, id)) {
    user::WireReader in(reply->data(), reply->size());
    if (!in.U32()) return std::nullopt;
    return ReadControlFrom(in);
  }
  HWND control = ControlOf(window, id);
  if (!control) return std::nullopt;
  return Describe(window, control);
}

std::optional<std::u16string> ReadToolTip(HWND window, int id) {
  if (auto reply = Forward(window, Op::kToolTip, id)) {
    user::WireReader in(reply->data(), reply->size());
    if (!in.U32()) return std::nullopt;
    return in.Text();
  }
  HWND control = ControlOf(window, id);
  if (!control) return std::nullopt;
  std::vector<HWND> tips;
  {
    std::lock_guard guard(user::TableLock());
    for (HWND handle : user::TopLevelWindowsLocked())
      if (auto tip = user::FindWindowLocked(handle); tip && tip->windowClass->name == TOOLTIPS_CLASSW) tips.push_back(handle);
  }
  for (HWND tip : tips) {
    std::u16string text;
    DWORD_PTR found = 0;
    if (SendMessageTimeoutW(tip, user::kToolTipTextMessage, reinterpret_cast<WPARAM>(control), reinterpret_cast<LPARAM>(&text),
                            SMTO_NORMAL, ActionTimeout(), &found) &&
        found)
      return text;
  }
  return std::nullopt;
}

std::optional<MessageBoxContent> ReadMessageBox(HWND box) {
  if (auto reply = Forward(box, Op::kReadMessageBox)) {
    user::WireReader in(reply->data(), reply->size());
    if (!in.U32()) return std::nullopt;
    MessageBoxContent content;
    content.text = in.Text();
    content.caption = in.Text();
    content.flags = in.U32();
    return content;
  }
  HANDLE flags = GetPropW(box, user::kMessageBoxFlagsProperty);
  HWND textControl = GetDlgItem(box, user::kMessageBoxTextId);
  if (!textControl) return std::nullopt;
  return MessageBoxContent{TextOf(textControl), TextOf(box), static_cast<UINT>(reinterpret_cast<ULONG_PTR>(flags))};
}

}  // namespace korla::automation

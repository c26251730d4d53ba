#include "platform/user/message_box.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/line_breaks.h"
#include "platform/kernel/system_texts.h"
#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/template_writer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace korla::user {
namespace {

struct ButtonSpec {
  int id;
  system_texts::Text text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
  using enum system_texts::Text;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, kOk}, {IDCANCEL, kCancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, kAbort}, {IDRETRY, kRetry}, {IDIGNORE, kIgnore}};
    case MB_YESNOCANCEL: return {{IDYES, kYes}, {IDNO, kNo}, {IDCANCEL, kCancel}};
    case MB_YESNO: return {{IDYES, kYes}, {IDNO, kNo}};
    case MB_RETRYCANCEL: return {{IDRETRY, kRetry}, {IDCANCEL, kCancel}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, kCancel}, {IDTRYAGAIN, kTryAgain}, {IDCONTINUE, kContinue}};
    default: return {{IDOK, kOk}};
  }
}

// The system icon a message box shows beside its text; nullptr for none.
LPCWSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

// How many average character widths a character takes: two for the
// full-width letters of Chinese, Japanese and Korean, one for the others.
std::size_t ColumnsOf(char16_t c) { return gdi::IsWideCharacter(c) ? 2 : 1; }

std::vector<BYTE> BuildTemplate(std::u16string_view text, std::u16string_view caption, UINT type) {
  auto buttons = ButtonsOf(type);
  std::size_t lines = 1, longest = 0, current = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      ++lines;
      current = 0;
    } else {
      current += ColumnsOf(c);
      longest = std::max(longest, current);
    }
  }
  constexpr short kButtonWidth = 50, kButtonHeight = 14, kGap = 6, kMargin = 10;
  constexpr short kIconWidth = 22, kIconHeight = 20;  // the system's icon size in the box's dialog units
  const bool icon = IconOf(type) != nullptr;
  const short textLeft = static_cast<short>(kMargin + (icon ? kIconWidth + kGap : 0));
  short buttonsWidth = static_cast<short>(buttons.size() * (kButtonWidth + kGap) - kGap);
  short width = static_cast<short>(std::clamp<std::size_t>(std::max<std::size_t>(longest * 4 + textLeft + kMargin, buttonsWidth + 2 * kMargin), 120, 320));
  short textHeight = static_cast<short>(std::max<std::size_t>(lines * 8, icon ? kIconHeight : 0));
  short height = static_cast<short>(kMargin + textHeight + kMargin + kButtonHeight + kGap);
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  // A right-to-left box is mirrored (its controls inherit the layout) and reads
  // right to left; MB_RIGHT puts the text at the right as a person sees it,
  // which in the mirrored box is the text's logical left.
  bool rtl = type & MB_RTLREADING;
  DWORD exStyle = ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0) | ((type & MB_RIGHT) ? WS_EX_RIGHT : 0) |
                  (rtl ? WS_EX_LAYOUTRTL | WS_EX_RTLREADING : 0);
  bool seenRight = type & MB_RIGHT;
  TemplateWriter out;
  out.Header(style, exStyle, static_cast<WORD>(buttons.size() + (icon ? 2 : 1)), width, height, caption);
  if (icon) out.Item(SS_ICON, kMargin, kMargin, kIconWidth, kIconHeight, kMessageBoxIconId, 0x82, u"");
  out.Item(SS_NOPREFIX | (seenRight != rtl ? SS_RIGHT : SS_LEFT), textLeft, kMargin,
           static_cast<short>(width - textLeft - kMargin), textHeight, kMessageBoxTextId, 0x82, text,
           rtl ? WS_EX_RTLREADING : 0);
  std::size_t defaultIndex = std::min<std::size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
  short x = static_cast<short>((width - buttonsWidth) / 2), y = static_cast<short>(height - kGap - kButtonHeight);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    DWORD buttonStyle = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    out.Item(buttonStyle, static_cast<short>(x + i * (kButtonWidth + kGap)), y, kButtonWidth, kButtonHeight,
             static_cast<DWORD>(buttons[i].id), 0x80, system_texts::Of(buttons[i].text));
  }
  return out.bytes();
}

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto type = static_cast<UINT>(lParam);
      SetPropW(box, kMessageBoxFlagsProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(type)));
      if (LPCWSTR icon = IconOf(type)) SendDlgItemMessageW(box, kMessageBoxIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon)), 0);
      auto buttons = ButtonsOf(type);
      std::size_t defaultIndex = std::min<std::size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
      SendMessageW(box, DM_SETDEFID, static_cast<WPARAM>(buttons[defaultIndex].id), 0);
      SetFocus(GetDlgItem(box, buttons[defaultIndex].id));
      return FALSE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      auto type = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(GetPropW(box, kMessageBoxFlagsProperty)));
      if (id == IDCANCEL && !GetDlgItem(box, IDCANCEL)) {
        // Esc or the close box: only a lone OK button stands for Cancel.
        if ((type & MB_TYPEMASK) == MB_OK) EndDialog(box, IDOK);
        return TRUE;
      }
      if (GetDlgItem(box, id)) EndDialog(box, id);
      return TRUE;
    }
    case WM_NCDESTROY:
      RemovePropW(box, kMessageBoxFlagsProperty);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if ((type & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  auto bytes = BuildTemplate(korla::text::View(text), caption ? korla::text::View(caption) : korla::system_texts::Of(korla::system_texts::Text::kError), type);
  auto result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                        MessageBoxProc, static_cast<LPARAM>(type));
  return result < 0 ? 0 : static_cast<int>(result);
}

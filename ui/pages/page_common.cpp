/*
 * Helpers the document pages share. They load a page's title and labels from the language module
 * the caller passes, open context help and answer the apply, reset and help notifications alike.
 * They build tool-tip texts from several reasons, and fill, search, read and widen combo boxes.
 * FillChoiceList stores each entry's value as item data so that FindItemByData can map a value
 * back to a position.
 */
#include "ui/pages/page_common.h"

#include <algorithm>
#include <string>

#include "ui/devmode/fixed_text.h"
#include "ui/dll/apply_settings.h"
#include "ui/lang/lang_string.h"
#include "ui/pages/page_messages.h"

namespace korla::ui {
namespace {

constexpr UINT kJointId = 408;
constexpr int kTipChars = 1024;

}  // namespace

void SetPageTexts(HWND page, HMODULE language, UINT titleId, ControlStrings labels) {
  WCHAR text[256];
  // A title that does not load leaves the page's caption as it is, and the labels are still set.
  if (LoadStringW(language, titleId, text, 256) > 0) SetWindowTextW(page, text);
  for (auto [id, string] : labels)
    if (HWND control = GetDlgItem(page, id); control && LoadStringW(language, string, text, 256) > 0)
      SetWindowTextW(control, text);
}

void ShowContextHelp(HWND page, const HELPINFO& info, ControlContexts contexts) {
  for (auto [id, context] : contexts)
    if (info.iCtrlId == id) ShowHelpTopic(page, context);
}

void EnableControls(HWND page, std::span<const int> ids, bool enable) {
  for (int id : ids) EnableWindow(GetDlgItem(page, id), enable);
}

std::optional<LRESULT> OnCommonSheetNotify(HWND page, DriverUIData* data, UINT code, DWORD helpContext) {
  switch (code) {
    case PSN_APPLY:
      return ApplySheetSettings(page, data);
    case PSN_RESET:
      data->Applied = 0;
      return 0;
    case PSN_HELP:
      ShowHelpTopic(page, helpContext);
      return 1;
    default:
      // Any other code yields nullopt so that the calling page handles the notification itself.
      return std::nullopt;
  }
}

void SetJoinedTipText(NMTTDISPINFOW& info, HMODULE language, const std::vector<UINT>& reasons) {
  std::vector<std::u16string> texts;
  for (UINT reason : reasons) {
    WCHAR part[kTipChars];
    LoadLangString(language, reason, part, kTipChars);
    texts.emplace_back(FieldText(part));
  }
  // Loaded strings are joined by the overload that takes texts, so both overloads share one
  // joining rule.
  SetJoinedTipText(info, language, texts);
}

void SetJoinedTipText(NMTTDISPINFOW& info, HMODULE language, const std::vector<std::u16string>& reasons) {
  // The tip reads the text after the notification returns.
  static thread_local WCHAR text[kTipChars];
  // The joint string goes before every reason but the first: reasons A, B, C give A joint B joint
  // C, and an empty list gives an empty tip.
  std::u16string joined;
  for (const std::u16string& reason : reasons) {
    if (!joined.empty()) {
      WCHAR joint[10];
      LoadLangString(language, kJointId, joint, 10);
      joined += joint;
    }
    joined += reason;
  }
  // The buffer is thread_local, so pages on different threads do not write into each other's tip
  // text.
  CopyToField(text, joined);
  info.lpszText = text;
}

void FillChoiceList(HWND page, int id, HMODULE language, std::span<const ChoiceEntry> entries) {
  SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    WCHAR text[256];
    LoadLangString(language, entries[i].StringId, text, 256);
    // Inserting at position i keeps the entries' order, and the item data set here is what
    // FindItemByData compares.
    SendDlgItemMessageW(page, id, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageW(page, id, CB_SETITEMDATA, i, entries[i].Value);
  }
  SendDlgItemMessageW(page, id, CB_SETCURSEL, 0, 0);
}

int FindItemByData(HWND page, int id, SHORT value) {
  const auto count = static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<SHORT>(SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) return i;
  return -1;
}

std::optional<std::u16string> GetSelectedText(HWND page, int id) {
  const auto selected = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR, a negative value, when no item is selected.
  if (selected < 0) return std::nullopt;
  WCHAR text[256] = {};
  // An item of 256 or more characters is not read, and the zeroed buffer then yields an empty
  // text.
  if (SendDlgItemMessageW(page, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0) < 256)
    SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
  return std::u16string(FieldText(text));
}

void FitDroppedWidth(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  HDC dc = GetDC(list);
  // The list's own font is selected so the measured widths match what the list draws.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  const auto count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // Items of 1024 or more characters are skipped and do not count toward the width.
    if (SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= 1024) continue;
    WCHAR text[1024] = {};
    const auto length = static_cast<int>(SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text)));
    SIZE size{};
    if (length > 0 && GetTextExtentPoint32W(dc, text, length, &size)) widest = std::max(widest, size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  // Ten pixels are added to the widest text, so an empty list asks for a width of 10.
  SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + 10), 0);
}

}  // namespace korla::ui

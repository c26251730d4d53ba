// PropertySheetW: a sheet of pages with tabs and OK, Cancel and Apply, or a
// wizard with Back, Next and Finish. Pages are dialogs made when first shown;
// they hear of the sheet's steps through WM_NOTIFY (PSN_*) and answer through
// DWLP_MSGRESULT.
#include "platform/user/property_sheet.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/system_texts.h"
#include "platform/kernel/text.h"
#include "platform/user/controls.h"
#include "platform/user/dialog_create.h"
#include "platform/user/dialog_template.h"
#include "platform/user/message.h"
#include "platform/user/metrics.h"
#include "platform/resources/activation_context.h"
#include "platform/user/template_writer.h"
#include "platform/user/window.h"

struct PropertySheetPage {
  std::vector<BYTE> bytes;  // the caller's PROPSHEETPAGEW and what follows it, as given
  PROPSHEETPAGEW* page() { return reinterpret_cast<PROPSHEETPAGEW*>(bytes.data()); }
};

namespace korla::user {
namespace {

constexpr short kMargin = 7;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kTabRow = 14;

struct Sheet {
  std::vector<HPROPSHEETPAGE> pages;
  std::vector<HWND> windows;
  DWORD flags = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;  // a handle with PSH_USEHICON, else the icon's id or name
  PFNPROPSHEETCALLBACK callback = nullptr;
  int start = 0;
  int current = -1;
  bool changed = false;
  HWND window = nullptr;
  RECT pageArea{};
  bool wizard() const { return flags & (PSH_WIZARD | PSH_WIZARD97); }
};

std::span<const std::byte> TemplateOf(PROPSHEETPAGEW* page) {
  if (page->dwFlags & PSP_DLGINDIRECT) return IndirectTemplate(page->pResource);
  return resources::DialogTemplate(page->hInstance, page->pszTemplate);
}

std::u16string TitleOf(PROPSHEETPAGEW* page) {
  if ((page->dwFlags & PSP_USETITLE) && page->pszTitle) {
    if (!IS_INTRESOURCE(page->pszTitle)) return std::u16string(text::View(page->pszTitle));
    WCHAR buffer[256];
    int length = LoadStringW(page->hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(page->pszTitle)), buffer, 256);
    return std::u16string(buffer, static_cast<std::size_t>(std::max(length, 0)));
  }
  auto parsed = ParseDialogTemplate(TemplateOf(page));
  return parsed ? parsed->title : u"";
}

Sheet* SheetOf(HWND window) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(window, DWLP_USER)); }

// Tells a page of a step; its answer is its DWLP_MSGRESULT.
LRESULT Notify(Sheet& sheet, int index, UINT code, LPARAM lParam = 0) {
  HWND page = sheet.windows[static_cast<std::size_t>(index)];
  if (!page) return 0;
  PSHNOTIFY notify{{sheet.window, 0, code}, lParam};
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

HWND EnsurePage(Sheet& sheet, int index) {
  HWND& window = sheet.windows[static_cast<std::size_t>(index)];
  if (window) return window;
  PROPSHEETPAGEW* page = sheet.pages[static_cast<std::size_t>(index)]->page();
  if ((page->dwFlags & PSP_USECALLBACK) && page->pfnCallback && !page->pfnCallback(nullptr, PSPCB_CREATE, page))
    return nullptr;
  // A page made in its own activation context sees the controls its manifest asks for.
  ULONG_PTR cookie = 0;
  const bool activated = (page->dwFlags & PSP_USEFUSIONCONTEXT) && page->hActCtx && ActivateActCtx(page->hActCtx, &cookie);
  window = CreateDialogFromTemplate(page->hInstance, TemplateOf(page), sheet.window, page->pfnDlgProc,
                                    reinterpret_cast<LPARAM>(page), DialogKind::kPage);
  if (activated) DeactivateActCtx(0, cookie);
  if (window)
    SetWindowPos(window, HWND_TOP, sheet.pageArea.left, sheet.pageArea.top, sheet.pageArea.right - sheet.pageArea.left,
                 sheet.pageArea.bottom - sheet.pageArea.top, SWP_NOACTIVATE);
  return window;
}

// Shows page `index`; asks the current page first unless that was done.
bool SelectPage(Sheet& sheet, int index, bool askCurrent) {
  if (index < 0 || index >= static_cast<int>(sheet.pages.size())) return false;
  if (askCurrent && sheet.current >= 0 && sheet.current != index && Notify(sheet, sheet.current, PSN_KILLACTIVE))
    return false;
  HWND page = EnsurePage(sheet, index);
  if (!page || Notify(sheet, index, PSN_SETACTIVE) == -1) return false;
  if (sheet.current >= 0 && sheet.current != index) ShowWindow(sheet.windows[static_cast<std::size_t>(sheet.current)], SW_HIDE);
  sheet.current = index;
  ShowWindow(page, SW_SHOW);
  EnableWindow(GetDlgItem(sheet.window, IDHELP), (sheet.pages[static_cast<std::size_t>(index)]->page()->dwFlags & PSP_HASHELP) != 0);
  if (HWND tab = GetDlgItem(sheet.window, IDC_TABCONTROL)) SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (HWND first = GetNextDlgTabItem(page, nullptr, FALSE)) SetFocus(first);
  return true;
}

int PageWithTemplate(const Sheet& sheet, LRESULT id) {
  for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
    auto* page = sheet.pages[i]->page();
    if (!(page->dwFlags & PSP_DLGINDIRECT) && reinterpret_cast<LRESULT>(page->pszTemplate) == id) return static_cast<int>(i);
  }
  return -1;
}

// PSN_APPLY to every page made so far; false when one refuses.
bool Apply(Sheet& sheet, bool closing) {
  if (sheet.current >= 0 && Notify(sheet, sheet.current, PSN_KILLACTIVE)) return false;
  for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) {
    LRESULT answer = Notify(sheet, i, PSN_APPLY, closing);
    if (answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
    if (answer == PSNRET_INVALID) {
      SelectPage(sheet, i, false);
      return false;
    }
  }
  sheet.changed = false;
  EnableWindow(GetDlgItem(sheet.window, ID_APPLY_NOW), FALSE);
  return true;
}

void SetWizardButtons(Sheet& sheet, DWORD buttons) {
  HWND next = GetDlgItem(sheet.window, ID_WIZNEXT), finish = GetDlgItem(sheet.window, ID_WIZFINISH);
  EnableWindow(GetDlgItem(sheet.window, ID_WIZBACK), (buttons & PSWIZB_BACK) != 0);
  bool finishing = buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
  ShowWindow(finish, finishing ? SW_SHOWNA : SW_HIDE);
  ShowWindow(next, finishing ? SW_HIDE : SW_SHOWNA);
  EnableWindow(finish, (buttons & PSWIZB_FINISH) != 0);
  EnableWindow(next, (buttons & PSWIZB_NEXT) != 0);
  SendMessageW(sheet.window, DM_SETDEFID, finishing ? ID_WIZFINISH : ID_WIZNEXT, 0);
}

void End(Sheet& sheet, INT_PTR result) {
  if (sheet.flags & PSH_MODELESS)
    DestroyWindow(sheet.window);
  else
    EndDialog(sheet.window, result);
}

void Command(Sheet& sheet, int id) {
  switch (id) {
    case IDOK:
      if (Apply(sheet, true)) End(sheet, 1);
      return;
    case ID_APPLY_NOW:
      Apply(sheet, false);
      return;
    case IDCANCEL:
      if (sheet.current >= 0 && Notify(sheet, sheet.current, PSN_QUERYCANCEL)) return;
      for (int i = 0; i < static_cast<int>(sheet.pages.size()); ++i) Notify(sheet, i, PSN_RESET);
      End(sheet, 0);
      return;
    case ID_WIZNEXT:
    case ID_WIZBACK: {
      LRESULT answer = Notify(sheet, sheet.current, id == ID_WIZNEXT ? PSN_WIZNEXT : PSN_WIZBACK);
      if (answer == -1) return;
      int target = answer ? PageWithTemplate(sheet, answer) : sheet.current + (id == ID_WIZNEXT ? 1 : -1);
      SelectPage(sheet, target, true);  // the page being left saves its data on PSN_KILLACTIVE, or refuses
      return;
    }
    case ID_WIZFINISH:
      if (!Notify(sheet, sheet.current, PSN_WIZFINISH)) End(sheet, 1);
      return;
    case IDHELP:
      Notify(sheet, sheet.current, PSN_HELP);
      return;
  }
}

// The caption's icon: a handle, or an icon of the sheet's module by its id.
void SetIcon(HWND window, const Sheet& sheet) {
  HICON big = nullptr, small = nullptr;
  if (sheet.flags & PSH_USEHICON) {
    big = small = sheet.icon;
  } else if (sheet.flags & PSH_USEICONID) {
    const auto name = reinterpret_cast<LPCWSTR>(sheet.icon);
    big = static_cast<HICON>(LoadImageW(sheet.instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    small = static_cast<HICON>(LoadImageW(sheet.instance, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                          GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  }
  if (big) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void Initialize(HWND window, Sheet& sheet) {
  sheet.window = window;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
  RECT client{};
  GetClientRect(window, &client);
  RECT button{};
  GetWindowRect(GetDlgItem(window, IDCANCEL), &button);
  POINT buttonTop{button.left, button.top};
  ScreenToClient(window, &buttonTop);
  if (sheet.wizard()) {
    sheet.pageArea = RECT{0, 0, client.right, buttonTop.y - 12};
    SetWizardButtons(sheet, PSWIZB_BACK | PSWIZB_NEXT);
  } else {
    HWND tab = GetDlgItem(window, IDC_TABCONTROL);
    for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
      std::u16string title = TitleOf(sheet.pages[i]->page());
      TCITEMW item{TCIF_TEXT, 0, 0, title.data(), 0, 0, 0};
      SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    RECT tabRect{};
    GetWindowRect(tab, &tabRect);
    MapWindowPoints(nullptr, window, reinterpret_cast<LPPOINT>(&tabRect), 2);
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&tabRect));
    sheet.pageArea = tabRect;
  }
  sheet.windows.assign(sheet.pages.size(), nullptr);
  SetIcon(window, sheet);
  if ((sheet.flags & PSH_USECALLBACK) && sheet.callback) sheet.callback(window, PSCB_INITIALIZED, 0);
  if (!SelectPage(sheet, sheet.start, false)) SelectPage(sheet, 0, false);
}

INT_PTR CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Initialize(window, *reinterpret_cast<Sheet*>(lParam));
    return FALSE;
  }
  Sheet* sheet = SheetOf(window);
  if (!sheet) return FALSE;
  auto answer = [window](LRESULT value) {
    SetWindowLongPtrW(window, DWLP_MSGRESULT, value);
    return TRUE;
  };
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) Command(*sheet, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TCN_SELCHANGING) return answer(Notify(*sheet, sheet->current, PSN_KILLACTIVE));
      if (header->code == TCN_SELCHANGE)
        SelectPage(*sheet, static_cast<int>(SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0)), false);
      return TRUE;
    }
    case PSM_CHANGED:
      sheet->changed = true;
      EnableWindow(GetDlgItem(window, ID_APPLY_NOW), TRUE);
      return TRUE;
    case PSM_UNCHANGED:
      sheet->changed = false;
      EnableWindow(GetDlgItem(window, ID_APPLY_NOW), FALSE);
      return TRUE;
    case PSM_SETWIZBUTTONS:
      SetWizardButtons(*sheet, static_cast<DWORD>(lParam));
      return TRUE;
    case PSM_PRESSBUTTON: {
      static constexpr int kIds[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
      if (wParam < std::size(kIds)) PostMessageW(window, WM_COMMAND, MAKELONG(kIds[wParam], BN_CLICKED), 0);
      return TRUE;
    }
    case PSM_SETCURSEL:
      return answer(SelectPage(*sheet, static_cast<int>(wParam), true));
    case PSM_GETCURRENTPAGEHWND:
      return answer(reinterpret_cast<LRESULT>(sheet->current >= 0 ? sheet->windows[static_cast<std::size_t>(sheet->current)] : nullptr));
    case PSM_GETTABCONTROL:
      return answer(reinterpret_cast<LRESULT>(GetDlgItem(window, IDC_TABCONTROL)));
    case PSM_QUERYSIBLINGS:
      for (HWND page : sheet->windows)
        if (page)
          if (LRESULT result = SendMessageW(page, PSM_QUERYSIBLINGS, wParam, lParam)) return answer(result);
      return answer(0);
    case PSM_CANCELTOCLOSE:
      SetDlgItemTextW(window, IDCANCEL, std::u16string(system_texts::Of(system_texts::Text::kClose)).c_str());
      return TRUE;
    case PSM_APPLY:
      return answer(Apply(*sheet, false));
    case PSM_SETTITLEW:
      SetWindowTextW(window, reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case PSM_SETFINISHTEXTW:
      SetDlgItemTextW(window, ID_WIZFINISH, reinterpret_cast<LPCWSTR>(lParam));
      SetWizardButtons(*sheet, PSWIZB_BACK | PSWIZB_FINISH);
      return TRUE;
    case WM_NCDESTROY:
      // The pages' windows are gone by now; their release callbacks come after.
      for (HPROPSHEETPAGE page : sheet->pages) DestroyPropertySheetPage(page);
      sheet->pages.clear();
      if (sheet->flags & PSH_MODELESS) delete sheet;
      return FALSE;
    default:
      return FALSE;
  }
}

std::vector<BYTE> SheetTemplate(const PROPSHEETHEADERW& header, const Sheet& sheet, std::u16string_view caption) {
  short cx = 0, cy = 0;
  for (HPROPSHEETPAGE page : sheet.pages)
    if (auto parsed = ParseDialogTemplate(TemplateOf(page->page()))) {
      cx = std::max(cx, parsed->cx);
      cy = std::max(cy, parsed->cy);
    }
  // Help shows when the sheet or one of its pages asks for it; it is enabled
  // on the pages that have help.
  bool help = (header.dwFlags & PSH_HASHELP) ||
              std::ranges::any_of(sheet.pages, [](HPROPSHEETPAGE page) { return page->page()->dwFlags & PSP_HASHELP; });
  TemplateWriter out;
  short width, height, buttonsY;
  using enum system_texts::Text;
  std::vector<std::pair<int, std::u16string_view>> buttons;
  if (sheet.wizard()) {
    width = cx;
    buttonsY = static_cast<short>(cy + 2 * kMargin);
    height = static_cast<short>(buttonsY + kButtonHeight + kMargin);
    buttons = {{ID_WIZBACK, system_texts::Of(kBack)}, {ID_WIZNEXT, system_texts::Of(kNext)}, {IDCANCEL, system_texts::Of(kCancel)}};
  } else {
    width = static_cast<short>(cx + 4 * kMargin);
    buttonsY = static_cast<short>(kMargin + kTabRow + cy + 2 * kMargin);
    height = static_cast<short>(buttonsY + kButtonHeight + kMargin);
    buttons = {{IDOK, system_texts::Of(kOk)}, {IDCANCEL, system_texts::Of(kCancel)}};
    if (!(header.dwFlags & PSH_NOAPPLYNOW)) buttons.emplace_back(ID_APPLY_NOW, system_texts::Of(kApply));
  }
  if (help) buttons.emplace_back(IDHELP, system_texts::Of(kHelp));
  WORD count = static_cast<WORD>(buttons.size() + 1 + (sheet.wizard() ? 1 : 0));
  out.Header(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_3DLOOK,
             WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME, count, width, height, caption);
  if (sheet.wizard()) {
    out.Item(SS_ETCHEDHORZ, 0, static_cast<short>(buttonsY - kMargin), width, 2, 0xFFFF, 0x82, u"");
  } else {
    out.Item(WS_TABSTOP | WS_CLIPSIBLINGS, kMargin, kMargin, static_cast<short>(width - 2 * kMargin),
             static_cast<short>(kTabRow + cy + kMargin), IDC_TABCONTROL, WC_TABCONTROLW, u"");
  }
  short x = static_cast<short>(width - kMargin - static_cast<short>(buttons.size()) * (kButtonWidth + 4) + 4);
  for (const auto& [id, text] : buttons) {
    DWORD style = WS_TABSTOP | (id == IDOK || id == ID_WIZNEXT ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  (id == ID_APPLY_NOW ? WS_DISABLED : 0);
    out.Item(style, x, buttonsY, kButtonWidth, kButtonHeight, static_cast<DWORD>(id), 0x80, text);
    if (id == ID_WIZNEXT)  // Finish takes Next's place on the last page
      out.Item(BS_PUSHBUTTON | WS_TABSTOP, x, buttonsY, kButtonWidth, kButtonHeight, ID_WIZFINISH, 0x80, system_texts::Of(kFinish));
    x = static_cast<short>(x + kButtonWidth + 4);
  }
  return out.bytes();
}

}  // namespace
}  // namespace korla::user

using namespace korla::user;

HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  if (!page || page->dwSize < offsetof(PROPSHEETPAGEW, pszHeaderTitle)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* made = new PropertySheetPage;
  made->bytes.assign(std::max<std::size_t>(page->dwSize, sizeof(PROPSHEETPAGEW)), 0);
  std::memcpy(made->bytes.data(), page, page->dwSize);
  PROPSHEETPAGEW* copy = made->page();
  if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback) copy->pfnCallback(nullptr, PSPCB_ADDREF, copy);
  return made;
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE page) {
  if (!page) return FALSE;
  PROPSHEETPAGEW* copy = page->page();
  if ((copy->dwFlags & PSP_USECALLBACK) && copy->pfnCallback) copy->pfnCallback(nullptr, PSPCB_RELEASE, copy);
  delete page;
  return TRUE;
}

INT_PTR WINAPI PropertySheetW(const PROPSHEETHEADERW* header) {
  if (!header || header->dwSize < offsetof(PROPSHEETHEADERW, hbmWatermark) || header->nPages == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto* sheet = new Sheet;
  sheet->flags = header->dwFlags;
  sheet->instance = header->hInstance;
  sheet->icon = header->hIcon;
  sheet->callback = header->pfnCallback;
  sheet->start = (header->dwFlags & PSH_USEPSTARTPAGE) ? 0 : static_cast<int>(header->nStartPage);
  auto* next = reinterpret_cast<const BYTE*>(header->ppsp);
  for (UINT i = 0; i < header->nPages; ++i) {
    HPROPSHEETPAGE page;
    if (header->dwFlags & PSH_PROPSHEETPAGE) {
      auto* given = reinterpret_cast<LPCPROPSHEETPAGEW>(next);
      page = CreatePropertySheetPageW(given);
      next += given->dwSize;
    } else {
      page = header->phpage[i];
    }
    if (page) sheet->pages.push_back(page);
  }
  std::u16string caption = IS_INTRESOURCE(header->pszCaption) ? u"" : std::u16string(korla::text::View(header->pszCaption));
  if (header->dwFlags & PSH_PROPTITLE) caption = korla::system_texts::Title(korla::system_texts::Text::kPropertiesTitle, caption);
  auto bytes = SheetTemplate(*header, *sheet, caption);
  auto dialogTemplate = reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
  if (header->dwFlags & PSH_MODELESS)
    return reinterpret_cast<INT_PTR>(
        CreateDialogIndirectParamW(header->hInstance, dialogTemplate, header->hwndParent, SheetProc, reinterpret_cast<LPARAM>(sheet)));
  INT_PTR result = DialogBoxIndirectParamW(header->hInstance, dialogTemplate, header->hwndParent, SheetProc,
                                           reinterpret_cast<LPARAM>(sheet));
  for (HPROPSHEETPAGE page : sheet->pages) DestroyPropertySheetPage(page);  // the sheet never came up
  delete sheet;
  return result;
}

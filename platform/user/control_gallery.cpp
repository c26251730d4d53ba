// The control gallery: a program whose one dialog holds every kind of control
// the programs use, run by a plain dialog procedure. Each notification the
// dialog hears is written as a line into its event list (1999), so a test
// driving it from another process can read what happened. Exits with the
// dialog's result.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/kernel/module.h"
#include "platform/kernel/text.h"
#include "platform/resources/resources.h"
#include "platform/user/common_controls.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/list_controls.h"
#include "platform/user/list_view.h"
#include "platform/user/message.h"
#include "platform/user/paint.h"
#include "platform/user/syslink.h"
#include "platform/user/window.h"
#include "tools/common/machine_check.h"

namespace {

// Runs one dialog, from resource 100, whose procedure GalleryProc sends WM_INITDIALOG to
// Initialise, WM_COMMAND to Command, WM_NOTIFY to Notify and owner-draw messages to DrawItem. Each
// handler reports what it heard by adding a line with Log, and the controls are reached through
// their fixed template ids. main takes no arguments, registers the common-control classes first,
// and the template's controls need those classes to exist.
constexpr int kEvents = 1999;
// The list view's id also picks out its NM_CUSTOMDRAW notifications and is the window the tab
// pages show or hide.
constexpr int kListView = 1502;

void Log(HWND dialog, const std::u16string& line) {
  SendDlgItemMessageW(dialog, kEvents, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

// Decimal text through std::to_string, so a negative value keeps its minus sign.
std::u16string Number(LONG_PTR value) { return korla::text::Utf8ToUtf16(std::to_string(value)); }

// Asks for the item's length with the first message and makes room for that many characters plus a
// zero, which the second message fills. It then drops the zero: for Gamma, 5 becomes a 6-character
// buffer, then 5 again.
std::u16string ItemText(HWND dialog, int id, UINT lengthMessage, UINT textMessage, WPARAM index) {
  std::u16string text(static_cast<std::size_t>(SendDlgItemMessageW(dialog, id, lengthMessage, index, 0)) + 1, u'\0');
  SendDlgItemMessageW(dialog, id, textMessage, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(text.size() - 1);
  return text;
}

void AddItems(HWND dialog, int id, UINT message, std::initializer_list<const char16_t*> items) {
  for (const char16_t* item : items) SendDlgItemMessageW(dialog, id, message, 0, reinterpret_cast<LPARAM>(item));
}

// The inserted item carries only the first column's text and the data used for sorting and
// colouring; the second column is set by a separate message.
void AddRow(HWND list, int row, const char16_t* name, const char16_t* address, LPARAM data) {
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = row;
  item.pszText = const_cast<LPWSTR>(name);
  item.lParam = data;
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  LVITEMW cell{};
  cell.iSubItem = 1;
  cell.pszText = const_cast<LPWSTR>(address);
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

void FillListView(HWND dialog) {
  HWND list = GetDlgItem(dialog, kListView);
  // The mask and the value name the same two bits, so only check boxes and full-row selection are
  // turned on, and other extended styles stay.
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  const char16_t* titles[] = {u"Name", u"Address"};
  int widths[] = {110, 160};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = widths[i];
    column.pszText = const_cast<LPWSTR>(titles[i]);
    column.iSubItem = i;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  // The data 3, 1, 2 is what ByData sorts by, giving Attic, Basement, Office, and the row with
  // data 1 (Attic) is drawn in red.
  AddRow(list, 0, u"Office", u"10.0.0.7", 3);
  AddRow(list, 1, u"Attic", u"10.0.0.9", 1);
  AddRow(list, 2, u"Basement", u"10.0.0.8", 2);
}

void AddToolTip(HWND dialog, int id, const char16_t* text) {
  // A topmost popup owned by the dialog, so the tip shows above it.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                             dialog, nullptr, nullptr, nullptr);
  // TTF_IDISHWND makes uId the control's window handle, and TTF_SUBCLASS lets the tip watch that
  // control's mouse itself.
  TTTOOLINFOW tool{sizeof(TTTOOLINFOW), TTF_IDISHWND | TTF_SUBCLASS, dialog,
                   reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, id)), {}, nullptr, const_cast<LPWSTR>(text), 0, nullptr};
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Initialise(HWND dialog) {
  // The same bitmap handle goes to the button 1008 and the static 1204.
  auto tile = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(20), IMAGE_BITMAP, 0, 0, 0));
  SendDlgItemMessageW(dialog, 1008, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(tile));
  SendDlgItemMessageW(dialog, 1204, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(tile));
  CheckRadioButton(dialog, 1005, 1006, 1005);

  // Eight characters: typing Printer12 keeps Printer1 and sends EN_MAXTEXT, logged as name full.
  SendDlgItemMessageW(dialog, 1101, EM_LIMITTEXT, 8, 0);
  // Six lines give the multi-line edit 1104 something to scroll.
  SetDlgItemTextW(dialog, 1104, u"First line of the terms.\r\nSecond line.\r\nThird line.\r\nFourth line.\r\nFifth line.\r\nLast line.");

  AddItems(dialog, 1301, LB_ADDSTRING, {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta", u"Eta"});
  AddItems(dialog, 1302, CB_ADDSTRING, {u"Letter", u"Legal", u"A4"});
  AddItems(dialog, 1303, CB_ADDSTRING, {u"One", u"Two", u"Three"});
  // Item data 10, 20, 30 for One, Two, Three, so choosing Two logs combo Two 20.
  for (int i = 0; i < 3; ++i) SendDlgItemMessageW(dialog, 1303, CB_SETITEMDATA, static_cast<WPARAM>(i), (i + 1) * 10);
  // CB_FINDSTRINGEXACT from -1 searches the whole list without regard to case, so one finds One at
  // index 0, which becomes the selection.
  SendDlgItemMessageW(dialog, 1303, CB_SETCURSEL,
                      static_cast<WPARAM>(SendDlgItemMessageW(dialog, 1303, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                              reinterpret_cast<LPARAM>(u"one"))),
                      0);
  AddItems(dialog, 1304, CB_ADDSTRING, {u"Plain", u"Thick", u"Glossy"});
  SendDlgItemMessageW(dialog, 1304, CB_SETCURSEL, 0, 0);

  // Range 1 to 99. Setting position 1 writes the buddy edit 1401's text, and the EN_CHANGE this
  // causes logs the first line, copies 1.
  SendDlgItemMessageW(dialog, 1402, UDM_SETRANGE32, 1, 99);
  SendDlgItemMessageW(dialog, 1402, UDM_SETPOS32, 0, 1);
  // Range 0 to 4 with a page of 2 and position 1, so a click in the channel right of the thumb
  // pages to 3.
  SendDlgItemMessageW(dialog, 1403, TBM_SETRANGE, TRUE, MAKELONG(0, 4));
  SendDlgItemMessageW(dialog, 1403, TBM_SETPAGESIZE, 0, 2);
  SendDlgItemMessageW(dialog, 1403, TBM_SETPOS, TRUE, 1);
  SendDlgItemMessageW(dialog, 1404, PBM_SETRANGE32, 0, 4);
  // Step 3 over 0 to 4: the first PBM_STEPIT gives 3, the next, past the end, gives 2.
  SendDlgItemMessageW(dialog, 1404, PBM_SETSTEP, 3, 0);
  // The first link has an address but no id, the second an id but no address; clicking the first
  // logs an empty id between two spaces.
  SetDlgItemTextW(dialog, 1601, u"See <a href=\"https://example.org/help\">help</a> or <a id=\"about\">about</a>");

  HWND tabs = GetDlgItem(dialog, 1501);
  const char16_t* pages[] = {u"Printers", u"Details"};
  for (int i = 0; i < 2; ++i) {
    TCITEMW tab{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(pages[i]), 0, 0, 0};
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab));
  }
  FillListView(dialog);
  AddToolTip(dialog, 1001, u"Pushes nothing");
  // The name edit takes the focus; WM_INITDIALOG returns FALSE so the dialog does not move it.
  SetFocus(GetDlgItem(dialog, 1101));
}

// id is the control's id and code the notification code; ids not handled are ignored.
void Command(HWND dialog, int id, int code) {
  switch (id) {
    case 1001:
    case 1007:
    case 1008:
      Log(dialog, u"clicked " + Number(id));
      return;
    case 1004:
      // A manual check box does not toggle itself, so the program flips it and logs the new state,
      // 1 after the first click.
      CheckDlgButton(dialog, 1004, IsDlgButtonChecked(dialog, 1004) ? BST_UNCHECKED : BST_CHECKED);
      Log(dialog, u"manual check " + Number(IsDlgButtonChecked(dialog, 1004)));
      return;
    case 1005:
    case 1006:
      Log(dialog, u"radio " + Number(id));
      return;
    case 1009:
      // The manual radio button is likewise checked only by the program.
      CheckDlgButton(dialog, 1009, BST_CHECKED);
      Log(dialog, u"manual radio");
      return;
    case 1101:
      if (code == EN_MAXTEXT) Log(dialog, u"name full");
      // Leaving the name edit logs a line, so the first click elsewhere shows up as name left.
      if (code == EN_KILLFOCUS) Log(dialog, u"name left");
      return;
    case 1205:
      if (code == STN_CLICKED) Log(dialog, u"static clicked");
      return;
    case 1301:
      if (code == LBN_SELCHANGE) {
        auto index = static_cast<WPARAM>(SendDlgItemMessageW(dialog, 1301, LB_GETCURSEL, 0, 0));
        Log(dialog, u"list " + ItemText(dialog, 1301, LB_GETTEXTLEN, LB_GETTEXT, index));
      }
      return;
    case 1302:
    case 1303:
    case 1304:
      if (code == CBN_SELCHANGE) {
        // The three combos share this code; a combo with no data set logs 0, as in combo A4 0.
        auto index = static_cast<WPARAM>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
        Log(dialog, u"combo " + ItemText(dialog, id, CB_GETLBTEXTLEN, CB_GETLBTEXT, index) + u" " +
                        Number(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, index, 0)));
      }
      return;
    case 1401:
      // Read as unsigned; this also fires for text set by the program, such as the up-down's.
      if (code == EN_CHANGE) Log(dialog, u"copies " + Number(GetDlgItemInt(dialog, 1401, nullptr, FALSE)));
      return;
    case 1405:
      // Steps first and then logs the position reached.
      SendDlgItemMessageW(dialog, 1404, PBM_STEPIT, 0, 0);
      Log(dialog, u"progress " + Number(SendDlgItemMessageW(dialog, 1404, PBM_GETPOS, 0, 0)));
      return;
    case IDOK:
    case IDCANCEL:
      // IDOK or IDCANCEL becomes DialogBoxParamW's result, which main returns.
      EndDialog(dialog, id);
      return;
  }
}

// LVM_SORTITEMS passes each row's lParam, so rows sort by ascending data; the data is small, so
// the difference cannot overflow int.
int CALLBACK ByData(LPARAM first, LPARAM second, LPARAM) { return static_cast<int>(first - second); }

// Custom draw of the list view: the row whose data is 1 in red.
LRESULT CustomDraw(const NMLVCUSTOMDRAW& draw) {
  // Asking for item notifications at the prepaint stage is what makes the item stage arrive at
  // all.
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw.nmcd.lItemlParam == 1)
    const_cast<NMLVCUSTOMDRAW&>(draw).clrText = RGB(200, 0, 0);
  return CDRF_DODEFAULT;
}

INT_PTR Notify(HWND dialog, const NMHDR& header) {
  switch (header.code) {
    case LVN_COLUMNCLICK:
      // Any column click sorts by the rows' data rather than by that column's text.
      SendMessageW(header.hwndFrom, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&ByData));
      Log(dialog, u"sorted by column " + Number(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem));
      return TRUE;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // The check box state is stored in bits 12 and up, with 1 unchecked and 2 checked, so
      // shifting and subtracting 1 logs 0 or 1. Otherwise only a row newly gaining the selection
      // is logged, not one losing it.
      if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK))
        Log(dialog, u"row " + Number(change.iItem) + u" checked " + Number((change.uNewState >> 12) - 1));
      else if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
        Log(dialog, u"row " + Number(change.iItem) + u" chosen");
      return TRUE;
    }
    case NM_CUSTOMDRAW:
      // Other controls' custom draw returns FALSE so they draw as usual.
      if (header.idFrom != kListView) return FALSE;
      // A dialog procedure gives a notification's result through DWLP_MSGRESULT and returns TRUE
      // to say it has.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, CustomDraw(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
      return TRUE;
    case NM_CLICK:
      // Only the SysLink 1601 is logged, as its id and then its address.
      if (header.idFrom == 1601) {
        const auto& link = reinterpret_cast<const NMLINK&>(header);
        Log(dialog, u"link " + std::u16string(link.item.szID) + u" " + std::u16string(link.item.szUrl));
      }
      return TRUE;
    case TCN_SELCHANGE: {
      auto page = SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0);
      // Page 0 shows the list view; any other page hides it.
      ShowWindow(GetDlgItem(dialog, kListView), page == 0 ? SW_SHOW : SW_HIDE);
      Log(dialog, u"page " + Number(page));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  if (item.CtlType == ODT_BUTTON) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // Sunken while pressed, raised otherwise.
    DrawEdge(dc, &r, (item.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    HBRUSH mark = CreateSolidBrush(RGB(0, 120, 0));
    RECT swatch{r.left + 4, r.top + 4, r.left + 14, r.bottom - 4};
    FillRect(dc, &swatch, mark);
    DeleteObject(mark);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, u"Drawn", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (item.itemState & ODS_FOCUS) {
      RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
      DrawFocusRect(dc, &focus);
    }
  } else if (item.CtlType == ODT_STATIC) {
    HBRUSH fill = CreateSolidBrush(RGB(0, 0, 160));
    FillRect(dc, &r, fill);
    DeleteObject(fill);
  } else if (item.CtlType == ODT_COMBOBOX && item.itemID != static_cast<UINT>(-1)) {
    bool selected = item.itemState & ODS_SELECTED;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The item index modulo 3 gives each of Plain, Thick and Glossy its own shade.
    static const COLORREF kShades[] = {RGB(255, 255, 255), RGB(64, 64, 64), RGB(0, 160, 160)};
    HBRUSH shade = CreateSolidBrush(kShades[item.itemID % 3]);
    RECT swatch{r.left + 2, r.top + 2, r.left + 12, r.bottom - 2};
    FillRect(dc, &swatch, shade);
    FrameRect(dc, &swatch, GetSysColorBrush(COLOR_WINDOWTEXT));
    DeleteObject(shade);
    WCHAR text[32] = {};
    SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(text));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT label{r.left + 16, r.top, r.right, r.bottom};
    DrawTextW(dc, text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

INT_PTR CALLBACK GalleryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog);
      return FALSE;  // the focus is set
    case WM_COMMAND:
      Command(dialog, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY:
      return Notify(dialog, *reinterpret_cast<const NMHDR*>(lParam));
    case WM_HSCROLL:
      // TB_ENDTRACK comes once when a move ends, so a channel click logs one line with the final
      // position.
      if (LOWORD(wParam) == TB_ENDTRACK)
        Log(dialog, u"slider " + Number(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
      return TRUE;
    case WM_MEASUREITEM:
      // Every owner-drawn item is measured at 16 pixels high.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
      return TRUE;
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    // Any argument prints the usage. For --help or -h it goes to stdout and exits 0; for anything
    // else it goes to stderr and exits 2.
    const bool help = std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h";
    std::fprintf(help ? stdout : stderr,
                 "usage: control_gallery\n"
                 "Shows a dialog holding every kind of control, to try the window commands of\n"
                 "korla-machine on (windows, controls, act, picture, wait). Each notification the\n"
                 "dialog hears is added to its event list; OK and Cancel end it with that result.\n");
    return help ? 0 : 2;
  }
  // Exits 1 with the check's message when the machine is not there.
  if (!korla::tools::MachineIsThere("control_gallery", std::cerr)) return 1;
  // ICC_WIN95_CLASSES covers the list view, tabs, up-down, track bar, progress bar and tooltips;
  // ICC_LINK_CLASS adds the SysLink.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_LINK_CLASS};
  InitCommonControlsEx(&classes);
  return static_cast<int>(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, GalleryProc, 0));
}

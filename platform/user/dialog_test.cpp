// Dialogs from this program's own resource script, with plain dialog
// procedures, driven through the automation interface from another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/module.h"
#include "platform/testing/temp_machine.h"
#include "platform/user/automation.h"
#include "platform/user/common_controls.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/mouse.h"
#include "platform/user/picture_test_support.h"
#include "platform/user/user_test_support.h"

namespace korla::user::testing {
namespace {

namespace automation = korla::automation;

// Runs this program's dialogs (templates 100, 101, 102, 107) and message boxes the way a person
// would. A Person thread waits for the window and reads and drives it through the automation
// interface, while the test thread sits in DialogBoxParamW or MessageBoxW and afterwards checks
// the returned value and what was recorded. The dialog procedures write what they see into
// file-level state (result, helpAsked, ownClassMessages, tip), which SetUp or the test clears
// first. Other tests create modeless dialogs to check layout in dialog units, pictures, item
// helpers, class lookup and failures on missing or malformed templates.
struct Settings {
  std::u16string name;
  bool landscape = false;
  bool duplex = false;
  UINT copies = 0;
  // Counts EN_CHANGE notifications from edit 1001 since the last WM_INITDIALOG.
  int changes = 0;
  // Set by InnerProc while the nested dialog initialises, when its owner is already disabled.
  bool ownerDisabledInInner = false;
};
// Written by the dialog procedures on the dialog's thread and read by the test once
// DialogBoxParamW returns.
Settings result;

INT_PTR CALLBACK InnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    result.ownerDisabledInInner = !IsWindowEnabled(GetWindow(dialog, GW_OWNER));
    return TRUE;
  }
  // Ends with the id of the command, so Enter (IDOK) and Escape (IDCANCEL) both close this dialog.
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Reset here so that only this dialog's notifications count; the SetDlgItemTextW below
      // already sends one, which is why the first test expects two.
      result.changes = 0;
      SetDlgItemTextW(dialog, 1001, u"Office");
      SendDlgItemMessageW(dialog, 1001, EM_LIMITTEXT, 10, 0);
      // Checks 1002 and clears every other button in the range 1002 to 1003.
      CheckRadioButton(dialog, 1002, 1003, 1002);
      SetDlgItemInt(dialog, 1005, 1, FALSE);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1001:
          if (HIWORD(wParam) == EN_CHANGE) ++result.changes;
          return TRUE;
        case 1006:
          // Opens template 101 modally, owned by this dialog; the call returns only after the
          // inner dialog has ended.
          DialogBoxParamW(nullptr, MAKEINTRESOURCEW(101), dialog, InnerProc, 0);
          return TRUE;
        case IDOK: {
          // GetDlgItemTextW writes at most 31 characters plus the terminator into this buffer.
          WCHAR name[32];
          GetDlgItemTextW(dialog, 1001, name, 32);
          result.name = name;
          result.landscape = IsDlgButtonChecked(dialog, 1003) == BST_CHECKED;
          result.duplex = IsDlgButtonChecked(dialog, 1004) == BST_CHECKED;
          BOOL translated = FALSE;
          // The translated flag is not checked; a failed read leaves copies at the returned 0.
          result.copies = GetDlgItemInt(dialog, 1005, &translated, FALSE);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      // Unhandled command ids return FALSE and are left to the standard dialog handling.
      return FALSE;
    default:
      return FALSE;
  }
}

class DialogTest : public PersonTest {
 protected:
  // Each test starts from a zeroed result, because each procedure overwrites only some of its
  // fields.
  void SetUp() override { result = {}; }
};

TEST_F(DialogTest, AModalDialogIsDrivenAsAPersonWould) {
  Person([] {
    // The test thread is blocked inside DialogBoxParamW, so this thread finds the dialog by its
    // class and caption.
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Test Settings");
    ASSERT_NE(dialog, nullptr);
    auto name = automation::ReadControl(dialog, 1001);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, u"Office");
    EXPECT_TRUE(name->focused) << "WM_INITDIALOG returned TRUE: the first tab stop has the focus";
    EXPECT_EQ(automation::ReadControl(dialog, 1002)->check, static_cast<UINT>(BST_CHECKED));

    EXPECT_TRUE(automation::SetText(dialog, 1001, u"Lab"));
    EXPECT_TRUE(automation::Check(dialog, 1003, BST_CHECKED));
    EXPECT_EQ(automation::ReadControl(dialog, 1002)->check, static_cast<UINT>(BST_UNCHECKED))
        << "an automatic radio button clears the others of its group";
    EXPECT_TRUE(automation::Check(dialog, 1004, BST_CHECKED));

    EXPECT_TRUE(automation::Click(dialog, 1006));
    HWND inner = automation::WaitForWindow(WC_DIALOG, u"Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(IsWindowEnabled(dialog)) << "a nested modal dialog disables its owner";
    EXPECT_TRUE(automation::PressKey(inner, VK_RETURN));
    // Waits until the inner dialog is destroyed before checking that its owner has been enabled
    // again.
    EXPECT_TRUE(automation::WaitFor([&] { return !IsWindow(inner); }));
    EXPECT_TRUE(IsWindowEnabled(dialog));
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  // Template 100 with no owner returns IDOK once the person clicks OK, and by then the IDOK
  // handler has copied the controls into result.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, SettingsProc, 0), IDOK);
  EXPECT_EQ(result.name, u"Lab");
  EXPECT_TRUE(result.landscape);
  EXPECT_TRUE(result.duplex);
  // Copies stays at the 1 set in WM_INITDIALOG, because the person never touches item 1005.
  EXPECT_EQ(result.copies, 1u);
  EXPECT_EQ(result.changes, 2) << "EN_CHANGE for the text set in WM_INITDIALOG and for the person's";
  EXPECT_TRUE(result.ownerDisabledInInner);
}

TEST_F(DialogTest, TabMovesTheFocusAndEscapeCancels) {
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Test Settings");
    ASSERT_NE(dialog, nullptr);
    // The focus starts on the edit, so Tab moves it to radio button 1002.
    EXPECT_TRUE(automation::PressKey(dialog, VK_TAB));
    EXPECT_TRUE(automation::ReadControl(dialog, 1002)->focused);
    EXPECT_TRUE(automation::PressKey(dialog, VK_DOWN));
    EXPECT_TRUE(automation::ReadControl(dialog, 1003)->focused);
    EXPECT_EQ(automation::ReadControl(dialog, 1003)->check, static_cast<UINT>(BST_CHECKED))
        << "moving within a group of automatic radio buttons checks the one reached";
    EXPECT_TRUE(automation::PressKey(dialog, VK_TAB));
    EXPECT_TRUE(automation::ReadControl(dialog, 1004)->focused);
    EXPECT_TRUE(automation::Type(dialog, u"x"));  // a check box ignores characters
    EXPECT_TRUE(automation::PressKey(dialog, VK_ESCAPE));
  });
  // Escape, pressed while the check box has the focus, ends the dialog with IDCANCEL.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, SettingsProc, 0), IDCANCEL);
}

TEST_F(DialogTest, EndDialogDuringInitDialogNeverShowsTheDialog) {
  // Static, so that the captureless lambda can reach it and still convert to a dialog procedure
  // pointer.
  static bool shown;
  shown = false;
  auto procedure = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    // Ending the dialog inside WM_INITDIALOG makes DialogBoxParamW return 42 with no
    // WM_SHOWWINDOW, and the window is already gone by the FindWindowW check.
    if (message == WM_INITDIALOG) EndDialog(dialog, 42);
    if (message == WM_SHOWWINDOW) shown = true;
    return FALSE;
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, procedure, 0), 42);
  EXPECT_FALSE(shown);
  EXPECT_EQ(FindWindowW(WC_DIALOG, u"Test Settings"), nullptr);
}

TEST_F(DialogTest, AProgramInAModalDialogStillReceivesPostedMessages) {
  HWND main = MakeWindow(u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Clears the messages recorded so far, so that ReceivedOf below counts only the posted one.
  TakeReceived();
  Person([main] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Test Settings");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main));
    // Posted from another thread while the test thread runs the dialog's modal loop; that loop
    // must dispatch it to main, even though main is disabled.
    PostMessageW(main, WM_USER + 5, 1, 2);
    EXPECT_TRUE(automation::Settle(main));
    EXPECT_TRUE(automation::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), main, SettingsProc, 0), IDCANCEL);
  EXPECT_EQ(ReceivedOf(main, {WM_USER + 5}).size(), 1u);
  EXPECT_TRUE(IsWindowEnabled(main));
  DestroyWindow(main);
}

TEST_F(DialogTest, MessageBoxesAreReadAndAnswered) {
  Person([] {
    HWND box = automation::WaitForWindow(WC_DIALOG, u"Question");
    ASSERT_NE(box, nullptr);
    auto content = automation::ReadMessageBox(box);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, u"Delete the printer?");
    EXPECT_EQ(content->caption, u"Question");
    // The flags are read back from the box itself, including the default-button bits.
    EXPECT_EQ(content->flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_TRUE(automation::PressKey(box, VK_ESCAPE));
    EXPECT_TRUE(IsWindow(box)) << "Esc does nothing without a Cancel button";
    EXPECT_TRUE(automation::AnswerMessageBox(box, IDYES));
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Delete the printer?", u"Question", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDYES);
  // Waits for the first person to finish before the next one starts, so the two boxes never
  // overlap.
  WaitForPerson();

  Person([] {
    HWND box = automation::WaitForWindow(WC_DIALOG, u"Note");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(automation::PressKey(box, VK_ESCAPE));
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Done.", u"Note", MB_OK), IDOK) << "Esc answers a lone OK button";
}

// The box's font has no Chinese letters: they come from the linked face, each
// its own glyph where its advance puts it, not the same empty box.
TEST_F(DialogTest, AMessageBoxDrawsChineseTextFromTheLinkedFace) {
  const std::u16string text = u"\u6253\u5370\u673A\u5DF2\u5C31\u7EEA";  // 打印机已就绪
  Person([this, &text] {
    HWND box = automation::WaitForWindow(WC_DIALOG, u"Chinese");
    ASSERT_NE(box, nullptr);
    HWND label = GetDlgItem(box, kMessageBoxTextId);
    // A memory DC holding the label's font measures the advance of the first character; every cell
    // below is assumed to be that wide.
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(measure, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE one{};
    GetTextExtentPoint32W(measure, text.data(), 1, &one);
    SelectObject(measure, old);
    DeleteDC(measure);

    EXPECT_TRUE(LooksAsExpected(box, machine_.root(), "chinese_message_box.png"));
    Picture picture = ReadPicture(machine_.root() / "chinese_message_box.png");
    ASSERT_GT(picture.width, 0);
    RECT r{}, top{};
    GetWindowRect(label, &r);
    GetWindowRect(box, &top);
    // One cell of dark pixels a character; the letters all differ.
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string cell;
      // Cell i starts i advances to the right of the label's left edge, in picture coordinates
      // relative to the box; with one.cx = 12, cell 2 begins 24 pixels into the label.
      LONG left = r.left - top.left + static_cast<LONG>(i) * one.cx;
      for (LONG y = r.top - top.top; y < r.bottom - top.top; ++y)
        for (LONG x = left; x < left + one.cx; ++x) cell += GetRValue(picture.At(x, y)) < 100 ? '#' : '.';
      EXPECT_NE(cell.find('#'), std::string::npos) << i;
      cells.push_back(cell);
    }
    // After sorting, two equal cells would be adjacent, and unique would then stop short of the
    // end.
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(std::unique(cells.begin(), cells.end()), cells.end()) << "two letters look alike";
    EXPECT_TRUE(automation::AnswerMessageBox(box, IDOK));
  });
  EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), u"Chinese", MB_OK), IDOK);
  WaitForPerson();
}

TEST_F(DialogTest, LayoutInDialogUnitsOfTheTemplateFont) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, SettingsProc, 0);
  ASSERT_NE(dialog, nullptr);
  // The expected rectangle of edit 1001 in dialog units; MapDialogRect converts it with this
  // dialog's own base units.
  RECT expected{50, 5, 150, 17};
  MapDialogRect(dialog, &expected);
  RECT edit{};
  GetWindowRect(GetDlgItem(dialog, 1001), &edit);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  // Left, width and height are compared with the mapped rectangle; the top is not checked.
  EXPECT_EQ(edit.left - origin.x, expected.left);
  EXPECT_EQ(edit.right - edit.left, expected.right - expected.left);
  EXPECT_EQ(edit.bottom - edit.top, expected.bottom - expected.top);
  RECT client{};
  GetClientRect(dialog, &client);
  // The client area is expected to be 200 by 120 dialog units.
  RECT size{0, 0, 200, 120};
  MapDialogRect(dialog, &size);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  // MapDialogRect scales x by the horizontal base unit over 4, so with the system font's 8 the 200
  // units would become 200 * 8 / 4 = 400.
  EXPECT_NE(size.right, 400) << "the template's font gives other base units than the system font";
  EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
  DestroyWindow(dialog);

  HWND old = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(102), nullptr, InnerProc, 0);
  ASSERT_NE(old, nullptr);
  RECT button{};
  GetWindowRect(GetDlgItem(old, 5), &button);
  // With base units 8 by 16, the 80 by 32 pixels correspond to a button of 40 by 16 dialog units
  // (40 * 8 / 4 and 16 * 16 / 8).
  EXPECT_EQ(button.right - button.left, 80) << "no font: the system font's base units, 8 by 16";
  EXPECT_EQ(button.bottom - button.top, 32);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(old, 5), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) << "children inherit right-to-left layout";
  DestroyWindow(old);
}

TEST_F(DialogTest, APictureShowsTheDialogInTheClassicLook) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, SettingsProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOWNORMAL);
  CheckDlgButton(dialog, 1004, BST_CHECKED);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1001));
  // The low word is the selection start and the high word is its end: all six characters of
  // "Office" are selected once the edit takes the focus.
  EXPECT_EQ(SendDlgItemMessageW(dialog, 1001, EM_GETSEL, 0, 0), MAKELONG(0, 6));
  EXPECT_TRUE(LooksAsExpected(dialog, machine_.root(), "settings.png"));
  DestroyWindow(dialog);
}

// Created in TipsProc on the dialog's thread; the person thread deactivates it through this
// handle.
HWND tip = nullptr;

INT_PTR CALLBACK TipsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog, nullptr,
                            nullptr, nullptr);
      // TTF_IDISHWND makes uId the control's window handle, TTF_SUBCLASS lets the tip watch that
      // control's mouse messages, and LPSTR_TEXTCALLBACKW makes it ask the dialog for its text
      // through TTN_GETDISPINFOW.
      TTTOOLINFOW tool{sizeof(TTTOOLINFOW), TTF_IDISHWND | TTF_SUBCLASS, dialog,
                       reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, 1004)), {}, nullptr, LPSTR_TEXTCALLBACKW, 0, nullptr};
      SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      // The same structure is reused for edit 1001, this time with a fixed text.
      tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, 1001));
      tool.lpszText = const_cast<LPWSTR>(u"Your name");
      SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
      // Only the check box's tool asks for text, and the answer follows its check state at that
      // moment.
      if (info->hdr.code == TTN_GETDISPINFOW && info->hdr.idFrom == reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, 1004)))
        info->lpszText = const_cast<LPWSTR>(IsDlgButtonChecked(dialog, 1004) ? u"Two-sided" : u"One-sided");
      return TRUE;
    }
    case WM_COMMAND:
      // Only IDCANCEL ends the dialog, but every command is reported as handled.
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

TEST_F(DialogTest, ToolTipsGiveTheTextAPersonSeesWhenHovering) {
  Person([] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Test Settings");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(automation::ReadToolTip(dialog, 1004), std::u16string(u"One-sided"));
    EXPECT_TRUE(automation::Check(dialog, 1004, BST_CHECKED));
    EXPECT_EQ(automation::ReadToolTip(dialog, 1004), std::u16string(u"Two-sided")) << "asked again on each hover";
    EXPECT_EQ(automation::ReadToolTip(dialog, 1001), std::u16string(u"Your name"));
    // Item 1005 has no tool, so there is no tip to read.
    EXPECT_FALSE(automation::ReadToolTip(dialog, 1005));
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(automation::ReadToolTip(dialog, 1001)) << "an inactive tip shows nothing";
    EXPECT_TRUE(automation::PressKey(dialog, VK_ESCAPE));
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, TipsProc, 0), IDCANCEL);
}

TEST_F(DialogTest, ItemHelpers) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, SettingsProc, 0);
  ASSERT_NE(dialog, nullptr);
  // Each case gives the text, whether to read it signed, the value expected and the translated
  // flag expected. "-5" read unsigned fails, while read signed it gives -5 as a UINT. "4294967296"
  // is one past 32 bits and fails. "2147483648" is one past the signed range and fails too.
  struct Case {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  } cases[] = {
      {u"42", FALSE, 42, TRUE},     {u"  7  ", FALSE, 7, TRUE},   {u"-5", TRUE, static_cast<UINT>(-5), TRUE},
      {u"-5", FALSE, 0, FALSE},     {u"12a", FALSE, 0, FALSE},    {u"", FALSE, 0, FALSE},
      {u"4294967295", FALSE, 4294967295u, TRUE}, {u"4294967296", FALSE, 0, FALSE}, {u"2147483648", TRUE, 0, FALSE},
  };
  for (const auto& c : cases) {
    SetDlgItemTextW(dialog, 1001, c.text);
    SendDlgItemMessageW(dialog, 1001, EM_LIMITTEXT, 0, 0);
    // Starts as -1 so that a call that leaves translated untouched shows up as a mismatch.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog, 1001, &translated, c.isSigned), c.value) << std::string(c.text, c.text + 1);
    EXPECT_EQ(translated, c.translated);
  }
  SetLastError(0);
  EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  EXPECT_FALSE(SetDlgItemTextW(dialog, 4242, u"x"));
  // Filled in advance so the test can see that a missing item still clears the buffer.
  WCHAR text[8] = u"junk";
  EXPECT_EQ(GetDlgItemTextW(dialog, 4242, text, 8), 0u);
  EXPECT_EQ(text[0], u'\0');
  EXPECT_EQ(SendDlgItemMessageW(dialog, 4242, BM_GETCHECK, 0, 0), 0);
  DestroyWindow(dialog);
}

std::vector<HELPINFO> helpAsked;
INT_PTR CALLBACK HelpProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HELP) {
    // Copies the HELPINFO at once, because lParam points at it only during this call.
    helpAsked.push_back(*reinterpret_cast<const HELPINFO*>(lParam));
    return TRUE;
  }
  // Every other message goes to InnerProc, so OK still ends the dialog.
  return InnerProc(dialog, message, wParam, lParam);
}

TEST_F(DialogTest, F1AsksTheDialogForHelpAboutTheFocusedControl) {
  helpAsked.clear();
  std::vector<POINT> pointer;
  Person([&pointer] {
    HWND dialog = automation::WaitForWindow(WC_DIALOG, u"Test Settings");
    ASSERT_NE(dialog, nullptr);
    for (int id : {1001, 1004}) {
      ASSERT_TRUE(automation::Click(dialog, id));
      EXPECT_TRUE(automation::PressKey(dialog, VK_F1));
      // Records the pointer right after each F1, so that MousePos can be compared with it.
      GetCursorPos(&pointer.emplace_back());
    }
    EXPECT_TRUE(automation::PressKey(dialog, 'A'));  // other keys ask for nothing
    EXPECT_TRUE(automation::Click(dialog, IDOK));
  });
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, HelpProc, 0), IDOK);
  WaitForPerson();
  ASSERT_EQ(helpAsked.size(), 2u);
  ASSERT_EQ(pointer.size(), 2u);
  for (std::size_t i = 0; i < helpAsked.size(); ++i) {
    const HELPINFO& help = helpAsked[i];
    EXPECT_EQ(help.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(help.iContextType, HELPINFO_WINDOW);
    // The first F1 follows the click on 1001 and the second the click on 1004; the key 'A' adds no
    // entry.
    EXPECT_EQ(help.iCtrlId, i == 0 ? 1001 : 1004);
    EXPECT_NE(help.hItemHandle, nullptr);
    EXPECT_EQ(help.MousePos.x, pointer[i].x) << "where the pointer is";
    EXPECT_EQ(help.MousePos.y, pointer[i].y);
  }
}

// A dialog class of the program's own: its procedure sees every message of
// the dialog and leaves the rest to the standard dialog procedure.
std::vector<UINT> ownClassMessages;
LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG || message == WM_COMMAND) ownClassMessages.push_back(message);
  // Passing the rest to DefDlgProcW is what still lets the dialog procedure, InnerProc, handle the
  // messages.
  return DefDlgProcW(window, message, wParam, lParam);
}

TEST_F(DialogTest, ATemplateNamesItsOwnDialogClass) {
  SetLastError(0);
  // Template 107 names a dialog class that is not registered yet, so it cannot be created.
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(107), nullptr, InnerProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  // DLGWINDOWEXTRA reserves the per-window bytes that the standard dialog procedure needs.
  WNDCLASSW own{CS_DBLCLKS, OwnClassProc, 0, DLGWINDOWEXTRA, GetModuleHandleW(nullptr), nullptr, nullptr, nullptr, nullptr,
                u"GuideDialog"};
  ASSERT_NE(RegisterClassW(&own), 0);
  ownClassMessages.clear();
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(107), nullptr, InnerProc, 0);
  ASSERT_NE(dialog, nullptr);
  WCHAR name[32] = {};
  GetClassNameW(dialog, name, 32);
  EXPECT_EQ(std::u16string(name), u"GuideDialog");
  EXPECT_EQ(ownClassMessages, std::vector<UINT>{WM_INITDIALOG});
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // the dialog procedure still answers it
  EXPECT_EQ(ownClassMessages, (std::vector<UINT>{WM_INITDIALOG, WM_COMMAND}));
  DestroyWindow(dialog);
  EXPECT_TRUE(UnregisterClassW(u"GuideDialog", GetModuleHandleW(nullptr)));
}

TEST_F(DialogTest, ClassInformationInBothForms) {
  HINSTANCE self = GetModuleHandleW(nullptr);
  // 24 extra bytes, so that this class can be told apart from WC_DIALOG's DLGWINDOWEXTRA.
  WNDCLASSW own{CS_DBLCLKS, DefWindowProcW, 0, 24, self, nullptr, nullptr, nullptr, nullptr, u"InfoClass"};
  ATOM atom = RegisterClassW(&own);
  ASSERT_NE(atom, 0);
  // Class names match regardless of case, an atom works like the name, and a null instance still
  // finds this module's class and system classes. A windowExtra of -1 skips the size check, and
  // error is the last error expected after both calls.
  struct Case {
    HINSTANCE instance;
    LPCWSTR name;
    bool found;
    int windowExtra;
    DWORD error;
  } cases[] = {
      {self, u"infoclass", true, 24, 0},
      {self, MAKEINTATOM(atom), true, 24, 0},
      {nullptr, u"InfoClass", true, 24, 0},
      {nullptr, WC_DIALOG, true, DLGWINDOWEXTRA, 0},
      {self, u"Button", true, -1, 0},
      {self, u"NoSuchClass", false, 0, ERROR_CLASS_DOES_NOT_EXIST},
      {self, nullptr, false, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    WNDCLASSW plain{};
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof ex;
    SetLastError(0);
    EXPECT_EQ(GetClassInfoW(c.instance, c.name, &plain) != FALSE, c.found);
    EXPECT_EQ(GetLastError(), c.error);
    SetLastError(0);
    EXPECT_EQ(GetClassInfoExW(c.instance, c.name, &ex) != FALSE, c.found);
    EXPECT_EQ(GetLastError(), c.error);
    if (!c.found) continue;
    EXPECT_EQ(plain.lpfnWndProc, ex.lpfnWndProc);
    EXPECT_EQ(plain.style, ex.style);
    EXPECT_EQ(plain.cbWndExtra, ex.cbWndExtra);
    if (c.windowExtra >= 0) {
      EXPECT_EQ(plain.cbWndExtra, c.windowExtra);
    }
  }
  // A null output structure fails with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(GetClassInfoW(self, u"InfoClass", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(UnregisterClassW(u"InfoClass", self));
}

TEST_F(DialogTest, MissingAndMalformedTemplatesFail) {
  SetLastError(0);
  // -1 is DialogBoxParamW's failure value; no resource 999 exists.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, InnerProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, InnerProc, 0), nullptr);

  // A template that promises three controls and holds none.
  alignas(4) BYTE bytes[256] = {};
  // The style takes the first DWORD, and byte 8, the item count, is set to 3. The zeroed rest
  // reads as an empty menu, class and title, and the test expects the missing items to fail with
  // ERROR_CANNOT_FIND_WND_CLASS.
  DWORD style = WS_POPUP | WS_CAPTION;
  std::memcpy(bytes, &style, sizeof style);
  bytes[8] = 3;
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes), nullptr, InnerProc, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, nullptr, nullptr, InnerProc, 0), nullptr);
}

}  // namespace
}  // namespace korla::user::testing
